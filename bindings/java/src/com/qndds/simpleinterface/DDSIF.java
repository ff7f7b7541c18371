package com.qndds.simpleinterface;

import com.qndds.domain.DomainParticipant;
import com.qndds.domain.DomainParticipantFactory;
import com.qndds.infrastructure.QNDDSNative;
import com.qndds.infrastructure.ReturnCode_t;
import com.qndds.publication.DataWriter;
import com.qndds.publication.DataWriterImpl;
import com.qndds.publication.DataWriterListener;
import com.qndds.subscription.DataReader;
import com.qndds.subscription.DataReaderImpl;
import com.qndds.subscription.DataReaderListener;
import com.qndds.topic.TypeSupport;

/** The simple interface: participants, writers and readers by QoS profile names of the profile file. */
public final class DDSIF {
    private DDSIF() {
    }

    /** The factory over the profile file (null: the default file of the working folder) and application. */
    public static DomainParticipantFactory init(String qos_file_path, String qos_name) {
        return DomainParticipantFactory.of(QNDDSNative.simple_init(qos_file_path, qos_name));
    }

    public static DomainParticipant create_dp(int domain_id, String qos_name) {
        return DomainParticipant.of(DomainParticipantFactory.get_instance(),
                QNDDSNative.simple_create_dp(domain_id, qos_name));
    }

    /** A writer of the topic, made with its topic and the type's registration when missing. */
    public static DataWriter pub_topic(DomainParticipant participant, String topic_name, TypeSupport type_support,
                                       String qos_name, DataWriterListener listener) {
        if (participant == null || type_support == null) {
            return null;
        }
        DataWriterImpl<?> writer = DataWriterImpl.make(type_support);
        if (writer == null) {
            return null;
        }
        long w = QNDDSNative.simple_pub_topic(participant.handle(), topic_name, type_support.native_type(), qos_name);
        if (w == 0) {
            return null;
        }
        participant.add_type(type_support.get_type_name(), type_support);
        writer.bind(w, type_support, null);
        return writer;
    }

    public static DataReader sub_topic(DomainParticipant participant, String topic_name, TypeSupport type_support,
                                       String qos_name, DataReaderListener listener) {
        if (participant == null || type_support == null) {
            return null;
        }
        DataReaderImpl<?, ?> reader = DataReaderImpl.make(type_support);
        if (reader == null) {
            return null;
        }
        reader.bind(0, type_support, null, listener);
        long r = QNDDSNative.simple_sub_topic(participant.handle(), topic_name, type_support.native_type(), qos_name,
                reader, listener);
        if (r == 0) {
            return null;
        }
        participant.add_type(type_support.get_type_name(), type_support);
        reader.bind(r, type_support, null, listener);
        return reader;
    }

    public static ReturnCode_t Finalize() {
        return ReturnCode_t.from_int(QNDDSNative.simple_finalize());
    }
}
