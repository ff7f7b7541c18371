using System;
using System.Collections.Generic;
using System.Linq;
using System.Text;
using System.Threading.Tasks;
using System.Runtime.InteropServices;
using QNDDS_CSharp;

namespace QNDDS_CSharp
{
    public class Key17TypeSupport : TypePlugin, ITypeSupport
    {
        private static QNDDS_CSharp.TypeCode s_typeCode = null;
        public static Key17TypeSupport get_instance()
        {
            return m_instance ?? (m_instance = new Key17TypeSupport());
        }
        private static Key17TypeSupport m_instance = null;
        public override string get_type_name()
        {
            return "Key17";
        }

        public override ReturnCode_t register_type(DomainParticipant participant, String type_name)
        {
             IntPtr ptr = GCHandle.ToIntPtr(GCHandle.Alloc(this));
             return register_type_help(participant, type_name, ptr);
        }

        public object create_sample()
        {
            return new Key17();
        }

        public void destroy_sample(object ptr)
        {
        }

        public int copy_sample(object dst,object src)
        {
            Key17 typedDst = (Key17)dst;
            Key17 typedSrc = (Key17)src;
            try
            {
                typedDst.Copy(typedSrc);
            }
            catch (InvalidOperationException e)
            {
                Console.WriteLine("copy Key17 failed: " + e.Message);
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
            return 17;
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
            ret = cdr.get_key_hash(result,true);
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
            Key17 sample = (Key17)_sample;
            uint initialAlignment = offset;
            offset += Serializer.get_untype_array_size(1, 17, offset);

            return offset - initialAlignment;
        }

        public int serialize(object _sample ,Serializer cdr)
        {
            Key17 sample = (Key17)_sample;
            if (!cdr.put_byte_array(sample.bytes, 17))
            {
                Console.WriteLine("serialize sample.bytes failed.");
                return -2;
            }

            return 0;
        }

        public int serialize_key(object _sample, Serializer cdr)
        {
            Key17 sample = (Key17)_sample;
            if (!cdr.put_byte_array(sample.bytes, 17))
            {
                Console.WriteLine("serialize sample.bytes failed.");
                return -2;
            }

            return 0;
        }

        public int deserialize(object _sample, Deserializer cdr)
        {
            Key17 sample = (Key17)_sample;
            if (!cdr.get_byte_array(sample.bytes, 17))
            {
                Console.WriteLine("deserialize sample.bytes failed.");
                return -2;
            }

            return 0;
        }

        public int deserialize_key(object _sample, Deserializer cdr)
        {
            Key17 sample = (Key17)_sample;
            if (!cdr.get_byte_array(sample.bytes, 17))
            {
                Console.WriteLine("deserialize sample.bytes failed.");
                return -2;
            }

            return 0;
        }

        public uint get_serialized_key_size(object _sample,uint offset)
        {
            Key17 sample = (Key17)_sample;
            uint initialAlignment = offset;
            offset += Serializer.get_untype_array_size(1, 17, offset);

            return offset - initialAlignment;
        }

        public int print_data(Key17 sample)
        {
            if (sample == null)
            {
                Console.WriteLine("null\n");
                return -1;
            }
            for (int index1 = 0; index1 < 17; ++index1)
            {
                Console.WriteLine("sample.bytes[{0}]: {1}", index1, sample.bytes[index1]);
                Console.WriteLine("");
            }
            return 0;
        }

        public DataReader datareader_createI(DataReader impl)
        {
            Key17DataReader _thetype = new Key17DataReader(impl);
            return _thetype;
        }

        public int datareader_destroyI(object dr)
        {
            dr = null;
            return 0;
        }

        public DataWriter datawriter_createI(DataWriter impl)
        {
            Key17DataWriter _thetype = new Key17DataWriter(impl);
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

            s_typeCode = factory.createStructTC("Key17", ExtensibilityKind.EXTENSIBLE_EXTENSIBILITY);
            if (s_typeCode == null)
            {
                Console.WriteLine("create struct Key17 typecode failed.");
                return s_typeCode;
            }
            int ret = 0;
            QNDDS_CSharp.TypeCode memberTc = null;
            QNDDS_CSharp.TypeCode eleTc = null;

            memberTc = factory.getPrimitiveTC(TCTypeKind.TK_UCHAR);
            eleTc = memberTc;
            if (eleTc != null)
            {
                uint[] labels = new uint[1]; 
                labels[0] = 17;
                memberTc = factory.createArrayTC(1, labels, eleTc);
            }
            if (memberTc == null)
            {
                Console.WriteLine("Get Member bytes TypeCode failed.");
                factory.deleteTC(s_typeCode);
                s_typeCode = null;
                return null;
            }
            ret = s_typeCode.addMemberToStruct(
                0,
                0,
                "bytes",
                memberTc,
                true,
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