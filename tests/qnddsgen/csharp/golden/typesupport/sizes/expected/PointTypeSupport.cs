using System;
using System.Collections.Generic;
using System.Linq;
using System.Text;
using System.Threading.Tasks;
using System.Runtime.InteropServices;
using QNDDS_CSharp;

namespace QNDDS_CSharp
{
    public class PointTypeSupport : TypePlugin, ITypeSupport
    {
        private static QNDDS_CSharp.TypeCode s_typeCode = null;
        public static PointTypeSupport get_instance()
        {
            return m_instance ?? (m_instance = new PointTypeSupport());
        }
        private static PointTypeSupport m_instance = null;
        public override string get_type_name()
        {
            return "Point";
        }

        public override ReturnCode_t register_type(DomainParticipant participant, String type_name)
        {
             IntPtr ptr = GCHandle.ToIntPtr(GCHandle.Alloc(this));
             return register_type_help(participant, type_name, ptr);
        }

        public object create_sample()
        {
            return new Point();
        }

        public void destroy_sample(object ptr)
        {
        }

        public int copy_sample(object dst,object src)
        {
            Point typedDst = (Point)dst;
            Point typedSrc = (Point)src;
            try
            {
                typedDst.Copy(typedSrc);
            }
            catch (InvalidOperationException e)
            {
                Console.WriteLine("copy Point failed: " + e.Message);
                return -1;
            }
            return 1;
        }

        public uint get_max_size()
        {
            return 2;
        }

        public uint get_max_key_size()
        {
            return 2;
        }

        public bool has_key()
        {
            return false;
        }

        public int get_key_hash(object sample, Serializer cdr, InstanceHandle_t result)
        {
            return -1;
        }

        public uint get_serialized_sample_size(object _sample,uint offset)
        {
            Point sample = (Point)_sample;
            uint initialAlignment = offset;
            offset += Serializer.get_untype_size(2, offset);

            return offset - initialAlignment;
        }

        public int serialize(object _sample ,Serializer cdr)
        {
            Point sample = (Point)_sample;
            if (!cdr.put_short_value(sample.x))
            {
                Console.WriteLine("serialize sample.x failed.");
                return -2;
            }

            return 0;
        }

        public int serialize_key(object _sample, Serializer cdr)
        {
            Point sample = (Point)_sample;
            return serialize(sample, cdr) < 0 ? -1 : 0;
        }

        public int deserialize(object _sample, Deserializer cdr)
        {
            Point sample = (Point)_sample;
            if (!cdr.get_short_value(ref sample.x))
            {
                Console.WriteLine("deserialize sample.x failed.");
                return -2;
            }

            return 0;
        }

        public int deserialize_key(object _sample, Deserializer cdr)
        {
            Point sample = (Point)_sample;
            return deserialize(sample, cdr) < 0 ? -1 : 0;
        }

        public uint get_serialized_key_size(object _sample,uint offset)
        {
            Point sample = (Point)_sample;
            return get_serialized_sample_size(sample, offset);
        }

        public int print_data(Point sample)
        {
            if (sample == null)
            {
                Console.WriteLine("null\n");
                return -1;
            }
            Console.WriteLine("sample.x: {0}", sample.x);
            return 0;
        }

        public DataReader datareader_createI(DataReader impl)
        {
            PointDataReader _thetype = new PointDataReader(impl);
            return _thetype;
        }

        public int datareader_destroyI(object dr)
        {
            dr = null;
            return 0;
        }

        public DataWriter datawriter_createI(DataWriter impl)
        {
            PointDataWriter _thetype = new PointDataWriter(impl);
            return _thetype;
        }

        public int datawriter_destroyI(object dw)
        {
            dw = null;
            return 0;
        }

        public QNDDS_CSharp.TypeCode get_type_code()
        {
            if (s_typeCode != null)
                return s_typeCode;
            TypeCodeFactory factory = TypeCodeFactory.getInstance();

            s_typeCode = factory.createStructTC("Point", ExtensibilityKind.EXTENSIBLE_EXTENSIBILITY);
            if (s_typeCode == null)
            {
                Console.WriteLine("create struct Point typecode failed.");
                return s_typeCode;
            }
            int ret = 0;
            QNDDS_CSharp.TypeCode memberTc = null;
            QNDDS_CSharp.TypeCode eleTc = null;

            memberTc = factory.getPrimitiveTC(TCTypeKind.TK_SHORT);
            if (memberTc == null)
            {
                Console.WriteLine("Get Member x TypeCode failed.");
                factory.deleteTC(s_typeCode);
                s_typeCode = null;
                return null;
            }
            ret = s_typeCode.addMemberToStruct(
                0,
                0,
                "x",
                memberTc,
                false,
                false);
            if (ret < 0)
            {
                factory.deleteTC(s_typeCode);
                s_typeCode = null;
                return null;
            }

            eleTc = null;
            return s_typeCode;
        }

    }
}