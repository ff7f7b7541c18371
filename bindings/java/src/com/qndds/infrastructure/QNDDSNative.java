package com.qndds.infrastructure;

/**
 * The native half of the binding (libqnddsjava): entities are handles to the
 * library's C++ objects; a sample crosses as the CDR bytes its type support
 * wrote. For the binding's own classes only.
 */
public final class QNDDSNative {
    static {
        System.loadLibrary("qnddsjava");
    }

    private QNDDSNative() {
    }

    public static native long factory_get_instance();

    public static native long factory_get_instance_w_profile(String file, String library, String profile, String qos);

    public static native int factory_finalize();

    public static native long create_participant(long factory, int domain);

    public static native long create_participant_with_qos_profile(long factory, int domain, String library,
                                                                  String profile, String qos);

    public static native int delete_participant(long factory, long participant);

    public static native int delete_contained_entities(long participant);

    public static native long create_publisher(long participant);

    public static native long create_subscriber(long participant);

    public static native int delete_publisher(long participant, long publisher);

    public static native int delete_subscriber(long participant, long subscriber);

    /** The native type of a Java type support, made once per type support; typeCode is its TypeCodeText. */
    public static native long new_type(Object typeSupport, String name, boolean hasKey, int maxSize, int maxKeySize,
                                       String typeCode);

    /** The printable form of the library's type code of a native type; null when it has none. */
    public static native String type_code_text(long type);

    public static native int register_type(long type, long participant, String name);

    public static native long create_topic(long participant, String topic, String type);

    public static native int delete_topic(long participant, long topic);

    public static native int default_writer_qos(long publisher, int[] qos);

    public static native int default_reader_qos(long subscriber, int[] qos);

    public static native long create_writer(long publisher, long topic, int[] qos);

    public static native long create_writer_with_profile(long publisher, String topic, long type, String library,
                                                         String profile, String qos);

    public static native long create_reader(long subscriber, long topic, int[] qos, Object reader, Object listener,
                                            int mask);

    public static native long create_reader_with_profile(long subscriber, String topic, long type, String library,
                                                         String profile, String qos, Object reader, Object listener,
                                                         int mask);

    public static native long participant_create_reader_with_profile(long participant, String topic, long type,
                                                                     String library, String profile, String qos,
                                                                     Object reader, Object listener, int mask);

    public static native int delete_writer(long publisher, long writer);

    public static native int delete_reader(long subscriber, long reader);

    /** Whether the writer's samples go out little-endian. */
    public static native boolean writer_little_endian(long writer);

    /** Writes one sample's bytes; key may be null for a type without key. */
    public static native int write(long writer, byte[] data, int length, boolean little, byte[] key, int keyLength,
                                   byte[] keyHash);

    /** Takes up to max samples (Integer.MAX_VALUE: all) of the given states into the batch; a return code. */
    public static native int take(long reader, int max, int sampleStates, int viewStates, int instanceStates,
                                  Object batch);

    public static native int set_listener(long reader, Object listener, int mask);

    /** Library threads now attached to the JVM for listener calls. */
    public static native int attached_threads();

    public static native long simple_init(String file, String app);

    public static native long simple_create_dp(int domain, String qos);

    public static native long simple_pub_topic(long participant, String topic, long type, String qos);

    public static native long simple_sub_topic(long participant, String topic, long type, String qos, Object reader,
                                               Object listener);

    public static native int simple_finalize();

    /** The matched status into status: total, total change, current, current change. */
    public static native int writer_matched(long writer, int[] status);

    public static native int reader_matched(long reader, int[] status);

    public static native int wait_for_acknowledgments(long writer, int sec, int nanosec);
}
