import com.qndds.infrastructure.TypeCodeImpl;
import com.qndds.infrastructure.TypeCodeFactory;

public class ColorTypeSupport{

    private static TypeCodeImpl s_typeCode = null;

    protected ColorTypeSupport(){}

    public static synchronized TypeCodeImpl get_typecode() {
        if (s_typeCode != null) {
            return s_typeCode;
        }
        TypeCodeImpl tc = TypeCodeFactory.get_instance().create_enum_TC( "Color", 32);
        if(tc == null){
            System.out.println("create enum Color typecode failed.");
            return null;
        }
        int ret = 0;
        ret = tc.add_member_to_enum(0, "RED", 0);
        if (ret < 0){
            System.out.println("add enum member RED failed"+ ret);
            TypeCodeFactory.get_instance().delete_TC(tc);
            return null;
        }
        ret = tc.add_member_to_enum(1, "BLUE", 5);
        if (ret < 0){
            System.out.println("add enum member BLUE failed"+ ret);
            TypeCodeFactory.get_instance().delete_TC(tc);
            return null;
        }
        s_typeCode = tc;
        return s_typeCode;
    }

    public static TypeCodeImpl get_inner_typecode() {
        TypeCodeImpl userTypeCode = get_typecode();
        if (userTypeCode == null) return null;
        return (TypeCodeImpl) userTypeCode.get_impl();
    }

}