using System;
using System.Collections.Generic;
using System.Linq;
using System.Text;
using System.Threading.Tasks;
using System.Runtime.InteropServices;
using QNDDS_CSharp;

namespace QNDDS_CSharp
{
    public class ChoiceTypeSupport : TypePlugin, ITypeSupport
    {
        private static QNDDS_CSharp.TypeCode s_typeCode = null;
        public static ChoiceTypeSupport get_instance()
        {
            return m_instance ?? (m_instance = new ChoiceTypeSupport());
        }
        private static ChoiceTypeSupport m_instance = null;
        public override string get_type_name()
        {
            return "Choice";
        }

        public object create_sample()
        {
            return new Choice();
        }

        public void destroy_sample(object ptr)
        {
        }

        public int copy_sample(object dst,object src)
        {
            Choice typedDst = (Choice)dst;
            Choice typedSrc = (Choice)src;
            try
            {
                typedDst.Copy(typedSrc);
            }
            catch (InvalidOperationException e)
            {
                Console.WriteLine("copy Choice failed: " + e.Message);
                return -1;
            }
            return 1;
        }

        public uint get_max_size()
        {
            return 36;
        }

        public uint get_max_key_size()
        {
            return 36;
        }

        public bool has_key()
        {
            return false;
        }

        public int get_key_hash(object sample, Serializer cdr, InstanceHandle_t result)
        {
            return -1;
        }

        public uint get_serialized_sample_size(object _sample, uint offset)
        {
            Choice sample = (Choice)_sample;
            uint initialAlignment = offset;
            uint tmpAlignment = 0;

            offset += Serializer.get_untype_size(2, offset) - 2;
            offset += 4;
            tmpAlignment = offset;
            offset = 0;
            offset += Serializer.get_untype_size(1, offset);
            offset = tmpAlignment + offset + ((4 - (offset & 3)) & 3);

            switch (sample._d)
            {
            case 1:
            {
                offset += Serializer.get_untype_size(2, offset) - 2;
                offset += 4;
                tmpAlignment = offset;
                offset = 0;
                offset += Serializer.get_untype_size(8, offset);
                offset = tmpAlignment + offset + ((4 - (offset & 3)) & 3);
                break;
            }

            case 2:
            {
                offset += Serializer.get_untype_size(2, offset) - 2;
                offset += 4;
                tmpAlignment = offset;
                offset = 0;
                offset += Serializer.get_untype_size(4, offset);
                offset += Serializer.get_untype_array_size(4, sample.q.length(), offset);
                offset = tmpAlignment + offset + ((4 - (offset & 3)) & 3);
                break;
            }

            }

            offset += Serializer.get_untype_size(2, offset) - 2 + 4;
            return offset - initialAlignment;
        }

        public int serialize(object _sample ,Serializer cdr)
        {
            Choice sample = (Choice)_sample;
            bool useExtend = false;
            uint beforeLen = 0, afterLen = 0;
            int lenAddr = -1;
            useExtend = false;
            lenAddr = ParameterHeaderSerialize(cdr, useExtend, true, 0);
            if (lenAddr < 0)
            {
                Console.WriteLine("serialize parameter header failed.");
                return -2;
            }
            beforeLen = CDRSerializerGetBufferSpace(cdr);
            if (!cdr.put_byte_value((byte)sample._d))
            {
                Console.WriteLine("serialize sample._d failed.");
                return -2;
            }
            afterLen = CDRSerializerGetBufferSpace(cdr);
            if (!ParameterLenSerialize(cdr, lenAddr, beforeLen - afterLen, useExtend ? 4 : 2))
            {
                Console.WriteLine("serialize parameter length failed.");
                return -2;
            }

            switch (sample._d)
            {
            case 1:
            {
                useExtend = false;
                lenAddr = ParameterHeaderSerialize(cdr, useExtend, true, 1);
                if (lenAddr < 0)
                {
                    Console.WriteLine("serialize parameter header failed.");
                    return -2;
                }
                beforeLen = CDRSerializerGetBufferSpace(cdr);
                if (!cdr.put_double_value(sample.d))
                {
                    Console.WriteLine("serialize sample.d failed.");
                    return -2;
                }
                afterLen = CDRSerializerGetBufferSpace(cdr);
                if (!ParameterLenSerialize(cdr, lenAddr, beforeLen - afterLen, useExtend ? 4 : 2))
                {
                    Console.WriteLine("serialize parameter length failed.");
                    return -2;
                }

                break;
            }

            case 2:
            {
                useExtend = false;
                lenAddr = ParameterHeaderSerialize(cdr, useExtend, true, 2);
                if (lenAddr < 0)
                {
                    Console.WriteLine("serialize parameter header failed.");
                    return -2;
                }
                beforeLen = CDRSerializerGetBufferSpace(cdr);
                {
                    if (sample.q.length() > 4)
                    {
                        Console.WriteLine("serialize length of sample.q failed.");
                        return -2;
                    }
                    if (!cdr.put_uint_value(sample.q.length()))
                    {
                        Console.WriteLine("serialize length of sample.q failed.");
                        return -2;
                    }
                    var buf1 = sample.q.get_contiguous_buffer();
                    if (!cdr.put_int_array(buf1, sample.q.length()))
                    {
                        Console.WriteLine("serialize sample.q failed.");
                        return -2;
                    }
                }
                afterLen = CDRSerializerGetBufferSpace(cdr);
                if (!ParameterLenSerialize(cdr, lenAddr, beforeLen - afterLen, useExtend ? 4 : 2))
                {
                    Console.WriteLine("serialize parameter length failed.");
                    return -2;
                }

                break;
            }

            }

            if (ParameterHeaderSerialize(cdr, false, true, PID_LIST_END) < 0)
            {
                Console.WriteLine("serialize parameter list end failed.");
                return -2;
            }
            return 0;
        }

        public int serialize_key( object sample,Serializer cdr)
        {
            return serialize(sample, cdr);
        }

        public int deserialize(object _sample,Deserializer cdr)
        {
            Choice sample  = (Choice)_sample;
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
                case 0:
                {
                    {
                        byte tmp_d1 = 0;
                        if (!cdr.get_byte_value(ref tmp_d1))
                        {
                            Console.WriteLine("deserialize sample._d failed.");
                            return -2;
                        }
                        sample._d = (int)tmp_d1;
                    }
                    break;
                }
                case 1:
                {
                    if (!cdr.get_double_value(ref sample.d))
                    {
                        Console.WriteLine("deserialize sample.d failed.");
                        return -2;
                    }
                    break;
                }
                case 2:
                {
                    {
                        uint len4 = 0;
                        if (!cdr.get_sequence_length(ref len4, 4))
                        {
                            Console.WriteLine("deserialize length of sample.q failed.");
                            return -3;
                        }
                        if (!sample.q.ensure_length(len4, len4 > sample.q.maximum() ? len4 : sample.q.maximum()))
                        {
                            Console.WriteLine("Set maxiumum member sample.q failed.");
                            return -3;
                        }
                        var buf2 = sample.q.get_contiguous_buffer();
                        if (!cdr.get_int_array(buf2, len4))
                        {
                            Console.WriteLine("deserialize sample.q failed.");
                            return -2;
                        }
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
            return deserialize(_sample, cdr) < 0 ? -1 : 0;
        }

        public uint get_serialized_key_size(object sample, uint offset)
        {
            return get_serialized_sample_size(sample, offset);
        }

        public DataReader datareader_createI(DataReader impl)
        {
            ChoiceDataReader _thetype = new ChoiceDataReader(impl);
            return _thetype;
        }

        public int datareader_destroyI(object dr)
        {
            dr = null;
            return 0;
        }

        public DataWriter datawriter_createI(DataWriter impl)
        {
            ChoiceDataWriter _thetype = new ChoiceDataWriter(impl);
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
            int ret = 0;
            QNDDS_CSharp.TypeCode memberTc = null;
            QNDDS_CSharp.TypeCode eleTc = null;
            memberTc = factory.getPrimitiveTC(TCTypeKind.TK_UCHAR);
            if (memberTc == null)
            {
                Console.WriteLine("Get union discriminator typecode failed.");
                return null;
            }

            s_typeCode = factory.createUnionTC(
                "Choice",
                memberTc,
                2);
            if (s_typeCode == null)
            {
                Console.WriteLine("Create union typecode Choice failed.");
                return null;
            }

            memberTc = factory.getPrimitiveTC(TCTypeKind.TK_DOUBLE);
            if (memberTc == null)
            {
                Console.WriteLine("Get union member d failed.");
                factory.deleteTC(s_typeCode);
                s_typeCode = null;
                return null;
            }
            uint[] dValues = new uint[1];
            dValues[0] = unchecked((uint)1);
            ret = s_typeCode.addMemberToUnion(
                0,
                "d",
                1,
                ref dValues,
                memberTc);
            if (ret < 0){
                Console.WriteLine("add union member d failed.");
                factory.deleteTC(s_typeCode);
                s_typeCode = null;
                return null;
            }

            memberTc = factory.getPrimitiveTC(TCTypeKind.TK_INT);
            if (memberTc != null)
            {
                memberTc = factory.createSequenceTC(4, memberTc);
            }
            if (memberTc == null)
            {
                Console.WriteLine("Get union member q failed.");
                factory.deleteTC(s_typeCode);
                s_typeCode = null;
                return null;
            }
            uint[] qValues = new uint[1];
            qValues[0] = unchecked((uint)2);
            ret = s_typeCode.addMemberToUnion(
                1,
                "q",
                1,
                ref qValues,
                memberTc);
            if (ret < 0){
                Console.WriteLine("add union member q failed.");
                factory.deleteTC(s_typeCode);
                s_typeCode = null;
                return null;
            }

            eleTc = null;
            return s_typeCode;
        }

        public int print_data(object _sample)
        {
            Choice sample = (Choice)_sample;
            if (sample == null)
            {
                Console.WriteLine("NULL\n");
                return -1;
            }
            Console.WriteLine("sample._d: {0}", sample._d);

            switch (sample._d)
            {
            case 1:
            {
                Console.WriteLine("sample.d: {0}", sample.d);
                break;
            }
            case 2:
            {
                for (uint i1 = 0; i1 < sample.q.length(); ++i1)
                {
                    Console.WriteLine("sample.q[{0}]: {1}", i1, sample.q.get_at(i1));
                }
                break;
            }
            }
            return 0;
        }

    }
}