package com.qndds.rpc.idl;

import com.qndds.infrastructure.*;
import com.qndds.topic.TypeSupport;
import com.qndds.publication.DataWriter;
import com.qndds.subscription.DataReader;
import java.io.UnsupportedEncodingException;

/** The wire form of a sample identity: the 16 octets, then the number aligned to 8. */
public class SampleIdentity_tTypeSupport extends TypeSupport {
    private String type_name = "SampleIdentity_t";
    private static TypeCodeImpl s_typeCode = null;
    private static SampleIdentity_tTypeSupport m_instance = new SampleIdentity_tTypeSupport();

    protected SampleIdentity_tTypeSupport(){}

    public static TypeSupport get_instance() { return m_instance; }

    public Object create_sampleI() {
        SampleIdentity_t sample = new SampleIdentity_t();
        return sample;
    }

    public void destroy_sampleI(Object sample) {

    }

    public int copy_sampleI(Object dst,Object src) {
        SampleIdentity_t SampleIdentity_tDst = (SampleIdentity_t)dst;
        SampleIdentity_t SampleIdentity_tSrc = (SampleIdentity_t)src;
        SampleIdentity_tDst.copy(SampleIdentity_tSrc);
        return 1;
    }

    public int print_sample(Object _sample) {
        if (_sample == null){
            System.out.println("NULL");
            return -1;
        }
        SampleIdentity_t sample = (SampleIdentity_t)_sample;
        for (int k1 = 0; k1 < 16; ++k1) {
            System.out.println("sample.writer_guid[" + k1 + "]:" + sample.writer_guid[k1]);
        }
        System.out.println("sample.sequence_number:" + sample.sequence_number);
        return 0;
    }

    public String get_type_name(){
        return this.type_name;
    }

    public int get_max_sizeI(){
        return 24;
    }

    public int get_max_key_sizeI(){
        return 24;
    }

    public boolean has_keyI(){
        return false;
    }

    public String get_keyhashI(Object sample, long cdr) {
        return "-1";
    }

    public DataReader create_data_reader() {return null;}

    public DataWriter create_data_writer() {return null;}

    public TypeCode get_inner_typecode(){
        TypeCode userTypeCode = get_typecode();
        if (userTypeCode == null) return null;
        return userTypeCode.get_impl();
    }

    public int get_sizeI(Object _sample, long cdr, int offset) throws UnsupportedEncodingException {
        try {
            int initialAlignment = offset;
            SampleIdentity_t sample = (SampleIdentity_t) _sample;
            offset += CDRSerializer.get_untype_array_size(1, 16, offset);
            offset += CDRSerializer.get_untype_size(8, offset);
            return offset - initialAlignment;
        } catch (RuntimeException e) {
            System.out.println("size of SampleIdentity_t failed: " + e);
            return -1;
        }
    }

    public int serializeI(Object _sample, long cdr) {
        try {
            SampleIdentity_t sample = (SampleIdentity_t) _sample;
            for (int k1 = 0; k1 < 16; ++k1) {
                if (!CDRSerializer.put_byte(cdr, sample.writer_guid[k1]))
                {
                    System.out.println("serialize sample.writer_guid[k1] failed.");
                    return -2;
                }
            }
            if (!CDRSerializer.put_long(cdr, sample.sequence_number))
            {
                System.out.println("serialize sample.sequence_number failed.");
                return -2;
            }
            return 0;
        } catch (RuntimeException e) {
            System.out.println("serialize SampleIdentity_t failed: " + e);
            return -2;
        }
    }

    public int deserializeI(Object _sample, long cdr) {
        try {
            SampleIdentity_t sample = (SampleIdentity_t) _sample;
            for (int k1 = 0; k1 < 16; ++k1) {
                sample.writer_guid[k1] = CDRDeserializer.get_byte(cdr);
            }
            if (CDRDeserializer.failed(cdr))
            {
                System.out.println("deserialize sample.writer_guid failed.");
                return -2;
            }
            sample.sequence_number = CDRDeserializer.get_long(cdr);
            if (CDRDeserializer.failed(cdr))
            {
                System.out.println("deserialize sample.sequence_number failed.");
                return -2;
            }
            return 0;
        } catch (RuntimeException e) {
            System.out.println("deserialize SampleIdentity_t failed: " + e);
            return -2;
        }
    }

    public int get_key_sizeI(Object _sample, long cdr, int offset) throws UnsupportedEncodingException {
        try {
            return get_sizeI(_sample, cdr, offset);
        } catch (RuntimeException e) {
            System.out.println("size of SampleIdentity_t failed: " + e);
            return -1;
        }
    }

    public int serialize_keyI(Object _sample, long cdr) {
        try {
            return serializeI(_sample, cdr) < 0 ? -1 : 0;
        } catch (RuntimeException e) {
            System.out.println("serialize SampleIdentity_t failed: " + e);
            return -2;
        }
    }

    public int deserialize_keyI(Object _sample, long cdr) {
        try {
            return deserializeI(_sample, cdr) < 0 ? -1 : 0;
        } catch (RuntimeException e) {
            System.out.println("deserialize SampleIdentity_t failed: " + e);
            return -2;
        }
    }

    public synchronized TypeCode get_typecode() {
        if (s_typeCode != null) {
            return s_typeCode;
        }
        TypeCodeFactory factory = TypeCodeFactory.get_instance();
        TypeCodeImpl memberTc = null;
        int ret = 0;
        TypeCodeImpl tc = factory.create_struct_TC("SampleIdentity_t");
        if (tc == null){
            System.out.println("create struct SampleIdentity_t typecode failed.");
            return null;
        }
        tc.set_extensibility(0);
        s_typeCode = tc;
        memberTc = factory.create_array_TC(1, new int[] {16}, factory.get_primitive_TC(TypeCodeKind.DDS_TK_UCHAR));
        if (memberTc == null){
            System.out.println("Get Member writer_guid TypeCode failed.");
            factory.delete_TC(tc);
            s_typeCode = null;
            return null;
        }
        ret = tc.add_member_to_struct(0, 0, "writer_guid", memberTc, false, false);
        if (ret < 0){
            System.out.println("add member writer_guid failed.");
            factory.delete_TC(tc);
            s_typeCode = null;
            return null;
        }
        memberTc = factory.get_primitive_TC(TypeCodeKind.DDS_TK_LONGLONG);
        if (memberTc == null){
            System.out.println("Get Member sequence_number TypeCode failed.");
            factory.delete_TC(tc);
            s_typeCode = null;
            return null;
        }
        ret = tc.add_member_to_struct(1, 1, "sequence_number", memberTc, false, false);
        if (ret < 0){
            System.out.println("add member sequence_number failed.");
            factory.delete_TC(tc);
            s_typeCode = null;
            return null;
        }
        return s_typeCode;
    }

}