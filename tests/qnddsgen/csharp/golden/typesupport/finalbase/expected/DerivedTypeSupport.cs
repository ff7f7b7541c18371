using System;
using System.Collections.Generic;
using System.Linq;
using System.Text;
using System.Threading.Tasks;
using System.Runtime.InteropServices;
using QNDDS_CSharp;

namespace QNDDS_CSharp
{
    public class DerivedTypeSupport : TypePlugin, ITypeSupport
    {
        private static QNDDS_CSharp.TypeCode s_typeCode = null;
        public static DerivedTypeSupport get_instance()
        {
            return m_instance ?? (m_instance = new DerivedTypeSupport());
        }
        private static DerivedTypeSupport m_instance = null;
        public override string get_type_name()
        {
            return "Derived";
        }

        public override ReturnCode_t register_type(DomainParticipant participant, String type_name)
        {
             IntPtr ptr = GCHandle.ToIntPtr(GCHandle.Alloc(this));
             return register_type_help(participant, type_name, ptr);
        }

        public object create_sample()
        {
            return new Derived();
        }

        public void destroy_sample(object ptr)
        {
        }

        public int copy_sample(object dst,object src)
        {
            Derived typedDst = (Derived)dst;
            Derived typedSrc = (Derived)src;
            try
            {
                typedDst.Copy(typedSrc);
            }
            catch (InvalidOperationException e)
            {
                Console.WriteLine("copy Derived failed: " + e.Message);
                return -1;
            }
            return 1;
        }

        public uint get_max_size()
        {
            return 268;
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
            Derived sample = (Derived)_sample;
            uint initialAlignment = offset;
            offset += BaseTypeSupport.get_instance().get_serialized_sample_size(sample,offset);

            offset += Serializer.get_untype_size(1, offset);
            offset += Serializer.get_string_size(Serializer.string_length(sample.text), offset);

            return offset - initialAlignment;
        }

        public int serialize(object _sample ,Serializer cdr)
        {
            Derived sample = (Derived)_sample;
            if (BaseTypeSupport.get_instance().serialize(sample, cdr) < 0)
            {
                Console.WriteLine("serialize parent failed.");
                return -1;
            }

            {
                byte bits1 = 0;
                bits1 |= (byte)(((uint)sample.f & 0x7u) << 0);
                if (!cdr.put_byte_value(bits1))
                {
                    Console.WriteLine("serialize bits1 failed.");
                    return -2;
                }
            }
            if (Serializer.string_length(sample.text) > 256)
            {
                Console.WriteLine("serialize sample.text failed.");
                return -2;
            }
            if (!cdr.put_string(sample.text, Serializer.string_length(sample.text)))
            {
                Console.WriteLine("serialize sample.text failed.");
                return -2;
            }

            return 0;
        }

        public int serialize_key(object _sample, Serializer cdr)
        {
            Derived sample = (Derived)_sample;
            if (BaseTypeSupport.get_instance().serialize_key(sample, cdr) < 0)
            {
                Console.WriteLine("SerializeKey parent failed.");
                return -1;
            }

            return 0;
        }

        public int deserialize(object _sample, Deserializer cdr)
        {
            Derived sample = (Derived)_sample;
            if (BaseTypeSupport.get_instance().deserialize(sample, cdr) < 0)
            {
                Console.WriteLine("deserialize parent failed.");
                return -2;
            }

            {
                byte bits1 = 0;
                if (!cdr.get_byte_value(ref bits1))
                {
                    Console.WriteLine("deserialize bits1 failed.");
                    return -2;
                }
                sample.f = (byte)(((uint)bits1 >> 0) & 0x7u);
            }
            if (!cdr.get_string(ref sample.text, 255))
            {
                Console.WriteLine("deserialize member sample.text failed.");
                return -4;
            }

            return 0;
        }

        public int deserialize_key(object _sample, Deserializer cdr)
        {
            Derived sample = (Derived)_sample;
            if (BaseTypeSupport.get_instance().deserialize_key(sample, cdr) < 0)
            {
                Console.WriteLine("deserialize parent key failed.");
                return -2;
            }

            return 0;
        }

        public uint get_serialized_key_size(object _sample,uint offset)
        {
            Derived sample = (Derived)_sample;
            uint initialAlignment = offset;
            offset += BaseTypeSupport.get_instance().get_serialized_key_size(sample ,offset);

            return offset - initialAlignment;
        }

        public int print_data(Derived sample)
        {
            if (sample == null)
            {
                Console.WriteLine("null\n");
                return -1;
            }
            BaseTypeSupport.get_instance().print_data(sample);

            Console.WriteLine("sample.f: {0}", sample.f);
            if (sample.text != null)
            {
                Console.WriteLine("sample.text: {0}", sample.text);
            }
            else
            {
                Console.WriteLine("sample.text(0): {0}", "null");
            }
            return 0;
        }

        public DataReader datareader_createI(DataReader impl)
        {
            DerivedDataReader _thetype = new DerivedDataReader(impl);
            return _thetype;
        }

        public int datareader_destroyI(object dr)
        {
            dr = null;
            return 0;
        }

        public DataWriter datawriter_createI(DataWriter impl)
        {
            DerivedDataWriter _thetype = new DerivedDataWriter(impl);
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

            s_typeCode = factory.createValueTypeTC(
                "Derived",
                TypeCodeModifierKind.MODIFIER_NONE,
                ExtensibilityKind.FINAL_EXTENSIBILITY,
                BaseTypeSupport.get_instance().get_type_code());
            if (s_typeCode == null)
            {
                Console.WriteLine("create struct Derived typecode failed.");
                return s_typeCode;
            }
            int ret = 0;
            QNDDS_CSharp.TypeCode memberTc = null;
            QNDDS_CSharp.TypeCode eleTc = null;

            memberTc = factory.getPrimitiveTC(TCTypeKind.TK_UCHAR);
            if (memberTc == null)
            {
                Console.WriteLine("Get Member f TypeCode failed.");
                factory.deleteTC(s_typeCode);
                s_typeCode = null;
                return null;
            }
            ret = s_typeCode.addMemberToValueType(
                0,
                1,
                "f",
                memberTc,
                false,
                false);
            if (ret < 0)
            {
                factory.deleteTC(s_typeCode);
                s_typeCode = null;
                return null;
            }

            memberTc = factory.createStringTC(255);
            if (memberTc == null)
            {
                Console.WriteLine("Get Member text TypeCode failed.");
                factory.deleteTC(s_typeCode);
                s_typeCode = null;
                return null;
            }
            ret = s_typeCode.addMemberToValueType(
                1,
                2,
                "text",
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