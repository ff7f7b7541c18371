using System;
using System.Collections.Generic;
using System.Linq;
using System.Text;
using System.Threading.Tasks;
using QNDDS_CSharp;

namespace QNDDS_CSharp
{
    public class LevelTypeSupport
    {
        private static QNDDS_CSharp.TypeCode s_typeCode = null;
        public static LevelTypeSupport get_instance()
        {
            return m_instance ?? (m_instance = new LevelTypeSupport());
        }
        private static LevelTypeSupport m_instance = null;
        public QNDDS_CSharp.TypeCode get_type_code()
        {
            if (s_typeCode != null)
                return s_typeCode;
            TypeCodeFactory factory = TypeCodeFactory.getInstance();
            s_typeCode = factory.createEnumTC("Level", 32, ExtensibilityKind.EXTENSIBLE_EXTENSIBILITY);
            if(s_typeCode == null){
                Console.WriteLine("create enum Level typecode failed.");
                return s_typeCode;
            }
            int ret = 0;
            ret = s_typeCode.addMemberToEnum(0, "LOW", 0);
            if (ret < 0)
            {
                Console.WriteLine("add enum member LOW failed");
                factory.deleteTC(s_typeCode);
                s_typeCode = null;
                return null;
            }
            ret = s_typeCode.addMemberToEnum(1, "HIGH", 1);
            if (ret < 0)
            {
                Console.WriteLine("add enum member HIGH failed");
                factory.deleteTC(s_typeCode);
                s_typeCode = null;
                return null;
            }
            return s_typeCode;
        }

    }
}