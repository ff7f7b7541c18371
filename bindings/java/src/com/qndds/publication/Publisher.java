package com.qndds.publication;

import com.qndds.domain.DomainParticipant;
import com.qndds.infrastructure.QNDDSNative;
import com.qndds.infrastructure.ReturnCode_t;
import com.qndds.topic.Topic;
import com.qndds.topic.TypeSupport;

/** A publisher: makes the writers of its participant's topics. */
public class Publisher {
    private final DomainParticipant participant;
    private final long handle;

    private Publisher(DomainParticipant participant, long handle) {
        this.participant = participant;
        this.handle = handle;
    }

    public static Publisher of(DomainParticipant participant, long handle) {
        return handle == 0 ? null : new Publisher(participant, handle);
    }

    public long handle() {
        return handle;
    }

    public DomainParticipant get_participant() {
        return participant;
    }

    public ReturnCode_t get_default_datawriter_qos(DataWriterQos qos) {
        if (qos == null) {
            return ReturnCode_t.RETCODE_BAD_PARAMETER;
        }
        int[] v = qos.to_native();
        ReturnCode_t rc = ReturnCode_t.from_int(QNDDSNative.default_writer_qos(handle, v));
        if (rc == ReturnCode_t.RETCODE_OK) {
            qos.from_native(v);
        }
        return rc;
    }

    public DataWriter create_datawriter(Topic topic, DataWriterQos qos, DataWriterListener listener, int mask) {
        if (topic == null) {
            return null;
        }
        TypeSupport type = topic.get_type_support();
        DataWriterImpl<?> writer = DataWriterImpl.make(type);
        if (writer == null) {
            return null;
        }
        if (qos == null) {
            qos = new DataWriterQos();
            if (get_default_datawriter_qos(qos) != ReturnCode_t.RETCODE_OK) {
                return null;
            }
        }
        long w = QNDDSNative.create_writer(handle, topic.handle(), qos.to_native());
        if (w == 0) {
            return null;
        }
        writer.bind(w, type, this);
        return writer;
    }

    /** A writer whose topic (and the type's registration) is made when missing, with the QoS of a profile. */
    public DataWriter create_datawriter_with_topic_and_qos_profile(String topic_name, TypeSupport type_support,
                                                                  String library_name, String profile_name,
                                                                  String qos_name, DataWriterListener listener,
                                                                  int mask) {
        if (type_support == null) {
            return null;
        }
        DataWriterImpl<?> writer = DataWriterImpl.make(type_support);
        if (writer == null) {
            return null;
        }
        long w = QNDDSNative.create_writer_with_profile(handle, topic_name, type_support.native_type(), library_name,
                profile_name, qos_name);
        if (w == 0) {
            return null;
        }
        participant.add_type(type_support.get_type_name(), type_support);
        writer.bind(w, type_support, this);
        return writer;
    }

    public ReturnCode_t delete_datawriter(DataWriter writer) {
        if (!(writer instanceof DataWriterImpl)) {
            return ReturnCode_t.RETCODE_BAD_PARAMETER;
        }
        DataWriterImpl<?> w = (DataWriterImpl<?>) writer;
        ReturnCode_t rc = ReturnCode_t.from_int(QNDDSNative.delete_writer(handle, w.handle()));
        if (rc == ReturnCode_t.RETCODE_OK) {
            w.unbind();
        }
        return rc;
    }
}
