using System;
using System.Collections.Generic;
using System.Linq;
using System.Text;
using System.Threading.Tasks;
using System.Runtime.InteropServices;
using QNDDS_CSharp;

namespace QNDDS_CSharp
{
    public class KeyUnboundedTypeSupport : TypePlugin, ITypeSupport
    {
        private static QNDDS_CSharp.TypeCode s_typeCode = null;
        public static KeyUnboundedTypeSupport get_instance()
        {
            return m_instance ?? (m_instance = new KeyUnboundedTypeSupport());
        }
        private static KeyUnboundedTypeSupport m_instance = null;
        public override string get_type_name()
        {
            return "KeyUnbounded";
        }

        public override ReturnCode_t register_type(DomainParticipant participant, String type_name)
        {
             IntPtr ptr = GCHandle.ToIntPtr(GCHandle.Alloc(this));
             return register_type_help(participant, type_name, ptr);
        }

        public object create_sample()
        {
            return new KeyUnbounded();
        }

        public void destroy_sample(object ptr)
        {
        }

        public int copy_sample(object dst,object src)
        {
            KeyUnbounded typedDst = (KeyUnbounded)dst;
            KeyUnbounded typedSrc = (KeyUnbounded)src;
            try
            {
                typedDst.Copy(typedSrc);
            }
            catch (InvalidOperationException e)
            {
                Console.WriteLine("copy KeyUnbounded failed: " + e.Message);
                return -1;
            }
            return 1;
        }

        public uint get_max_size()
        {
            return 260;
        }

        public uint get_max_key_size()
        {
            return 260;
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
            KeyUnbounded sample = (KeyUnbounded)_sample;
            uint initialAlignment = offset;
            offset += Serializer.get_string_size(Serializer.string_length(sample.name), offset);

            return offset - initialAlignment;
        }

        public int serialize(object _sample ,Serializer cdr)
        {
            KeyUnbounded sample = (KeyUnbounded)_sample;
            if (Serializer.string_length(sample.name) > 256)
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
            KeyUnbounded sample = (KeyUnbounded)_sample;
            if (Serializer.string_length(sample.name) > 256)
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

        public int deserialize(object _sample, Deserializer cdr)
        {
            KeyUnbounded sample = (KeyUnbounded)_sample;
            if (!cdr.get_string(ref sample.name, 255))
            {
                Console.WriteLine("deserialize member sample.name failed.");
                return -4;
            }

            return 0;
        }

        public int deserialize_key(object _sample, Deserializer cdr)
        {
            KeyUnbounded sample = (KeyUnbounded)_sample;
            if (!cdr.get_string(ref sample.name, 255))
            {
                Console.WriteLine("deserialize member sample.name failed.");
                return -4;
            }

            return 0;
        }

        public uint get_serialized_key_size(object _sample,uint offset)
        {
            KeyUnbounded sample = (KeyUnbounded)_sample;
            uint initialAlignment = offset;
            offset += Serializer.get_string_size(Serializer.string_length(sample.name), offset);

            return offset - initialAlignment;
        }

        public int print_data(KeyUnbounded sample)
        {
            if (sample == null)
            {
                Console.WriteLine("null\n");
                return -1;
            }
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
            KeyUnboundedDataReader _thetype = new KeyUnboundedDataReader(impl);
            return _thetype;
        }

        public int datareader_destroyI(object dr)
        {
            dr = null;
            return 0;
        }

        public DataWriter datawriter_createI(DataWriter impl)
        {
            KeyUnboundedDataWriter _thetype = new KeyUnboundedDataWriter(impl);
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

            s_typeCode = factory.createStructTC("KeyUnbounded", ExtensibilityKind.EXTENSIBLE_EXTENSIBILITY);
            if (s_typeCode == null)
            {
                Console.WriteLine("create struct KeyUnbounded typecode failed.");
                return s_typeCode;
            }
            int ret = 0;
            QNDDS_CSharp.TypeCode memberTc = null;
            QNDDS_CSharp.TypeCode eleTc = null;

            memberTc = factory.createStringTC(255);
            if (memberTc == null)
            {
                Console.WriteLine("Get Member name TypeCode failed.");
                factory.deleteTC(s_typeCode);
                s_typeCode = null;
                return null;
            }
            ret = s_typeCode.addMemberToStruct(
                0,
                0,
                "name",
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