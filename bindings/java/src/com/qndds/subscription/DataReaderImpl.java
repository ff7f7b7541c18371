package com.qndds.subscription;

import com.qndds.infrastructure.CDRDeserializer;
import com.qndds.infrastructure.LivelinessChangedStatus;
import com.qndds.infrastructure.QNDDSNative;
import com.qndds.infrastructure.QNSequence;
import com.qndds.infrastructure.RequestedDeadlineMissedStatus;
import com.qndds.infrastructure.RequestedIncompatibleQosStatus;
import com.qndds.infrastructure.ReturnCode_t;
import com.qndds.infrastructure.SampleInfo;
import com.qndds.infrastructure.SampleInfoSeq;
import com.qndds.infrastructure.SampleLostStatus;
import com.qndds.infrastructure.SampleRejectedStatus;
import com.qndds.infrastructure.SubscriptionMatchedStatus;
import com.qndds.topic.TypeSupport;

/**
 * The reader of samples of type T, loaned into sequences of type TSeq, that
 * every generated typed reader extends. A take brings the bytes of all taken
 * samples in one native call and decodes them in Java into the sequence's own
 * elements.
 */
public class DataReaderImpl<T, TSeq extends QNSequence<T>> implements DataReader {
    private long handle;
    private TypeSupport type;
    private Subscriber subscriber;
    private volatile DataReaderListener listener;
    private final TakeBatch batch = new TakeBatch();
    private long cdr;

    public DataReaderImpl() {
    }

    public static DataReaderImpl<?, ?> make(TypeSupport type) {
        DataReader r = type.create_data_reader();
        return r instanceof DataReaderImpl ? (DataReaderImpl<?, ?>) r : null;
    }

    public synchronized void bind(long handle, TypeSupport type, Subscriber subscriber, DataReaderListener listener) {
        this.handle = handle;
        this.type = type;
        this.subscriber = subscriber;
        this.listener = listener;
        if (cdr == 0) {
            cdr = CDRDeserializer.create(batch.bytes, 0, 0, true);
        }
    }

    synchronized void unbind() {
        handle = 0;
        listener = null;
        CDRDeserializer.destroy(cdr);
        cdr = 0;
    }

    long handle() {
        return handle;
    }

    public Subscriber get_subscriber() {
        return subscriber;
    }

    public DataReaderListener get_listener() {
        return listener;
    }

    public ReturnCode_t set_listener(DataReaderListener listener, int mask) {
        long h;
        synchronized (this) {
            h = handle;
        }
        if (h == 0) {
            return ReturnCode_t.RETCODE_ALREADY_DELETED;
        }
        this.listener = listener;
        return ReturnCode_t.from_int(QNDDSNative.set_listener(h, listener, mask));
    }

    public ReturnCode_t get_subscription_matched_status(SubscriptionMatchedStatus status) {
        int[] v = new int[4];
        ReturnCode_t rc = ReturnCode_t.from_int(QNDDSNative.reader_matched(handle, v));
        if (rc == ReturnCode_t.RETCODE_OK && status != null) {
            status.from_native(v);
        }
        return rc;
    }

    /** Takes up to max_samples samples (Integer.MAX_VALUE: all there are). */
    public ReturnCode_t take(TSeq data_seq, SampleInfoSeq info_seq, int max_samples, int sample_states,
                             int view_states, int instance_states) {
        if (data_seq == null || info_seq == null || max_samples == 0) {
            return ReturnCode_t.RETCODE_BAD_PARAMETER;
        }
        int max = max_samples < 0 ? Integer.MAX_VALUE : max_samples;
        if (data_seq.maximum() > 0) {
            max = Math.min(max, data_seq.maximum());
        }
        synchronized (this) {
            if (handle == 0) {
                return ReturnCode_t.RETCODE_ALREADY_DELETED;
            }
            ReturnCode_t rc = ReturnCode_t.from_int(QNDDSNative.take(handle, max, sample_states, view_states, instance_states, batch));
            if (rc != ReturnCode_t.RETCODE_OK) {
                data_seq.length(0);
                info_seq.length(0);
                return rc;
            }
            int n = batch.count;
            if (!data_seq.length(n) || !info_seq.length(n)) {
                return ReturnCode_t.RETCODE_OUT_OF_RESOURCES;
            }
            for (int i = 0; i < n; ++i) {
                SampleInfo info = info_seq.get_at(i);
                boolean valid = fill_info(info, i);
                if (valid && !decode(data_seq.get_at(i), i)) {
                    System.out.println("take: a sample of " + type.get_type_name() + " does not decode; dropped.");
                    info.valid_data = false;
                }
            }
            return ReturnCode_t.RETCODE_OK;
        }
    }

    /** Nothing is lent: the samples are the sequences' own; both are emptied. */
    public ReturnCode_t return_loan(TSeq data_seq, SampleInfoSeq info_seq) {
        if (data_seq == null || info_seq == null) {
            return ReturnCode_t.RETCODE_BAD_PARAMETER;
        }
        data_seq.length(0);
        info_seq.length(0);
        return ReturnCode_t.RETCODE_OK;
    }

    private boolean fill_info(SampleInfo info, int i) {
        int[] m = batch.meta;
        int at = i * TakeBatch.INTS;
        int flags = m[at + 2];
        info.valid_data = (flags & TakeBatch.FLAG_VALID) != 0;
        info.sample_state = m[at + 3];
        info.view_state = m[at + 4];
        info.instance_state = m[at + 5];
        info.source_timestamp.sec = m[at + 6];
        info.source_timestamp.nanosec = m[at + 7];
        System.arraycopy(batch.handles, 32 * i, info.instance_handle.value, 0, 16);
        info.instance_handle.valid = (flags & TakeBatch.FLAG_INSTANCE_VALID) != 0;
        System.arraycopy(batch.handles, 32 * i + 16, info.publication_handle.value, 0, 16);
        info.publication_handle.valid = (flags & TakeBatch.FLAG_PUBLICATION_VALID) != 0;
        return info.valid_data;
    }

    private boolean decode(Object sample, int i) {
        int at = i * TakeBatch.INTS;
        int[] m = batch.meta;
        boolean little = (m[at + 2] & TakeBatch.FLAG_LITTLE) != 0;
        if (!CDRDeserializer.reset(cdr, batch.bytes, m[at], m[at + 1], little)) {
            return false;
        }
        return type.deserializeI(sample, cdr) >= 0;
    }

    // ---- called by the native listener on a library thread; it reports and clears what they throw

    void dispatch_data_available() {
        DataReaderListener l = listener;
        if (l != null) {
            l.on_data_available(this);
        }
    }

    void dispatch_data_arrived(byte[] data, boolean little) {
        DataReaderListener l = listener;
        if (l == null) {
            return;
        }
        Object sample = type.create_sampleI();
        long in = CDRDeserializer.create(data, 0, data.length, little);
        try {
            if (type.deserializeI(sample, in) < 0) {
                return;
            }
        } finally {
            CDRDeserializer.destroy(in);
        }
        SampleInfo info = new SampleInfo();
        info.valid_data = true;
        l.on_data_arrived(this, sample, info);
    }

    void dispatch_status(int kind, int a, int b, int c, int d) {
        DataReaderListener l = listener;
        if (l == null) {
            return;
        }
        switch (kind) {
        case com.qndds.infrastructure.StatusKind.REQUESTED_DEADLINE_MISSED_STATUS: {
            RequestedDeadlineMissedStatus s = new RequestedDeadlineMissedStatus();
            s.total_count = a;
            s.total_count_change = b;
            l.on_requested_deadline_missed(this, s);
            break;
        }
        case com.qndds.infrastructure.StatusKind.REQUESTED_INCOMPATIBLE_QOS_STATUS: {
            RequestedIncompatibleQosStatus s = new RequestedIncompatibleQosStatus();
            s.total_count = a;
            s.total_count_change = b;
            s.last_policy_id = c;
            l.on_requested_incompatible_qos(this, s);
            break;
        }
        case com.qndds.infrastructure.StatusKind.SAMPLE_REJECTED_STATUS: {
            SampleRejectedStatus s = new SampleRejectedStatus();
            s.total_count = a;
            s.total_count_change = b;
            s.last_reason = c;
            l.on_sample_rejected(this, s);
            break;
        }
        case com.qndds.infrastructure.StatusKind.SAMPLE_LOST_STATUS: {
            SampleLostStatus s = new SampleLostStatus();
            s.total_count = a;
            s.total_count_change = b;
            l.on_sample_lost(this, s);
            break;
        }
        case com.qndds.infrastructure.StatusKind.LIVELINESS_CHANGED_STATUS: {
            LivelinessChangedStatus s = new LivelinessChangedStatus();
            s.alive_count = a;
            s.not_alive_count = b;
            s.alive_count_change = c;
            s.not_alive_count_change = d;
            l.on_liveliness_changed(this, s);
            break;
        }
        case com.qndds.infrastructure.StatusKind.SUBSCRIPTION_MATCHED_STATUS: {
            SubscriptionMatchedStatus s = new SubscriptionMatchedStatus();
            s.total_count = a;
            s.total_count_change = b;
            s.current_count = c;
            s.current_count_change = d;
            l.on_subscription_matched(this, s);
            break;
        }
        default:
            break;
        }
    }
}
