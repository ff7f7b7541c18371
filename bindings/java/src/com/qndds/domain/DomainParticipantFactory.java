package com.qndds.domain;

import com.qndds.infrastructure.QNDDSNative;
import com.qndds.infrastructure.ReturnCode_t;

/** The factory of participants over the library's factory singleton. */
public class DomainParticipantFactory {
    public static final DomainParticipantQos PARTICIPANT_QOS_DEFAULT = new DomainParticipantQos();

    private static DomainParticipantFactory instance;
    private final long handle;

    private DomainParticipantFactory(long handle) {
        this.handle = handle;
    }

    public static synchronized DomainParticipantFactory of(long handle) {
        if (handle == 0) {
            return null;
        }
        if (instance == null || instance.handle != handle) {
            instance = new DomainParticipantFactory(handle);
        }
        return instance;
    }

    public static DomainParticipantFactory get_instance() {
        return of(QNDDSNative.factory_get_instance());
    }

    /** The factory reading the QoS profile file (null: the default file of the working folder). */
    public static DomainParticipantFactory get_instance_w_profile(String qos_file_path, String library_name,
                                                                  String profile_name, String qos_name) {
        return of(QNDDSNative.factory_get_instance_w_profile(qos_file_path, library_name, profile_name, qos_name));
    }

    /** Static; callable through an instance too, as the examples call it. */
    public static synchronized ReturnCode_t finalize_instance() {
        instance = null;
        return ReturnCode_t.from_int(QNDDSNative.factory_finalize());
    }

    public DomainParticipant create_participant(int domain_id, DomainParticipantQos qos, DomainParticipantListener listener,
                                                int mask) {
        return DomainParticipant.of(this, QNDDSNative.create_participant(handle, domain_id));
    }

    public DomainParticipant create_participant_with_qos_profile(int domain_id, String library_name,
                                                                 String profile_name, String qos_name,
                                                                 DomainParticipantListener listener, int mask) {
        return DomainParticipant.of(this, QNDDSNative.create_participant_with_qos_profile(handle, domain_id,
                library_name, profile_name, qos_name));
    }

    public ReturnCode_t delete_participant(DomainParticipant participant) {
        if (participant == null) {
            return ReturnCode_t.RETCODE_BAD_PARAMETER;
        }
        ReturnCode_t rc = ReturnCode_t.from_int(QNDDSNative.delete_participant(handle, participant.handle()));
        if (rc == ReturnCode_t.RETCODE_OK) {
            participant.forget();
        }
        return rc;
    }
}
