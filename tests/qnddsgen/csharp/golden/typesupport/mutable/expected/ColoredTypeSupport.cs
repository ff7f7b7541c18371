using System;
using System.Collections.Generic;
using System.Linq;
using System.Text;
using System.Threading.Tasks;
using System.Runtime.InteropServices;
using QNDDS_CSharp;

namespace QNDDS_CSharp
{
    public class ColoredTypeSupport : TypePlugin, ITypeSupport
    {
        private static QNDDS_CSharp.TypeCode s_typeCode = null;
        public static ColoredTypeSupport get_instance()
        {
            return m_instance ?? (m_instance = new ColoredTypeSupport());
        }
        private static ColoredTypeSupport m_instance = null;
        public override string get_type_name()
        {
            return "Colored";
        }

        public override ReturnCode_t register_type(DomainParticipant participant, String type_name)
        {
             IntPtr ptr = GCHandle.ToIntPtr(GCHandle.Alloc(this));
             return register_type_help(participant, type_name, ptr);
        }

        public object create_sample()
        {
            return new Colored();
        }

        public void destroy_sample(object ptr)
        {
        }

        public int copy_sample(object dst,object src)
        {
            Colored typedDst = (Colored)dst;
            Colored typedSrc = (Colored)src;
            try
            {
                typedDst.Copy(typedSrc);
            }
            catch (InvalidOperationException e)
            {
                Console.WriteLine("copy Colored failed: " + e.Message);
                return -1;
            }
            return 1;
        }

        public uint get_max_size()
        {
            return 64;
        }

        public uint get_max_key_size()
        {
            return 48;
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
            Colored sample = (Colored)_sample;
            uint initialAlignment = offset;
            offset += ColoredGetSerializedSampleSizeIgnoreListEnd(sample, offset);
            offset += Serializer.get_untype_size(2, offset) - 2 + 4;
            return offset - initialAlignment;
        }

        public int serialize(object _sample ,Serializer cdr)
        {
            Colored sample = (Colored)_sample;
            if (ColoredSerializeIgnoreListEnd(sample, cdr) < 0)
            {
                Console.WriteLine("serialize sample ignore list end failed.");
                return -1;
            }
            if (ParameterHeaderSerialize(cdr, false, true, PID_LIST_END) < 0)
            {
                Console.WriteLine("serialize parameter list end failed.");
                return -2;
            }
            return 0;
        }

        public int serialize_key(object _sample, Serializer cdr)
        {
            Colored sample = (Colored)_sample;
            if (ColoredSerializeKeyIgnoreListEnd(sample, cdr) < 0)
            {
                Console.WriteLine("serialize sample ignore list end failed.");
                return -1;
            }
            if (ParameterHeaderSerialize(cdr, false, true, PID_LIST_END) < 0)
            {
                Console.WriteLine("serialize parameter list end failed.");
                return -2;
            }
            return 0;
        }

        public int deserialize(object _sample, Deserializer cdr)
        {
            Colored sample = (Colored)_sample;
            CDRDeserializer.push_state(cdr);
            if (ShapeTypeSupport.get_instance().deserialize(sample, cdr) < 0)
            {
                Console.WriteLine("deserialize parent failed.");
                return -2;
            }
            CDRDeserializer.pop_state(cdr);

            int memberId = 0;
            int length = 0;
            bool mustUnderstand = false;
            uint readLen = 0;
            int[] tmp = cdr.header_scratch();
            while (memberId != PID_LIST_END)
            {
                if (parameter_header_deserialize(cdr, tmp) < 0)
                {
                    Console.WriteLine("deserialize parameter header failed.");
                    return -2;
                }
                memberId = tmp[0];
                length = tmp[1];
                mustUnderstand = tmp[3] == 1;
                readLen = CDRDeserializerGetBufferLength(cdr);
                switch (memberId)
                {
                case 11:
                {
                    if (!cdr.get_int_value(ref sample.level))
                    {
                        Console.WriteLine("deserialize sample.level failed.");
                        return -2;
                    }
                    break;
                }
                case PID_LIST_END:
                    break;
                default:
                {
                    if (mustUnderstand)
                    {
                        Console.WriteLine("do not understand must understad member");
                        return -3;
                    }
                    break;
                }
                }
                if (memberId != PID_LIST_END && !CDRDeserializerAheadLength(cdr, readLen, (uint)length))
                {
                    Console.WriteLine("move to next header failed({0}, {1}).", readLen, length);
                    return -4;
                }
            }
            return 0;
        }

        public int deserialize_key(object _sample, Deserializer cdr)
        {
            Colored sample = (Colored)_sample;
            CDRDeserializer.push_state(cdr);
            if (ShapeTypeSupport.get_instance().deserialize_key(sample, cdr) < 0)
            {
                Console.WriteLine("deserialize parent failed.");
                return -2;
            }
            CDRDeserializer.pop_state(cdr);

            int memberId = 0;
            int length = 0;
            bool mustUnderstand = false;
            uint readLen = 0;
            int[] tmp = cdr.header_scratch();
            while (memberId != PID_LIST_END)
            {
                if (parameter_header_deserialize(cdr, tmp) < 0)
                {
                    Console.WriteLine("deserialize parameter header failed.");
                    return -2;
                }
                memberId = tmp[0];
                length = tmp[1];
                mustUnderstand = tmp[3] == 1;
                readLen = CDRDeserializerGetBufferLength(cdr);
                switch (memberId)
                {
                case PID_LIST_END:
                    break;
                default:
                {
                    if (mustUnderstand)
                    {
                        Console.WriteLine("do not understand must understad member");
                        return -3;
                    }
                    break;
                }
                }
                if (memberId != PID_LIST_END && !CDRDeserializerAheadLength(cdr, readLen, (uint)length))
                {
                    Console.WriteLine("move to next header failed({0}, {1}).", readLen, length);
                    return -4;
                }
            }
            return 0;
        }

        public uint get_serialized_key_size(object _sample,uint offset)
        {
            Colored sample = (Colored)_sample;
            uint initialAlignment = offset;
            offset += ColoredGetSerializedKeySizeIgnoreListEnd(sample, offset);
            offset += Serializer.get_untype_size(2, offset) - 2 + 4;
            return offset - initialAlignment;
        }

        public int ColoredSerializeIgnoreListEnd(Colored sample, Serializer cdr)
        {
            if (ShapeTypeSupport.get_instance().ShapeSerializeIgnoreListEnd(sample, cdr) < 0)
            {
                Console.WriteLine("serialize parent failed.");
                return -1;
            }

            bool useExtend = false;
            uint beforeLen = 0, afterLen = 0;
            int lenAddr = -1;
            useExtend = false;
            lenAddr = ParameterHeaderSerialize(cdr, useExtend, true, 11);
            if (lenAddr < 0)
            {
                Console.WriteLine("serialize parameter header failed.");
                return -2;
            }
            beforeLen = CDRSerializerGetBufferSpace(cdr);
            if (!cdr.put_int_value(sample.level))
            {
                Console.WriteLine("serialize sample.level failed.");
                return -2;
            }
            afterLen = CDRSerializerGetBufferSpace(cdr);
            if (!ParameterLenSerialize(cdr, lenAddr, beforeLen - afterLen, useExtend ? 4 : 2))
            {
                Console.WriteLine("serialize parameter length failed.");
                return -2;
            }

            return 0;
        }

        public uint ColoredGetSerializedSampleSizeIgnoreListEnd(Colored sample, uint offset)
        {
            uint initialAlignment = offset;
            uint tmpAlignment = 0;
            offset += ShapeTypeSupport.get_instance().ShapeGetSerializedSampleSizeIgnoreListEnd(sample, offset);
            offset += Serializer.get_untype_size(2, offset) - 2;
            offset += 4;
            tmpAlignment = offset;
            offset = 0;
            offset += Serializer.get_untype_size(4, offset);
            offset = tmpAlignment + offset + ((4 - (offset & 3)) & 3);
            return offset - initialAlignment;
        }

        public int ColoredSerializeKeyIgnoreListEnd(Colored sample, Serializer cdr)
        {
            if (ShapeTypeSupport.get_instance().ShapeSerializeKeyIgnoreListEnd(sample, cdr) < 0)
            {
                Console.WriteLine("SerializeKey parent failed.");
                return -1;
            }

            bool useExtend = false;
            uint beforeLen = 0, afterLen = 0;
            int lenAddr = -1;
            return 0;
        }

        public uint ColoredGetSerializedKeySizeIgnoreListEnd(Colored sample, uint offset)
        {
            uint initialAlignment = offset;
            uint tmpAlignment = 0;
            offset += ShapeTypeSupport.get_instance().ShapeGetSerializedKeySizeIgnoreListEnd(sample, offset);
            return offset - initialAlignment;
        }

        public int print_data(Colored sample)
        {
            if (sample == null)
            {
                Console.WriteLine("null\n");
                return -1;
            }
            ShapeTypeSupport.get_instance().print_data(sample);

            Console.WriteLine("sample.level: {0}", sample.level);
            return 0;
        }

        public DataReader datareader_createI(DataReader impl)
        {
            ColoredDataReader _thetype = new ColoredDataReader(impl);
            return _thetype;
        }

        public int datareader_destroyI(object dr)
        {
            dr = null;
            return 0;
        }

        public DataWriter datawriter_createI(DataWriter impl)
        {
            ColoredDataWriter _thetype = new ColoredDataWriter(impl);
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
                "Colored",
                TypeCodeModifierKind.MODIFIER_NONE,
                ExtensibilityKind.MUTABLE_EXTENSIBILITY,
                ShapeTypeSupport.get_instance().get_type_code());
            if (s_typeCode == null)
            {
                Console.WriteLine("create struct Colored typecode failed.");
                return s_typeCode;
            }
            int ret = 0;
            QNDDS_CSharp.TypeCode memberTc = null;
            QNDDS_CSharp.TypeCode eleTc = null;

            memberTc = factory.getPrimitiveTC(TCTypeKind.TK_INT);
            if (memberTc == null)
            {
                Console.WriteLine("Get Member level TypeCode failed.");
                factory.deleteTC(s_typeCode);
                s_typeCode = null;
                return null;
            }
            ret = s_typeCode.addMemberToValueType(
                0,
                11,
                "level",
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