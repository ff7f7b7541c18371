package com.qndds.rpc;

import com.qndds.domain.DomainParticipant;
import com.qndds.domain.DomainParticipantFactory;
import com.qndds.infrastructure.DurabilityQosPolicyKind;
import com.qndds.infrastructure.HistoryQosPolicyKind;
import com.qndds.infrastructure.LivelinessChangedStatus;
import com.qndds.infrastructure.ReliabilityQosPolicyKind;
import com.qndds.infrastructure.RequestedDeadlineMissedStatus;
import com.qndds.infrastructure.RequestedIncompatibleQosStatus;
import com.qndds.infrastructure.ReturnCode_t;
import com.qndds.infrastructure.SampleInfo;
import com.qndds.infrastructure.SampleLostStatus;
import com.qndds.infrastructure.SampleRejectedStatus;
import com.qndds.infrastructure.StatusKind;
import com.qndds.infrastructure.SubscriptionMatchedStatus;
import com.qndds.publication.DataWriter;
import com.qndds.publication.DataWriterQos;
import com.qndds.publication.Publisher;
import com.qndds.subscription.DataReader;
import com.qndds.subscription.DataReaderListener;
import com.qndds.subscription.DataReaderQos;
import com.qndds.subscription.Subscriber;
import com.qndds.topic.Topic;
import com.qndds.topic.TypeSupport;
import java.lang.reflect.ParameterizedType;
import java.lang.reflect.Type;

/**
 * One end of a service: a writer on one of its two topics and a reader on the
 * other, on a participant of its own or the one given. The topics, types and
 * QoS are those of the C++ runtime, so that either end may be C++.
 */
public abstract class QNDDSRPCEntity {
    /** Replies a replier keeps for requesters that match late. */
    static final int KEPT_REPLIES = 64;

    protected DomainParticipant participant;
    protected DataWriter writer;
    protected DataReader reader;
    private boolean ownParticipant;
    private Publisher publisher;
    private Subscriber subscriber;
    private Topic writeTopic;
    private Topic readTopic;

    /** The monitor the reader's arrivals are signalled on. */
    protected final Object changed = new Object();
    protected boolean signalled;

    public boolean is_valid() {
        return writer != null && reader != null;
    }

    /** The type argument `index` of the generated subclass's base. */
    protected final Class<?> typeArgument(Class<?> base, int index) {
        for (Class<?> c = getClass(); c != null; c = c.getSuperclass()) {
            Type t = c.getGenericSuperclass();
            if (t instanceof ParameterizedType && ((ParameterizedType) t).getRawType() == base) {
                Type a = ((ParameterizedType) t).getActualTypeArguments()[index];
                return a instanceof Class ? (Class<?>) a : null;
            }
        }
        return null;
    }

    protected static TypeSupport typeSupportOf(Class<?> c) {
        try {
            return c == null ? null : (TypeSupport) c.getMethod("get_instance").invoke(null);
        } catch (ReflectiveOperationException | ClassCastException e) {
            System.out.println("no type support " + c + ": " + e);
            return null;
        }
    }

    protected final boolean open(QNDDSRPCParams params, TypeSupport writeType, String writeSuffix,
                                 TypeSupport readType, String readSuffix, boolean writesReplies) {
        if (writeType == null || readType == null) {
            return false;
        }
        participant = params.domain_participant();
        if (participant == null) {
            DomainParticipantFactory factory = DomainParticipantFactory.get_instance();
            if (factory == null) {
                return false;
            }
            participant = factory.create_participant(params.domain_id(),
                    DomainParticipantFactory.PARTICIPANT_QOS_DEFAULT, null, StatusKind.STATUS_MASK_NONE);
            if (participant == null) {
                return fail("create participant failed");
            }
            ownParticipant = true;
        }
        String s = params.service_name();
        if (writeType.register_type(participant, writeType.get_type_name()) != ReturnCode_t.RETCODE_OK
                || readType.register_type(participant, readType.get_type_name()) != ReturnCode_t.RETCODE_OK) {
            return fail("register type failed");
        }
        writeTopic = participant.create_topic(s + writeSuffix, writeType.get_type_name(),
                DomainParticipant.TOPIC_QOS_DEFAULT, null, StatusKind.STATUS_MASK_NONE);
        readTopic = participant.create_topic(s + readSuffix, readType.get_type_name(),
                DomainParticipant.TOPIC_QOS_DEFAULT, null, StatusKind.STATUS_MASK_NONE);
        if (writeTopic == null || readTopic == null) {
            return fail("create topic failed");
        }
        publisher = participant.create_publisher(DomainParticipant.PUBLISHER_QOS_DEFAULT, null,
                StatusKind.STATUS_MASK_NONE);
        subscriber = participant.create_subscriber(DomainParticipant.SUBSCRIBER_QOS_DEFAULT, null,
                StatusKind.STATUS_MASK_NONE);
        if (publisher == null || subscriber == null) {
            return fail("create publisher or subscriber failed");
        }
        DataWriterQos wq = params.datawriter_qos();
        if (wq == null) {
            wq = new DataWriterQos();
            publisher.get_default_datawriter_qos(wq);
            wq.reliability.kind = ReliabilityQosPolicyKind.RELIABLE_RELIABILITY_QOS;
            wq.history.kind = HistoryQosPolicyKind.KEEP_ALL_HISTORY_QOS;
            if (writesReplies) {
                wq.durability.kind = DurabilityQosPolicyKind.TRANSIENT_LOCAL_DURABILITY_QOS;
                wq.history.kind = HistoryQosPolicyKind.KEEP_LAST_HISTORY_QOS;
                wq.history.depth = KEPT_REPLIES;
            }
        }
        DataReaderQos rq = params.datareader_qos();
        if (rq == null) {
            rq = new DataReaderQos();
            subscriber.get_default_datareader_qos(rq);
            rq.reliability.kind = ReliabilityQosPolicyKind.RELIABLE_RELIABILITY_QOS;
            rq.history.kind = HistoryQosPolicyKind.KEEP_ALL_HISTORY_QOS;
            if (!writesReplies) {
                rq.durability.kind = DurabilityQosPolicyKind.TRANSIENT_LOCAL_DURABILITY_QOS;
            }
        }
        writer = publisher.create_datawriter(writeTopic, wq, null, StatusKind.STATUS_MASK_NONE);
        reader = subscriber.create_datareader(readTopic, rq, new Arrivals(), StatusKind.DATA_AVAILABLE_STATUS);
        if (writer == null || reader == null) {
            return fail("create writer or reader failed");
        }
        return true;
    }

    private boolean fail(String what) {
        System.out.println(what);
        close();
        return false;
    }

    /** Deletes the entities; the reader first, so that no arrival is signalled on a half-closed end. */
    protected final synchronized void close() {
        if (participant == null) {
            return;
        }
        if (reader != null) {
            reader.set_listener(null, StatusKind.STATUS_MASK_NONE);
            subscriber.delete_datareader(reader);
        }
        if (writer != null) {
            publisher.delete_datawriter(writer);
        }
        if (ownParticipant) {
            participant.delete_contained_entities();
            participant.get_factory().delete_participant(participant);
        } else {
            if (subscriber != null) {
                participant.delete_subscriber(subscriber);
            }
            if (publisher != null) {
                participant.delete_publisher(publisher);
            }
            if (readTopic != null) {
                participant.delete_topic(readTopic);
            }
            if (writeTopic != null) {
                participant.delete_topic(writeTopic);
            }
        }
        reader = null;
        writer = null;
        subscriber = null;
        publisher = null;
        readTopic = null;
        writeTopic = null;
        participant = null;
        ownParticipant = false;
    }

    public abstract ReturnCode_t destroy();

    protected final void signal() {
        synchronized (changed) {
            signalled = true;
            changed.notifyAll();
        }
    }

    /** Runs on the library's receive threads: it only signals, the taking is done elsewhere. */
    private final class Arrivals implements DataReaderListener {
        public void on_requested_deadline_missed(DataReader r, RequestedDeadlineMissedStatus s) {
        }

        public void on_requested_incompatible_qos(DataReader r, RequestedIncompatibleQosStatus s) {
        }

        public void on_sample_rejected(DataReader r, SampleRejectedStatus s) {
        }

        public void on_liveliness_changed(DataReader r, LivelinessChangedStatus s) {
        }

        public void on_data_available(DataReader r) {
            signal();
        }

        public void on_data_arrived(DataReader r, Object sample, SampleInfo info) {
        }

        public void on_sample_lost(DataReader r, SampleLostStatus s) {
        }

        public void on_subscription_matched(DataReader r, SubscriptionMatchedStatus s) {
        }
    }
}
