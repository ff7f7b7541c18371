package com.qndds.rpc.idl;

import com.qndds.infrastructure.TypeCode;
import com.qndds.infrastructure.TypeCodeFactory;
import com.qndds.infrastructure.TypeCodeImpl;
import com.qndds.publication.DataWriter;
import com.qndds.subscription.DataReader;
import com.qndds.topic.TypeSupport;
import java.io.UnsupportedEncodingException;

/**
 * The type support of a header struct whose one member is a sample identity:
 * the wire form, the type code (final extensibility) and the size of the C++
 * runtime's RequestHeader and ReplyHeader (16 octets, then a 64-bit integer
 * aligned to 8).
 */
abstract class IdentityHeaderTypeSupport extends TypeSupport {
    private final String typeName;
    private final String memberName;
    private TypeCodeImpl typeCode = null;

    IdentityHeaderTypeSupport(String typeName, String memberName) {
        this.typeName = typeName;
        this.memberName = memberName;
    }

    /** The identity member of a header sample. */
    abstract SampleIdentity_t identity(Object sample);

    private static TypeSupport identityType() {
        return SampleIdentity_tTypeSupport.get_instance();
    }

    public void destroy_sampleI(Object sample) {
    }

    public int copy_sampleI(Object dst, Object src) {
        identity(dst).copy(identity(src));
        return 1;
    }

    public int print_sample(Object sample) {
        if (sample == null) {
            System.out.println("NULL");
            return -1;
        }
        return identityType().print_sample(identity(sample));
    }

    public String get_type_name() {
        return typeName;
    }

    public int get_max_sizeI() {
        return 24;
    }

    public int get_max_key_sizeI() {
        return 24;
    }

    public boolean has_keyI() {
        return false;
    }

    public String get_keyhashI(Object sample, long cdr) {
        return "-1";
    }

    public DataReader create_data_reader() {
        return null;
    }

    public DataWriter create_data_writer() {
        return null;
    }

    public TypeCode get_inner_typecode() {
        TypeCode tc = get_typecode();
        return tc == null ? null : tc.get_impl();
    }

    public int get_sizeI(Object sample, long cdr, int offset) throws UnsupportedEncodingException {
        return identityType().get_sizeI(identity(sample), cdr, offset);
    }

    public int serializeI(Object sample, long cdr) {
        return identityType().serializeI(identity(sample), cdr);
    }

    public int deserializeI(Object sample, long cdr) {
        return identityType().deserializeI(identity(sample), cdr);
    }

    public int get_key_sizeI(Object sample, long cdr, int offset) throws UnsupportedEncodingException {
        return get_sizeI(sample, cdr, offset);
    }

    public int serialize_keyI(Object sample, long cdr) {
        return serializeI(sample, cdr) < 0 ? -1 : 0;
    }

    public int deserialize_keyI(Object sample, long cdr) {
        return deserializeI(sample, cdr) < 0 ? -1 : 0;
    }

    public synchronized TypeCode get_typecode() {
        if (typeCode != null) {
            return typeCode;
        }
        TypeCodeFactory factory = TypeCodeFactory.get_instance();
        TypeCodeImpl tc = factory.create_struct_TC(typeName);
        TypeCodeImpl member = (TypeCodeImpl) identityType().get_typecode();
        if (tc == null || member == null) {
            System.out.println("create struct " + typeName + " typecode failed.");
            if (tc != null) {
                factory.delete_TC(tc);
            }
            return null;
        }
        tc.set_extensibility(0);
        if (tc.add_member_to_struct(0, 0, memberName, member, false, false) < 0) {
            System.out.println("add member " + memberName + " failed.");
            factory.delete_TC(tc);
            return null;
        }
        typeCode = tc;
        return typeCode;
    }
}
