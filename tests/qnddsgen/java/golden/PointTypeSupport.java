import com.qndds.infrastructure.*;
import com.qndds.topic.TypeSupport;
import com.qndds.publication.DataWriter;
import com.qndds.subscription.DataReader;
import java.io.UnsupportedEncodingException;

public class PointTypeSupport extends TypeSupport {
    private String type_name = "Point";
    private static TypeCodeImpl s_typeCode = null;
    private static PointTypeSupport m_instance = new PointTypeSupport();

    protected PointTypeSupport(){}

    public static TypeSupport get_instance() { return m_instance; }

    public Object create_sampleI() {
        Point sample = new Point();
        return sample;
    }

    public void destroy_sampleI(Object sample) {

    }

    public int copy_sampleI(Object dst,Object src) {
        try {
            Point PointDst = (Point)dst;
            Point PointSrc = (Point)src;
            PointDst.copy(PointSrc);
            return 1;
        } catch (RuntimeException e) {
            System.out.println("copy Point failed: " + e);
            return -1;
        }
    }

    public int print_sample(Object _sample) {
        if (_sample == null){
            System.out.println("NULL");
            return -1;
        }
        Point sample = (Point)_sample;
        System.out.println("sample.x:" + sample.x);
        for (int k1 = 0; k1 < 4; ++k1) {
            System.out.println("sample.a[" + k1 + "]:" + sample.a[k1]);
        }
        System.out.println("sample.bounded.length():" + sample.bounded.length());
        for (int i2 = 0; i2 < sample.bounded.length(); ++i2) {
            System.out.println("sample.bounded.get_at(" + i2 + "):" + sample.bounded.get_at(i2));
        }
        System.out.println("sample.free.length():" + sample.free.length());
        for (int i3 = 0; i3 < sample.free.length(); ++i3) {
            System.out.println("sample.free.get_at(" + i3 + "):" + sample.free.get_at(i3));
        }
        System.out.println("sample.id:" + sample.id);
        return 0;
    }

    public String get_type_name(){
        return this.type_name;
    }

    public int get_max_sizeI(){
        return 584;
    }

    public int get_max_key_sizeI(){
        return 4;
    }

    public boolean has_keyI(){
        return true;
    }

    public String get_keyhashI(Object sample, long cdr) {
        int ret = serialize_keyI(sample,cdr);
        if (ret < 0){
            System.out.println("serialize key failed.");
            return "-1";
        }
        String result = CDRSerializer.get_key_hash(cdr,false);
        if (result == null){
            System.out.println("get keyhash failed.");
            return "-1";
        }
        return result;
    }

    public DataReader create_data_reader() {return new PointDataReader();}

    public DataWriter create_data_writer() {return new PointDataWriter();}

    public TypeCode get_inner_typecode(){
        TypeCode userTypeCode = get_typecode();
        if (userTypeCode == null) return null;
        return userTypeCode.get_impl();
    }

    public int get_sizeI(Object _sample, long cdr, int offset) throws UnsupportedEncodingException {
        try {
            int initialAlignment = offset;
            Point sample = (Point) _sample;
            offset += CDRSerializer.get_untype_size(4, offset);
            offset += CDRSerializer.get_untype_array_size(4, 4, offset);
            offset += CDRSerializer.get_untype_size(4, offset);
            offset += CDRSerializer.get_untype_array_size(4, sample.bounded.length(), offset);
            offset += CDRSerializer.get_untype_size(4, offset);
            offset += CDRSerializer.get_untype_array_size(2, sample.free.length(), offset);
            offset += CDRSerializer.get_untype_size(4, offset);
            return offset - initialAlignment;
        } catch (RuntimeException e) {
            System.out.println("size of Point failed: " + e);
            return -1;
        }
    }

    public int serializeI(Object _sample, long cdr) {
        try {
            Point sample = (Point) _sample;
            if (!CDRSerializer.put_int(cdr, sample.x))
            {
                System.out.println("serialize sample.x failed.");
                return -2;
            }
            for (int k1 = 0; k1 < 4; ++k1) {
                if (!CDRSerializer.put_int(cdr, sample.a[k1]))
                {
                    System.out.println("serialize sample.a[k1] failed.");
                    return -2;
                }
            }
            if (sample.bounded.length() > 10)
            {
                System.out.println("serialize length of sample.bounded failed.");
                return -2;
            }
            if (!CDRSerializer.put_int(cdr, sample.bounded.length()))
            {
                System.out.println("serialize length of sample.bounded failed.");
                return -2;
            }
            if (!CDRSerializer.put_elements(cdr, sample.bounded, 'i'))
            {
                System.out.println("serialize sample.bounded failed.");
                return -2;
            }
            if (sample.free.length() > 255)
            {
                System.out.println("serialize length of sample.free failed.");
                return -2;
            }
            if (!CDRSerializer.put_int(cdr, sample.free.length()))
            {
                System.out.println("serialize length of sample.free failed.");
                return -2;
            }
            if (!CDRSerializer.put_elements(cdr, sample.free, 's'))
            {
                System.out.println("serialize sample.free failed.");
                return -2;
            }
            if (!CDRSerializer.put_int(cdr, sample.id))
            {
                System.out.println("serialize sample.id failed.");
                return -2;
            }
            return 0;
        } catch (RuntimeException e) {
            System.out.println("serialize Point failed: " + e);
            return -2;
        }
    }

    public int deserializeI(Object _sample, long cdr) {
        try {
            Point sample = (Point) _sample;
            sample.x = CDRDeserializer.get_int(cdr);
            if (CDRDeserializer.failed(cdr))
            {
                System.out.println("deserialize sample.x failed.");
                return -2;
            }
            for (int k1 = 0; k1 < 4; ++k1) {
                sample.a[k1] = CDRDeserializer.get_int(cdr);
            }
            if (CDRDeserializer.failed(cdr))
            {
                System.out.println("deserialize sample.a failed.");
                return -2;
            }
            int count3 = CDRDeserializer.get_length(cdr, 10, 4);
            if (count3 < 0 || !sample.bounded.ensure_length(count3, count3))
            {
                System.out.println("Set maxiumum member sample.bounded failed.");
                return -3;
            }
            if (!CDRDeserializer.get_elements(cdr, sample.bounded, count3, 'i'))
            {
                System.out.println("deserialize sample.bounded failed.");
                return -2;
            }
            if (CDRDeserializer.failed(cdr))
            {
                System.out.println("deserialize sample.bounded failed.");
                return -2;
            }
            if (CDRDeserializer.failed(cdr))
            {
                System.out.println("deserialize sample.bounded failed.");
                return -2;
            }
            int count5 = CDRDeserializer.get_length(cdr, 255, 2);
            if (count5 < 0 || !sample.free.ensure_length(count5, count5))
            {
                System.out.println("Set maxiumum member sample.free failed.");
                return -3;
            }
            if (!CDRDeserializer.get_elements(cdr, sample.free, count5, 's'))
            {
                System.out.println("deserialize sample.free failed.");
                return -2;
            }
            if (CDRDeserializer.failed(cdr))
            {
                System.out.println("deserialize sample.free failed.");
                return -2;
            }
            if (CDRDeserializer.failed(cdr))
            {
                System.out.println("deserialize sample.free failed.");
                return -2;
            }
            sample.id = CDRDeserializer.get_int(cdr);
            if (CDRDeserializer.failed(cdr))
            {
                System.out.println("deserialize sample.id failed.");
                return -2;
            }
            return 0;
        } catch (RuntimeException e) {
            System.out.println("deserialize Point failed: " + e);
            return -2;
        }
    }

    public int get_key_sizeI(Object _sample, long cdr, int offset) throws UnsupportedEncodingException {
        try {
            int initialAlignment = offset;
            Point sample = (Point) _sample;
            offset += CDRSerializer.get_untype_size(4, offset);
            return offset - initialAlignment;
        } catch (RuntimeException e) {
            System.out.println("size of Point failed: " + e);
            return -1;
        }
    }

    public int serialize_keyI(Object _sample, long cdr) {
        try {
            Point sample = (Point) _sample;
            if (!CDRSerializer.put_int(cdr, sample.id))
            {
                System.out.println("serialize sample.id failed.");
                return -2;
            }
            return 0;
        } catch (RuntimeException e) {
            System.out.println("serialize Point failed: " + e);
            return -2;
        }
    }

    public int deserialize_keyI(Object _sample, long cdr) {
        try {
            Point sample = (Point) _sample;
            sample.id = CDRDeserializer.get_int(cdr);
            if (CDRDeserializer.failed(cdr))
            {
                System.out.println("deserialize sample.id failed.");
                return -2;
            }
            return 0;
        } catch (RuntimeException e) {
            System.out.println("deserialize Point failed: " + e);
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
        TypeCodeImpl tc = factory.create_struct_TC("Point");
        if (tc == null){
            System.out.println("create struct Point typecode failed.");
            return null;
        }
        tc.set_extensibility(0);
        s_typeCode = tc;
        memberTc = factory.get_primitive_TC(TypeCodeKind.DDS_TK_INT);
        if (memberTc == null){
            System.out.println("Get Member x TypeCode failed.");
            factory.delete_TC(tc);
            s_typeCode = null;
            return null;
        }
        ret = tc.add_member_to_struct(0, 0, "x", memberTc, false, false);
        if (ret < 0){
            System.out.println("add member x failed.");
            factory.delete_TC(tc);
            s_typeCode = null;
            return null;
        }
        memberTc = factory.create_array_TC(1, new int[] {4}, factory.get_primitive_TC(TypeCodeKind.DDS_TK_INT));
        if (memberTc == null){
            System.out.println("Get Member a TypeCode failed.");
            factory.delete_TC(tc);
            s_typeCode = null;
            return null;
        }
        ret = tc.add_member_to_struct(1, 1, "a", memberTc, false, false);
        if (ret < 0){
            System.out.println("add member a failed.");
            factory.delete_TC(tc);
            s_typeCode = null;
            return null;
        }
        memberTc = factory.create_sequence_TC(10L, factory.get_primitive_TC(TypeCodeKind.DDS_TK_INT));
        if (memberTc == null){
            System.out.println("Get Member bounded TypeCode failed.");
            factory.delete_TC(tc);
            s_typeCode = null;
            return null;
        }
        ret = tc.add_member_to_struct(2, 2, "bounded", memberTc, false, false);
        if (ret < 0){
            System.out.println("add member bounded failed.");
            factory.delete_TC(tc);
            s_typeCode = null;
            return null;
        }
        memberTc = factory.create_sequence_TC(255L, factory.get_primitive_TC(TypeCodeKind.DDS_TK_SHORT));
        if (memberTc == null){
            System.out.println("Get Member free TypeCode failed.");
            factory.delete_TC(tc);
            s_typeCode = null;
            return null;
        }
        ret = tc.add_member_to_struct(3, 3, "free", memberTc, false, false);
        if (ret < 0){
            System.out.println("add member free failed.");
            factory.delete_TC(tc);
            s_typeCode = null;
            return null;
        }
        memberTc = factory.get_primitive_TC(TypeCodeKind.DDS_TK_INT);
        if (memberTc == null){
            System.out.println("Get Member id TypeCode failed.");
            factory.delete_TC(tc);
            s_typeCode = null;
            return null;
        }
        ret = tc.add_member_to_struct(4, 4, "id", memberTc, true, false);
        if (ret < 0){
            System.out.println("add member id failed.");
            factory.delete_TC(tc);
            s_typeCode = null;
            return null;
        }
        return s_typeCode;
    }

}