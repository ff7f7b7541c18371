import com.qndds.infrastructure.*;
import com.qndds.topic.TypeSupport;
import com.qndds.publication.DataWriter;
import com.qndds.subscription.DataReader;
import java.io.UnsupportedEncodingException;

public class ByColorTypeSupport extends TypeSupport {
    private String type_name = "ByColor";
    private static TypeCodeImpl s_typeCode = null;
    private static ByColorTypeSupport m_instance = new ByColorTypeSupport();

    protected ByColorTypeSupport(){}

    public static TypeSupport get_instance() { return m_instance; }

    public Object create_sampleI() {
        ByColor sample = new ByColor();
        return sample;
    }

    public void destroy_sampleI(Object sample) {

    }

    public int copy_sampleI(Object dst,Object src) {
        try {
            ByColor ByColorDst = (ByColor)dst;
            ByColor ByColorSrc = (ByColor)src;
            ByColorDst.copy(ByColorSrc);
            return 1;
        } catch (RuntimeException e) {
            System.out.println("copy ByColor failed: " + e);
            return -1;
        }
    }

    public int print_sample(Object _sample) {
        if (_sample == null){
            System.out.println("NULL");
            return -1;
        }
        ByColor sample = (ByColor)_sample;
        System.out.println("sample._e: " + sample._e.ordinal());
        switch (sample._e.ordinal()) {
            case 0:
            {
                System.out.println("sample.r:" + sample.r);
                break;
            }
            case 5:
            {
                System.out.println("sample.b:" + (sample.b == null ? "null" : sample.b));
                break;
            }
            default:
            {
                PointTypeSupport.get_instance().print_sample(sample.p);
                break;
            }
        }
        return 0;
    }

    public String get_type_name(){
        return this.type_name;
    }

    public int get_max_sizeI(){
        return 588;
    }

    public int get_max_key_sizeI(){
        return 588;
    }

    public boolean has_keyI(){
        return false;
    }

    public String get_keyhashI(Object sample, long cdr) {
        return "-1";
    }

    public DataReader create_data_reader() {return new ByColorDataReader();}

    public DataWriter create_data_writer() {return new ByColorDataWriter();}

    public TypeCode get_inner_typecode(){
        TypeCode userTypeCode = get_typecode();
        if (userTypeCode == null) return null;
        return userTypeCode.get_impl();
    }

    public int get_sizeI(Object _sample, long cdr, int offset) throws UnsupportedEncodingException {
        try {
            int initialAlignment = offset;
            int tmpAlignment = 0;
            ByColor sample = (ByColor) _sample;
            offset += CDRSerializer.get_untype_size(4, offset);
            switch (sample._e.ordinal()) {
                case 0:
                {
                    offset += CDRSerializer.get_untype_size(4, offset);
                    break;
                }
                case 5:
                {
                    offset += CDRSerializer.get_string_size(sample.b, offset);
                    break;
                }
                default:
                {
                    offset += PointTypeSupport.get_instance().get_sizeI(sample.p, cdr, offset);
                    break;
                }
            }
            return offset - initialAlignment;
        } catch (RuntimeException e) {
            System.out.println("size of ByColor failed: " + e);
            return -1;
        }
    }

    public int serializeI(Object _sample, long cdr) {
        try {
            ByColor sample = (ByColor) _sample;
            if (!CDRSerializer.put_sized(cdr, sample._e.ordinal(), 4))
            {
                System.out.println("serialize sample._e failed.");
                return -2;
            }
            switch (sample._e.ordinal()) {
                case 0:
                {
                    if (!CDRSerializer.put_int(cdr, sample.r))
                    {
                        System.out.println("serialize sample.r failed.");
                        return -2;
                    }
                    break;
                }
                case 5:
                {
                    if (!CDRSerializer.put_string(cdr, sample.b, 255))
                    {
                        System.out.println("serialize sample.b failed.");
                        return -2;
                    }
                    break;
                }
                default:
                {
                    if (PointTypeSupport.get_instance().serializeI(sample.p, cdr) < 0)
                    {
                        System.out.println("serialize sample.p failed.");
                        return -2;
                    }
                    break;
                }
            }
            return 0;
        } catch (RuntimeException e) {
            System.out.println("serialize ByColor failed: " + e);
            return -2;
        }
    }

    public int deserializeI(Object _sample, long cdr) {
        try {
            ByColor sample = (ByColor) _sample;
            int value1 = (int) (CDRDeserializer.get_sized(cdr, 4) & 0xFFFFFFFFL);
            if (sample._e == null || sample._e == Color.valueOf(sample._e.ordinal())) sample._e = new Color();
            sample._e.ordinal(value1);
            if (CDRDeserializer.failed(cdr))
            {
                System.out.println("deserialize sample._e failed.");
                return -2;
            }
            switch (sample._e.ordinal()) {
                case 0:
                {
                    sample.r = CDRDeserializer.get_int(cdr);
                    if (CDRDeserializer.failed(cdr))
                    {
                        System.out.println("deserialize sample.r failed.");
                        return -2;
                    }
                    break;
                }
                case 5:
                {
                    String text2 = CDRDeserializer.get_string(cdr, 255);
                    if (CDRDeserializer.failed(cdr))
                    {
                        System.out.println("deserialize member sample.b failed.");
                        return -3;
                    }
                    sample.b = text2;
                    if (CDRDeserializer.failed(cdr))
                    {
                        System.out.println("deserialize sample.b failed.");
                        return -2;
                    }
                    break;
                }
                default:
                {
                    if (PointTypeSupport.get_instance().deserializeI(sample.p, cdr) < 0)
                    {
                        System.out.println("deserialize sample.p failed.");
                        return -2;
                    }
                    if (CDRDeserializer.failed(cdr))
                    {
                        System.out.println("deserialize sample.p failed.");
                        return -2;
                    }
                    break;
                }
            }
            return 0;
        } catch (RuntimeException e) {
            System.out.println("deserialize ByColor failed: " + e);
            return -2;
        }
    }

    public int get_key_sizeI(Object sample, long cdr, int offset) throws UnsupportedEncodingException {
        return get_sizeI(sample, cdr, offset);
    }

    public int serialize_keyI(Object _sample, long cdr) {
        return serializeI(_sample, cdr);
    }

    public int deserialize_keyI(Object _sample, long cdr) {
        return deserializeI(_sample, cdr);
    }

    public synchronized TypeCode get_typecode() {
        if (s_typeCode != null) {
            return s_typeCode;
        }
        TypeCodeFactory factory = TypeCodeFactory.get_instance();
        TypeCodeImpl memberTc = null;
        int ret = 0;
        memberTc = ColorTypeSupport.get_typecode();
        if (memberTc == null){
            System.out.println("Get union discriminator typecode failed.");
            return null;
        }
        TypeCodeImpl tc = factory.create_union_TC("ByColor", memberTc, 2);
        if (tc == null)
        {
            System.out.println("Create union typecode ByColor failed.");
            return null;
        }
        tc.set_extensibility(0);
        s_typeCode = tc;
        memberTc = factory.get_primitive_TC(TypeCodeKind.DDS_TK_INT);
        if (memberTc == null){
            System.out.println("Get union member r failed.");
            factory.delete_TC(tc);
            s_typeCode = null;
            return null;
        }
        ret = tc.add_member_to_union(0, "r", 1, new int[] {(int) 0L}, memberTc);
        if (ret < 0){
            System.out.println("add union member r failed.");
            factory.delete_TC(tc);
            s_typeCode = null;
            return null;
        }
        memberTc = factory.create_string_TC(255L);
        if (memberTc == null){
            System.out.println("Get union member b failed.");
            factory.delete_TC(tc);
            s_typeCode = null;
            return null;
        }
        ret = tc.add_member_to_union(1, "b", 1, new int[] {(int) 5L}, memberTc);
        if (ret < 0){
            System.out.println("add union member b failed.");
            factory.delete_TC(tc);
            s_typeCode = null;
            return null;
        }
        memberTc = (TypeCodeImpl) PointTypeSupport.get_instance().get_typecode();
        if (memberTc == null){
            System.out.println("Get union member p failed.");
            factory.delete_TC(tc);
            s_typeCode = null;
            return null;
        }
        ret = tc.add_member_to_union(2, "p", 1, new int[] {-0x1234}, memberTc);
        if (ret < 0){
            System.out.println("add union member p failed.");
            factory.delete_TC(tc);
            s_typeCode = null;
            return null;
        }
        return s_typeCode;
    }

}