package com.qndds.topic;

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
