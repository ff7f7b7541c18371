package com.qndds.subscription;

import com.qndds.infrastructure.LivelinessChangedStatus;
import com.qndds.infrastructure.RequestedDeadlineMissedStatus;
import com.qndds.infrastructure.RequestedIncompatibleQosStatus;
import com.qndds.infrastructure.SampleInfo;
import com.qndds.infrastructure.SampleLostStatus;
import com.qndds.infrastructure.SampleRejectedStatus;
import com.qndds.infrastructure.SubscriptionMatchedStatus;

/**
 * A reader's listener. Its operations run on the library's receive threads;
 * what one of them throws is reported and dropped there.
 */
public interface DataReaderListener {
    void on_requested_deadline_missed(DataReader dataReader, RequestedDeadlineMissedStatus status);

    void on_requested_incompatible_qos(DataReader dataReader, RequestedIncompatibleQosStatus status);

    void on_sample_rejected(DataReader dataReader, SampleRejectedStatus status);

    void on_liveliness_changed(DataReader dataReader, LivelinessChangedStatus status);

    void on_data_available(DataReader dataReader);

    void on_data_arrived(DataReader dataReader, Object sample, SampleInfo sampleInfo);

    void on_sample_lost(DataReader dataReader, SampleLostStatus status);

    void on_subscription_matched(DataReader dataReader, SubscriptionMatchedStatus status);
}
