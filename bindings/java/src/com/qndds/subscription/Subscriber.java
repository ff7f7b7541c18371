package com.qndds.subscription;

import com.qndds.domain.DomainParticipant;
import com.qndds.infrastructure.QNDDSNative;
import com.qndds.infrastructure.ReturnCode_t;
import com.qndds.topic.Topic;
import com.qndds.topic.TypeSupport;

/** A subscriber: makes the readers of its participant's topics. */
public class Subscriber {
    private final DomainParticipant participant;
    private final long handle;

    private Subscriber(DomainParticipant participant, long handle) {
        this.participant = participant;
        this.handle = handle;
    }

    public static Subscriber of(DomainParticipant participant, long handle) {
        return handle == 0 ? null : new Subscriber(participant, handle);
    }

    public long handle() {
        return handle;
    }

    public DomainParticipant get_participant() {
        return participant;
    }

    public ReturnCode_t get_default_datareader_qos(DataReaderQos qos) {
        if (qos == null) {
            return ReturnCode_t.RETCODE_BAD_PARAMETER;
        }
        int[] v = qos.to_native();
        ReturnCode_t rc = ReturnCode_t.from_int(QNDDSNative.default_reader_qos(handle, v));
        if (rc == ReturnCode_t.RETCODE_OK) {
            qos.from_native(v);
        }
        return rc;
    }

    public DataReader create_datareader(Topic topic, DataReaderQos qos, DataReaderListener listener, int mask) {
        if (topic == null) {
            return null;
        }
        TypeSupport type = topic.get_type_support();
        DataReaderImpl<?, ?> reader = DataReaderImpl.make(type);
        if (reader == null) {
            return null;
        }
        if (qos == null) {
            qos = new DataReaderQos();
            if (get_default_datareader_qos(qos) != ReturnCode_t.RETCODE_OK) {
                return null;
            }
        }
        // Bound before the native reader exists: its listener may be called at once.
        reader.bind(0, type, this, listener);
        long r = QNDDSNative.create_reader(handle, topic.handle(), qos.to_native(), reader, listener, mask);
        if (r == 0) {
            return null;
        }
        reader.bind(r, type, this, listener);
        return reader;
    }

    public DataReader create_datareader_with_topic_and_qos_profile(String topic_name, TypeSupport type_support,
                                                                  String library_name, String profile_name,
                                                                  String qos_name, DataReaderListener listener,
                                                                  int mask) {
        if (type_support == null) {
            return null;
        }
        DataReaderImpl<?, ?> reader = DataReaderImpl.make(type_support);
        if (reader == null) {
            return null;
        }
        reader.bind(0, type_support, this, listener);
        long r = QNDDSNative.create_reader_with_profile(handle, topic_name, type_support.native_type(), library_name,
                profile_name, qos_name, reader, listener, mask);
        if (r == 0) {
            return null;
        }
        participant.add_type(type_support.get_type_name(), type_support);
        reader.bind(r, type_support, this, listener);
        return reader;
    }

    public ReturnCode_t delete_datareader(DataReader reader) {
        if (!(reader instanceof DataReaderImpl)) {
            return ReturnCode_t.RETCODE_BAD_PARAMETER;
        }
        DataReaderImpl<?, ?> r = (DataReaderImpl<?, ?>) reader;
        ReturnCode_t rc = ReturnCode_t.from_int(QNDDSNative.delete_reader(handle, r.handle()));
        if (rc == ReturnCode_t.RETCODE_OK) {
            r.unbind();
        }
        return rc;
    }
}
