using System;
using System.Collections.Generic;
using System.Linq;
using System.Text;
using System.Threading.Tasks;
using System.Runtime.InteropServices;
using QNDDS_CSharp;

namespace QNDDS_CSharp
{
    public class Key16TypeSupport : TypePlugin, ITypeSupport
    {
        private static QNDDS_CSharp.TypeCode s_typeCode = null;
        public static Key16TypeSupport get_instance()
        {
            return m_instance ?? (m_instance = new Key16TypeSupport());
        }
        private static Key16TypeSupport m_instance = null;
        public override string get_type_name()
        {
            return "Key16";
        }

        public override ReturnCode_t register_type(DomainParticipant participant, String type_name)
        {
             IntPtr ptr = GCHandle.ToIntPtr(GCHandle.Alloc(this));
             return register_type_help(participant, type_name, ptr);
        }

        public object create_sample()
        {
            return new Key16();
        }

        public void destroy_sample(object ptr)
        {
        }

        public int copy_sample(object dst,object src)
        {
            Key16 typedDst = (Key16)dst;
            Key16 typedSrc = (Key16)src;
            try
            {
                typedDst.Copy(typedSrc);
            }
            catch (InvalidOperationException e)
            {
                Console.WriteLine("copy Key16 failed: " + e.Message);
                return -1;
            }
            return 1;
        }

        public uint get_max_size()
        {
            return 20;
        }

        public uint get_max_key_size()
        {
            return 16;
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
            Key16 sample = (Key16)_sample;
            uint initialAlignment = offset;
            offset += Serializer.get_untype_size(8, offset);

            offset += Serializer.get_untype_size(8, offset);

            offset += Serializer.get_untype_size(4, offset);

            return offset - initialAlignment;
        }

        public int serialize(object _sample ,Serializer cdr)
        {
            Key16 sample = (Key16)_sample;
            if (!cdr.put_long_value(sample.a))
            {
                Console.WriteLine("serialize sample.a failed.");
                return -2;
            }

            if (!cdr.put_long_value(sample.b))
            {
                Console.WriteLine("serialize sample.b failed.");
                return -2;
            }

            if (!cdr.put_int_value(sample.c))
            {
                Console.WriteLine("serialize sample.c failed.");
                return -2;
            }

            return 0;
        }

        public int serialize_key(object _sample, Serializer cdr)
        {
            Key16 sample = (Key16)_sample;
            if (!cdr.put_long_value(sample.a))
            {
                Console.WriteLine("serialize sample.a failed.");
                return -2;
            }

            if (!cdr.put_long_value(sample.b))
            {
                Console.WriteLine("serialize sample.b failed.");
                return -2;
            }

            return 0;
        }

        public int deserialize(object _sample, Deserializer cdr)
        {
            Key16 sample = (Key16)_sample;
            if (!cdr.get_long_value(ref sample.a))
            {
                Console.WriteLine("deserialize sample.a failed.");
                return -2;
            }

            if (!cdr.get_long_value(ref sample.b))
            {
                Console.WriteLine("deserialize sample.b failed.");
                return -2;
            }

            if (!cdr.get_int_value(ref sample.c))
            {
                Console.WriteLine("deserialize sample.c failed.");
                return -2;
            }

            return 0;
        }

        public int deserialize_key(object _sample, Deserializer cdr)
        {
            Key16 sample = (Key16)_sample;
            if (!cdr.get_long_value(ref sample.a))
            {
                Console.WriteLine("deserialize sample.a failed.");
                return -2;
            }

            if (!cdr.get_long_value(ref sample.b))
            {
                Console.WriteLine("deserialize sample.b failed.");
                return -2;
            }

            return 0;
        }

        public uint get_serialized_key_size(object _sample,uint offset)
        {
            Key16 sample = (Key16)_sample;
            uint initialAlignment = offset;
            offset += Serializer.get_untype_size(8, offset);

            offset += Serializer.get_untype_size(8, offset);

            return offset - initialAlignment;
        }

        public int print_data(Key16 sample)
        {
            if (sample == null)
            {
                Console.WriteLine("null\n");
                return -1;
            }
            Console.WriteLine("sample.a: {0}", sample.a);
            Console.WriteLine("sample.b: {0}", sample.b);
            Console.WriteLine("sample.c: {0}", sample.c);
            return 0;
        }

        public DataReader datareader_createI(DataReader impl)
        {
            Key16DataReader _thetype = new Key16DataReader(impl);
            return _thetype;
        }

        public int datareader_destroyI(object dr)
        {
            dr = null;
            return 0;
        }

        public DataWriter datawriter_createI(DataWriter impl)
        {
            Key16DataWriter _thetype = new Key16DataWriter(impl);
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

            s_typeCode = factory.createStructTC("Key16", ExtensibilityKind.EXTENSIBLE_EXTENSIBILITY);
            if (s_typeCode == null)
            {
                Console.WriteLine("create struct Key16 typecode failed.");
                return s_typeCode;
            }
            int ret = 0;
            QNDDS_CSharp.TypeCode memberTc = null;
            QNDDS_CSharp.TypeCode eleTc = null;

            memberTc = factory.getPrimitiveTC(TCTypeKind.TK_LONGLONG);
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

            memberTc = factory.getPrimitiveTC(TCTypeKind.TK_LONGLONG);
            if (memberTc == null)
            {
                Console.WriteLine("Get Member b TypeCode failed.");
                factory.deleteTC(s_typeCode);
                s_typeCode = null;
                return null;
            }
            ret = s_typeCode.addMemberToStruct(
                1,
                1,
                "b",
                memberTc,
                true,
                false);
            if (ret < 0)
            {
                factory.deleteTC(s_typeCode);
                s_typeCode = null;
                return null;
            }

            memberTc = factory.getPrimitiveTC(TCTypeKind.TK_INT);
            if (memberTc == null)
            {
                Console.WriteLine("Get Member c TypeCode failed.");
                factory.deleteTC(s_typeCode);
                s_typeCode = null;
                return null;
            }
            ret = s_typeCode.addMemberToStruct(
                2,
                2,
                "c",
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