package com.qndds.topic;

import com.qndds.domain.DomainParticipant;
import com.qndds.infrastructure.QNDDSNative;
import com.qndds.infrastructure.ReturnCode_t;
import com.qndds.infrastructure.TypeCode;
import com.qndds.publication.DataWriter;
import com.qndds.subscription.DataReader;
import java.io.UnsupportedEncodingException;

/**
 * The base of every generated type support: sample life cycle, CDR coding on
 * stream handles, sizes, keys and the type code. CDR methods return 0 on
 * success and a negative code on failure.
 */
public abstract class TypeSupport {
    private long nativeType;

    /** The library's record of this type, made on first use. */
    public synchronized long native_type() {
        if (nativeType == 0) {
            nativeType = QNDDSNative.new_type(this, get_type_name(), has_keyI(), get_max_sizeI(), get_max_key_sizeI(),
                    com.qndds.infrastructure.TypeCodeText.of(get_typecode()));
        }
        return nativeType;
    }

    /** Registers the type with the participant under type_name, or under its own name when null. */
    public ReturnCode_t register_type(DomainParticipant participant, String type_name) {
        if (participant == null) {
            return ReturnCode_t.RETCODE_BAD_PARAMETER;
        }
        String name = type_name != null ? type_name : get_type_name();
        ReturnCode_t rc = ReturnCode_t.from_int(QNDDSNative.register_type(native_type(), participant.handle(), name));
        if (rc == ReturnCode_t.RETCODE_OK) {
            participant.add_type(name, this);
        }
        return rc;
    }

    /**
     * The key hash of a sample that came as bytes without one, for the native
     * reader; null when the bytes do not decode.
     */
    public final byte[] key_hash_of(byte[] data, boolean little, boolean keyOnly) {
        Object sample = create_sampleI();
        long in = com.qndds.infrastructure.CDRDeserializer.create(data, 0, data.length, little);
        long out = com.qndds.infrastructure.CDRSerializer.create(64, false);
        try {
            int r = keyOnly ? deserialize_keyI(sample, in) : deserializeI(sample, in);
            if (r < 0) {
                return null;
            }
            return hash_bytes(get_keyhashI(sample, out));
        } finally {
            com.qndds.infrastructure.CDRDeserializer.destroy(in);
            com.qndds.infrastructure.CDRSerializer.destroy(out);
        }
    }

    /** The 16 bytes of a key hash in its text form; null for a failed one. */
    public static byte[] hash_bytes(String hex) {
        if (hex == null || hex.length() != 32) {
            return null;
        }
        byte[] b = new byte[16];
        for (int i = 0; i < 16; ++i) {
            int hi = Character.digit(hex.charAt(2 * i), 16);
            int lo = Character.digit(hex.charAt(2 * i + 1), 16);
            if (hi < 0 || lo < 0) {
                return null;
            }
            b[i] = (byte) ((hi << 4) | lo);
        }
        return b;
    }

    public abstract Object create_sampleI();

    public abstract void destroy_sampleI(Object sample);

    public abstract int copy_sampleI(Object dst, Object src);

    public abstract int print_sample(Object sample);

    public abstract String get_type_name();

    public abstract int get_max_sizeI();

    public abstract int get_max_key_sizeI();

    public abstract boolean has_keyI();

    public abstract String get_keyhashI(Object sample, long cdr);

    public abstract DataReader create_data_reader();

    public abstract DataWriter create_data_writer();

    public abstract TypeCode get_inner_typecode();

    public abstract TypeCode get_typecode();

    public abstract int get_sizeI(Object sample, long cdr, int offset) throws UnsupportedEncodingException;

    public abstract int serializeI(Object sample, long cdr);

    public abstract int deserializeI(Object sample, long cdr);

    public abstract int get_key_sizeI(Object sample, long cdr, int offset) throws UnsupportedEncodingException;

    public abstract int serialize_keyI(Object sample, long cdr);

    public abstract int deserialize_keyI(Object sample, long cdr);

    /** Members of a mutable type without the list end, so a derived type can append its own. */
    public int serialize_ignore_list_end(Object sample, long cdr) {
        return -1;
    }

    public int serialize_key_ignore_list_end(Object sample, long cdr) {
        return -1;
    }

    public int get_serialized_sample_size_ignore_list_end(Object sample, int offset)
            throws UnsupportedEncodingException {
        return 0;
    }

    public int get_serialized_key_size_ignore_list_end(Object sample, int offset)
            throws UnsupportedEncodingException {
        return 0;
    }
}
