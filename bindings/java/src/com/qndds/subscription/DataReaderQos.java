package com.qndds.subscription;

import com.qndds.infrastructure.EndpointQos;

/** A reader's QoS: the policies the binding carries to the library. */
public class DataReaderQos extends EndpointQos {
}
