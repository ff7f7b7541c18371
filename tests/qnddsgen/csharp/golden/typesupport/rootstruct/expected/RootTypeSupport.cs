using System;
using System.Collections.Generic;
using System.Linq;
using System.Text;
using System.Threading.Tasks;
using System.Runtime.InteropServices;
using QNDDS_CSharp;

namespace QNDDS_CSharp
{
    public class RootTypeSupport : TypePlugin, ITypeSupport
    {
        private static QNDDS_CSharp.TypeCode s_typeCode = null;
        public static RootTypeSupport get_instance()
        {
            return m_instance ?? (m_instance = new RootTypeSupport());
        }
        private static RootTypeSupport m_instance = null;
        public override string get_type_name()
        {
            return "Root";
        }

        public override ReturnCode_t register_type(DomainParticipant participant, String type_name)
        {
             IntPtr ptr = GCHandle.ToIntPtr(GCHandle.Alloc(this));
             return register_type_help(participant, type_name, ptr);
        }

        public object create_sample()
        {
            return new Root();
        }

        public void destroy_sample(object ptr)
        {
        }

        public int copy_sample(object dst,object src)
        {
            Root typedDst = (Root)dst;
            Root typedSrc = (Root)src;
            try
            {
                typedDst.Copy(typedSrc);
            }
            catch (InvalidOperationException e)
            {
                Console.WriteLine("copy Root failed: " + e.Message);
                return -1;
            }
            return 1;
        }

        public uint get_max_size()
        {
            return 17;
        }

        public uint get_max_key_size()
        {
            return 4;
        }

        public bool has_key()
        {
            return true;
        }

        public int get_key_hash(object sample, Serializer cdr, InstanceHandle_t result)
        {
            int ret = serialize_key(sample,cdr);
            if (ret < 0)
            {
                Console.WriteLine("serialize key failed.");
                result.set_nil();
                return -1;
            }
            ret = cdr.get_key_hash(result,false);
            if (ret < 0)
            {
                Console.WriteLine("get keyhash failed.");
                result.set_nil();
                return -1;
            }
            return 1;
        }

        public uint get_serialized_sample_size(object _sample,uint offset)
        {
            Root sample = (Root)_sample;
            uint initialAlignment = offset;
            offset += Serializer.get_untype_size(4, offset);

            offset += Serializer.get_string_size(Serializer.string_length(sample.name), offset);

            return offset - initialAlignment;
        }

        public int serialize(object _sample ,Serializer cdr)
        {
            Root sample = (Root)_sample;
            if (!cdr.put_int_value(sample.a))
            {
                Console.WriteLine("serialize sample.a failed.");
                return -2;
            }

            if (Serializer.string_length(sample.name) > 9)
            {
                Console.WriteLine("serialize sample.name failed.");
                return -2;
            }
            if (!cdr.put_string(sample.name, Serializer.string_length(sample.name)))
            {
                Console.WriteLine("serialize sample.name failed.");
                return -2;
            }

            return 0;
        }

        public int serialize_key(object _sample, Serializer cdr)
        {
            Root sample = (Root)_sample;
            if (!cdr.put_int_value(sample.a))
            {
                Console.WriteLine("serialize sample.a failed.");
                return -2;
            }

            return 0;
        }

        public int deserialize(object _sample, Deserializer cdr)
        {
            Root sample = (Root)_sample;
            if (!cdr.get_int_value(ref sample.a))
            {
                Console.WriteLine("deserialize sample.a failed.");
                return -2;
            }

            if (!cdr.get_string(ref sample.name, 8))
            {
                Console.WriteLine("deserialize member sample.name failed.");
                return -4;
            }

            return 0;
        }

        public int deserialize_key(object _sample, Deserializer cdr)
        {
            Root sample = (Root)_sample;
            if (!cdr.get_int_value(ref sample.a))
            {
                Console.WriteLine("deserialize sample.a failed.");
                return -2;
            }

            return 0;
        }

        public uint get_serialized_key_size(object _sample,uint offset)
        {
            Root sample = (Root)_sample;
            uint initialAlignment = offset;
            offset += Serializer.get_untype_size(4, offset);

            return offset - initialAlignment;
        }

        public int print_data(Root sample)
        {
            if (sample == null)
            {
                Console.WriteLine("null\n");
                return -1;
            }
            Console.WriteLine("sample.a: {0}", sample.a);
            if (sample.name != null)
            {
                Console.WriteLine("sample.name: {0}", sample.name);
            }
            else
            {
                Console.WriteLine("sample.name(0): {0}", "null");
            }
            return 0;
        }

        public DataReader datareader_createI(DataReader impl)
        {
            RootDataReader _thetype = new RootDataReader(impl);
            return _thetype;
        }

        public int datareader_destroyI(object dr)
        {
            dr = null;
            return 0;
        }

        public DataWriter datawriter_createI(DataWriter impl)
        {
            RootDataWriter _thetype = new RootDataWriter(impl);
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

            s_typeCode = factory.createStructTC("Root", ExtensibilityKind.EXTENSIBLE_EXTENSIBILITY);
            if (s_typeCode == null)
            {
                Console.WriteLine("create struct Root typecode failed.");
                return s_typeCode;
            }
            int ret = 0;
            QNDDS_CSharp.TypeCode memberTc = null;
            QNDDS_CSharp.TypeCode eleTc = null;

            memberTc = factory.getPrimitiveTC(TCTypeKind.TK_INT);
            if (memberTc == null)
            {
                Console.WriteLine("Get Member a TypeCode failed.");
                factory.deleteTC(s_typeCode);
                s_typeCode = null;
                return null;
            }
            ret = s_typeCode.addMemberToStruct(
                0,
                0,
                "a",
                memberTc,
                true,
                false);
            if (ret < 0)
            {
                factory.deleteTC(s_typeCode);
                s_typeCode = null;
                return null;
            }

            memberTc = factory.createStringTC(8);
            if (memberTc == null)
            {
                Console.WriteLine("Get Member name TypeCode failed.");
                factory.deleteTC(s_typeCode);
                s_typeCode = null;
                return null;
            }
            ret = s_typeCode.addMemberToStruct(
                1,
                1,
                "name",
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