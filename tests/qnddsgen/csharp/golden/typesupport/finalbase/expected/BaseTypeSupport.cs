using System;
using System.Collections.Generic;
using System.Linq;
using System.Text;
using System.Threading.Tasks;
using System.Runtime.InteropServices;
using QNDDS_CSharp;

namespace QNDDS_CSharp
{
    public class BaseTypeSupport : TypePlugin, ITypeSupport
    {
        private static QNDDS_CSharp.TypeCode s_typeCode = null;
        public static BaseTypeSupport get_instance()
        {
            return m_instance ?? (m_instance = new BaseTypeSupport());
        }
        private static BaseTypeSupport m_instance = null;
        public override string get_type_name()
        {
            return "Base";
        }

        public override ReturnCode_t register_type(DomainParticipant participant, String type_name)
        {
             IntPtr ptr = GCHandle.ToIntPtr(GCHandle.Alloc(this));
             return register_type_help(participant, type_name, ptr);
        }

        public object create_sample()
        {
            return new Base();
        }

        public void destroy_sample(object ptr)
        {
        }

        public int copy_sample(object dst,object src)
        {
            Base typedDst = (Base)dst;
            Base typedSrc = (Base)src;
            try
            {
                typedDst.Copy(typedSrc);
            }
            catch (InvalidOperationException e)
            {
                Console.WriteLine("copy Base failed: " + e.Message);
                return -1;
            }
            return 1;
        }

        public uint get_max_size()
        {
            return 4;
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
            Base sample = (Base)_sample;
            uint initialAlignment = offset;
            offset += Serializer.get_untype_size(4, offset);

            return offset - initialAlignment;
        }

        public int serialize(object _sample ,Serializer cdr)
        {
            Base sample = (Base)_sample;
            if (!cdr.put_int_value(sample.id))
            {
                Console.WriteLine("serialize sample.id failed.");
                return -2;
            }

            return 0;
        }

        public int serialize_key(object _sample, Serializer cdr)
        {
            Base sample = (Base)_sample;
            if (!cdr.put_int_value(sample.id))
            {
                Console.WriteLine("serialize sample.id failed.");
                return -2;
            }

            return 0;
        }

        public int deserialize(object _sample, Deserializer cdr)
        {
            Base sample = (Base)_sample;
            if (!cdr.get_int_value(ref sample.id))
            {
                Console.WriteLine("deserialize sample.id failed.");
                return -2;
            }

            return 0;
        }

        public int deserialize_key(object _sample, Deserializer cdr)
        {
            Base sample = (Base)_sample;
            if (!cdr.get_int_value(ref sample.id))
            {
                Console.WriteLine("deserialize sample.id failed.");
                return -2;
            }

            return 0;
        }

        public uint get_serialized_key_size(object _sample,uint offset)
        {
            Base sample = (Base)_sample;
            uint initialAlignment = offset;
            offset += Serializer.get_untype_size(4, offset);

            return offset - initialAlignment;
        }

        public int print_data(Base sample)
        {
            if (sample == null)
            {
                Console.WriteLine("null\n");
                return -1;
            }
            Console.WriteLine("sample.id: {0}", sample.id);
            return 0;
        }

        public DataReader datareader_createI(DataReader impl)
        {
            BaseDataReader _thetype = new BaseDataReader(impl);
            return _thetype;
        }

        public int datareader_destroyI(object dr)
        {
            dr = null;
            return 0;
        }

        public DataWriter datawriter_createI(DataWriter impl)
        {
            BaseDataWriter _thetype = new BaseDataWriter(impl);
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

            s_typeCode = factory.createStructTC("Base", ExtensibilityKind.EXTENSIBLE_EXTENSIBILITY);
            if (s_typeCode == null)
            {
                Console.WriteLine("create struct Base typecode failed.");
                return s_typeCode;
            }
            int ret = 0;
            QNDDS_CSharp.TypeCode memberTc = null;
            QNDDS_CSharp.TypeCode eleTc = null;

            memberTc = factory.getPrimitiveTC(TCTypeKind.TK_INT);
            if (memberTc == null)
            {
                Console.WriteLine("Get Member id TypeCode failed.");
                factory.deleteTC(s_typeCode);
                s_typeCode = null;
                return null;
            }
            ret = s_typeCode.addMemberToStruct(
                0,
                0,
                "id",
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