package com.qndds.subscription;

import com.qndds.infrastructure.ReturnCode_t;

/** A data reader of the QNDDS Java binding. */
public interface DataReader {
    ReturnCode_t set_listener(DataReaderListener listener, int mask);

    DataReaderListener get_listener();

    Subscriber get_subscriber();
}
