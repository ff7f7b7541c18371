package com.qndds.domain;

import com.qndds.infrastructure.QNDDSNative;
import com.qndds.infrastructure.ReturnCode_t;
import com.qndds.publication.Publisher;
import com.qndds.publication.PublisherListener;
import com.qndds.publication.PublisherQos;
import com.qndds.subscription.DataReader;
import com.qndds.subscription.DataReaderImpl;
import com.qndds.subscription.DataReaderListener;
import com.qndds.subscription.Subscriber;
import com.qndds.subscription.SubscriberListener;
import com.qndds.subscription.SubscriberQos;
import com.qndds.topic.Topic;
import com.qndds.topic.TopicListener;
import com.qndds.topic.TopicQos;
import com.qndds.topic.TypeSupport;
import java.util.HashMap;
import java.util.Map;

/** A participant of one domain. */
public class DomainParticipant {
    public static final PublisherQos PUBLISHER_QOS_DEFAULT = new PublisherQos();
    public static final SubscriberQos SUBSCRIBER_QOS_DEFAULT = new SubscriberQos();
    public static final TopicQos TOPIC_QOS_DEFAULT = new TopicQos();

    private final DomainParticipantFactory factory;
    private long handle;
    // The Java type supports registered here, by the name they were registered under.
    private final Map<String, TypeSupport> types = new HashMap<>();

    private DomainParticipant(DomainParticipantFactory factory, long handle) {
        this.factory = factory;
        this.handle = handle;
    }

    public static DomainParticipant of(DomainParticipantFactory factory, long handle) {
        return handle == 0 ? null : new DomainParticipant(factory, handle);
    }

    public long handle() {
        return handle;
    }

    void forget() {
        handle = 0;
    }

    public DomainParticipantFactory get_factory() {
        return factory;
    }

    /** Records a registration made by a type support. */
    public synchronized void add_type(String name, TypeSupport type) {
        types.put(name, type);
    }

    public synchronized TypeSupport find_type(String name) {
        return types.get(name);
    }

    public Publisher create_publisher(PublisherQos qos, PublisherListener listener, int mask) {
        return Publisher.of(this, QNDDSNative.create_publisher(handle));
    }

    public ReturnCode_t delete_publisher(Publisher publisher) {
        if (publisher == null) {
            return ReturnCode_t.RETCODE_BAD_PARAMETER;
        }
        return ReturnCode_t.from_int(QNDDSNative.delete_publisher(handle, publisher.handle()));
    }

    public Subscriber create_subscriber(SubscriberQos qos, SubscriberListener listener, int mask) {
        return Subscriber.of(this, QNDDSNative.create_subscriber(handle));
    }

    public ReturnCode_t delete_subscriber(Subscriber subscriber) {
        if (subscriber == null) {
            return ReturnCode_t.RETCODE_BAD_PARAMETER;
        }
        return ReturnCode_t.from_int(QNDDSNative.delete_subscriber(handle, subscriber.handle()));
    }

    /** A topic of a type registered before with this participant. */
    public Topic create_topic(String topic_name, String type_name, TopicQos qos, TopicListener listener, int mask) {
        TypeSupport type = find_type(type_name);
        if (type == null) {
            System.out.println("create_topic: type " + type_name + " is not registered.");
            return null;
        }
        long t = QNDDSNative.create_topic(handle, topic_name, type_name);
        return t == 0 ? null : new Topic(this, t, topic_name, type);
    }

    public ReturnCode_t delete_topic(Topic topic) {
        if (topic == null) {
            return ReturnCode_t.RETCODE_BAD_PARAMETER;
        }
        return ReturnCode_t.from_int(QNDDSNative.delete_topic(handle, topic.handle()));
    }

    /** A reader of the implicit subscriber; the topic and the type's registration are made when missing. */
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
        long r = QNDDSNative.participant_create_reader_with_profile(handle, topic_name, type_support.native_type(),
                library_name, profile_name, qos_name, reader, listener, mask);
        if (r == 0) {
            return null;
        }
        add_type(type_support.get_type_name(), type_support);
        reader.bind(r, type_support, null, listener);
        return reader;
    }

    public ReturnCode_t delete_contained_entities() {
        return ReturnCode_t.from_int(QNDDSNative.delete_contained_entities(handle));
    }
}
