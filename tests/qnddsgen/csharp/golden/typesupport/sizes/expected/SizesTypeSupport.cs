using System;
using System.Collections.Generic;
using System.Linq;
using System.Text;
using System.Threading.Tasks;
using System.Runtime.InteropServices;
using QNDDS_CSharp;

namespace QNDDS_CSharp
{
    public class SizesTypeSupport : TypePlugin, ITypeSupport
    {
        private static QNDDS_CSharp.TypeCode s_typeCode = null;
        public static SizesTypeSupport get_instance()
        {
            return m_instance ?? (m_instance = new SizesTypeSupport());
        }
        private static SizesTypeSupport m_instance = null;
        public override string get_type_name()
        {
            return "Sizes";
        }

        public override ReturnCode_t register_type(DomainParticipant participant, String type_name)
        {
             IntPtr ptr = GCHandle.ToIntPtr(GCHandle.Alloc(this));
             return register_type_help(participant, type_name, ptr);
        }

        public object create_sample()
        {
            return new Sizes();
        }

        public void destroy_sample(object ptr)
        {
        }

        public int copy_sample(object dst,object src)
        {
            Sizes typedDst = (Sizes)dst;
            Sizes typedSrc = (Sizes)src;
            try
            {
                typedDst.Copy(typedSrc);
            }
            catch (InvalidOperationException e)
            {
                Console.WriteLine("copy Sizes failed: " + e.Message);
                return -1;
            }
            return 1;
        }

        public uint get_max_size()
        {
            return 5672;
        }

        public uint get_max_key_size()
        {
            return 5672;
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
            Sizes sample = (Sizes)_sample;
            uint initialAlignment = offset;
            offset += Serializer.get_untype_array_size(8, 3, offset);

            offset += Serializer.get_untype_array_size(8, 1, offset);

            offset += Serializer.get_untype_size(4, offset);
            {
                var buf1 = sample.points.get_contiguous_buffer();
                for (uint i2 = 0; i2 < sample.points.length(); ++i2)
                {
                    offset += PointTypeSupport.get_instance().get_serialized_sample_size(buf1[i2], offset);
                }
            }

            offset += Serializer.get_untype_size(4, offset);
            {
                var buf3 = sample.tags.get_contiguous_buffer();
                for (uint i4 = 0; i4 < sample.tags.length(); ++i4)
                {
                    offset += Serializer.get_string_size(Serializer.string_length(buf3[i4]), offset);
                }
            }

            offset += Serializer.get_untype_size(4, offset);
            offset += Serializer.get_untype_array_size(4, sample.levels.length(), offset);

            offset += Serializer.get_untype_size(4, offset);
            offset += Serializer.get_untype_array_size(8, sample.values.length(), offset);

            return offset - initialAlignment;
        }

        public int serialize(object _sample ,Serializer cdr)
        {
            Sizes sample = (Sizes)_sample;
            if (!cdr.put_double_array(sample.weights, 3))
            {
                Console.WriteLine("serialize sample.weights failed.");
                return -2;
            }

            if (!cdr.put_double_array(sample.w, 1))
            {
                Console.WriteLine("serialize sample.w failed.");
                return -2;
            }

            {
                if (sample.points.length() > 255)
                {
                    Console.WriteLine("serialize length of sample.points failed.");
                    return -2;
                }
                if (!cdr.put_uint_value(sample.points.length()))
                {
                    Console.WriteLine("serialize length of sample.points failed.");
                    return -2;
                }
                var buf1 = sample.points.get_contiguous_buffer();
                for (uint i2 = 0; i2 < sample.points.length(); ++i2)
                {
                    if (PointTypeSupport.get_instance().serialize(buf1[i2], cdr) < 0)
                    {
                        Console.WriteLine("serialize sample.points failed.");
                        return -2;
                    }
                }
            }

            {
                if (sample.tags.length() > 255)
                {
                    Console.WriteLine("serialize length of sample.tags failed.");
                    return -2;
                }
                if (!cdr.put_uint_value(sample.tags.length()))
                {
                    Console.WriteLine("serialize length of sample.tags failed.");
                    return -2;
                }
                var buf3 = sample.tags.get_contiguous_buffer();
                for (uint i4 = 0; i4 < sample.tags.length(); ++i4)
                {
                    if (Serializer.string_length(buf3[i4]) > 5)
                    {
                        Console.WriteLine("serialize sample.tags failed.");
                        return -2;
                    }
                    if (!cdr.put_string(buf3[i4], Serializer.string_length(buf3[i4])))
                    {
                        Console.WriteLine("serialize sample.tags failed.");
                        return -2;
                    }
                }
            }

            {
                if (sample.levels.length() > 2)
                {
                    Console.WriteLine("serialize length of sample.levels failed.");
                    return -2;
                }
                if (!cdr.put_uint_value(sample.levels.length()))
                {
                    Console.WriteLine("serialize length of sample.levels failed.");
                    return -2;
                }
                var buf5 = sample.levels.get_contiguous_buffer();
                for (uint i6 = 0; i6 < sample.levels.length(); ++i6)
                {
                    if (!cdr.put_int_value((int)buf5[i6]))
                    {
                        Console.WriteLine("serialize sample.levels failed.");
                        return -2;
                    }
                }
            }

            {
                if (sample.values.length() > 255)
                {
                    Console.WriteLine("serialize length of sample.values failed.");
                    return -2;
                }
                if (!cdr.put_uint_value(sample.values.length()))
                {
                    Console.WriteLine("serialize length of sample.values failed.");
                    return -2;
                }
                var buf7 = sample.values.get_contiguous_buffer();
                if (!cdr.put_double_array(buf7, sample.values.length()))
                {
                    Console.WriteLine("serialize sample.values failed.");
                    return -2;
                }
            }

            return 0;
        }

        public int serialize_key(object _sample, Serializer cdr)
        {
            Sizes sample = (Sizes)_sample;
            return serialize(sample, cdr) < 0 ? -1 : 0;
        }

        public int deserialize(object _sample, Deserializer cdr)
        {
            Sizes sample = (Sizes)_sample;
            if (!cdr.get_double_array(sample.weights, 3))
            {
                Console.WriteLine("deserialize sample.weights failed.");
                return -2;
            }

            if (!cdr.get_double_array(sample.w, 1))
            {
                Console.WriteLine("deserialize sample.w failed.");
                return -2;
            }

            {
                uint len3 = 0;
                if (!cdr.get_sequence_length(ref len3, 255))
                {
                    Console.WriteLine("deserialize length of sample.points failed.");
                    return -3;
                }
                if (!sample.points.ensure_length(len3, len3 > sample.points.maximum() ? len3 : sample.points.maximum()))
                {
                    Console.WriteLine("Set maxiumum member sample.points failed.");
                    return -3;
                }
                var buf1 = sample.points.get_contiguous_buffer();
                for (uint i2 = 0; i2 < len3; ++i2)
                {
                    if (PointTypeSupport.get_instance().deserialize(buf1[i2], cdr) < 0)
                    {
                        Console.WriteLine("deserialize sample.points failed.");
                        return -2;
                    }
                }
            }

            {
                uint len6 = 0;
                if (!cdr.get_sequence_length(ref len6, 255))
                {
                    Console.WriteLine("deserialize length of sample.tags failed.");
                    return -3;
                }
                if (!sample.tags.ensure_length(len6, len6 > sample.tags.maximum() ? len6 : sample.tags.maximum()))
                {
                    Console.WriteLine("Set maxiumum member sample.tags failed.");
                    return -3;
                }
                var buf4 = sample.tags.get_contiguous_buffer();
                for (uint i5 = 0; i5 < len6; ++i5)
                {
                    if (!cdr.get_string(ref buf4[i5], 4))
                    {
                        Console.WriteLine("deserialize member sample.tags failed.");
                        return -4;
                    }
                    if (buf4[i5] == null) buf4[i5] = "";
                }
            }

            {
                uint len9 = 0;
                if (!cdr.get_sequence_length(ref len9, 2))
                {
                    Console.WriteLine("deserialize length of sample.levels failed.");
                    return -3;
                }
                if (!sample.levels.ensure_length(len9, len9 > sample.levels.maximum() ? len9 : sample.levels.maximum()))
                {
                    Console.WriteLine("Set maxiumum member sample.levels failed.");
                    return -3;
                }
                var buf7 = sample.levels.get_contiguous_buffer();
                for (uint i8 = 0; i8 < len9; ++i8)
                {
                    {
                        int tmp_10 = 0;
                        if (!cdr.get_int_value(ref tmp_10))
                        {
                            Console.WriteLine("deserialize sample.levels failed.");
                            return -2;
                        }
                        buf7[i8] = (Level)tmp_10;
                    }
                }
            }

            {
                uint len13 = 0;
                if (!cdr.get_sequence_length(ref len13, 255))
                {
                    Console.WriteLine("deserialize length of sample.values failed.");
                    return -3;
                }
                if (!sample.values.ensure_length(len13, len13 > sample.values.maximum() ? len13 : sample.values.maximum()))
                {
                    Console.WriteLine("Set maxiumum member sample.values failed.");
                    return -3;
                }
                var buf11 = sample.values.get_contiguous_buffer();
                if (!cdr.get_double_array(buf11, len13))
                {
                    Console.WriteLine("deserialize sample.values failed.");
                    return -2;
                }
            }

            return 0;
        }

        public int deserialize_key(object _sample, Deserializer cdr)
        {
            Sizes sample = (Sizes)_sample;
            return deserialize(sample, cdr) < 0 ? -1 : 0;
        }

        public uint get_serialized_key_size(object _sample,uint offset)
        {
            Sizes sample = (Sizes)_sample;
            return get_serialized_sample_size(sample, offset);
        }

        public int print_data(Sizes sample)
        {
            if (sample == null)
            {
                Console.WriteLine("null\n");
                return -1;
            }
            for (int index1 = 0; index1 < 3; ++index1)
            {
                Console.WriteLine("sample.weights[{0}]: {1}", index1, sample.weights[index1]);
                Console.WriteLine("");
            }
            for (int index2 = 0; index2 < 1; ++index2)
            {
                Console.WriteLine("sample.w[{0}]: {1}", index2, sample.w[index2]);
                Console.WriteLine("");
            }
            for (uint i3 = 0; i3 < sample.points.length(); ++i3)
            {
                PointTypeSupport.get_instance().print_data(sample.points.get_at(i3));
            }
            for (uint i4 = 0; i4 < sample.tags.length(); ++i4)
            {
                if (sample.tags.get_at(i4) != null)
                {
                    Console.WriteLine("sample.tags[{0}]: {1}", i4, sample.tags.get_at(i4));
                }
                else
                {
                    Console.WriteLine("sample.tags[{0}](0): {1}", i4, "null");
                }
            }
            for (uint i5 = 0; i5 < sample.levels.length(); ++i5)
            {
                Console.WriteLine("sample.levels[{0}]: {1}", i5, sample.levels.get_at(i5));
            }
            for (uint i6 = 0; i6 < sample.values.length(); ++i6)
            {
                Console.WriteLine("sample.values[{0}]: {1}", i6, sample.values.get_at(i6));
            }
            return 0;
        }

        public DataReader datareader_createI(DataReader impl)
        {
            SizesDataReader _thetype = new SizesDataReader(impl);
            return _thetype;
        }

        public int datareader_destroyI(object dr)
        {
            dr = null;
            return 0;
        }

        public DataWriter datawriter_createI(DataWriter impl)
        {
            SizesDataWriter _thetype = new SizesDataWriter(impl);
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

            s_typeCode = factory.createStructTC("Sizes", ExtensibilityKind.EXTENSIBLE_EXTENSIBILITY);
            if (s_typeCode == null)
            {
                Console.WriteLine("create struct Sizes typecode failed.");
                return s_typeCode;
            }
            int ret = 0;
            QNDDS_CSharp.TypeCode memberTc = null;
            QNDDS_CSharp.TypeCode eleTc = null;

            memberTc = factory.getPrimitiveTC(TCTypeKind.TK_DOUBLE);
            eleTc = memberTc;
            if (eleTc != null)
            {
                uint[] labels = new uint[1]; 
                labels[0] = 3;
                memberTc = factory.createArrayTC(1, labels, eleTc);
            }
            if (memberTc == null)
            {
                Console.WriteLine("Get Member weights TypeCode failed.");
                factory.deleteTC(s_typeCode);
                s_typeCode = null;
                return null;
            }
            ret = s_typeCode.addMemberToStruct(
                0,
                0,
                "weights",
                memberTc,
                false,
                false);
            if (ret < 0)
            {
                factory.deleteTC(s_typeCode);
                s_typeCode = null;
                return null;
            }

            memberTc = factory.getPrimitiveTC(TCTypeKind.TK_DOUBLE);
            eleTc = memberTc;
            if (eleTc != null)
            {
                uint[] labels = new uint[1]; 
                labels[0] = 1;
                memberTc = factory.createArrayTC(1, labels, eleTc);
            }
            if (memberTc == null)
            {
                Console.WriteLine("Get Member w TypeCode failed.");
                factory.deleteTC(s_typeCode);
                s_typeCode = null;
                return null;
            }
            ret = s_typeCode.addMemberToStruct(
                1,
                1,
                "w",
                memberTc,
                false,
                false);
            if (ret < 0)
            {
                factory.deleteTC(s_typeCode);
                s_typeCode = null;
                return null;
            }

            memberTc = PointTypeSupport.get_instance().get_type_code();
            if (memberTc != null)
            {
                memberTc = factory.createSequenceTC(255, memberTc);
            }
            if (memberTc == null)
            {
                Console.WriteLine("Get Member points TypeCode failed.");
                factory.deleteTC(s_typeCode);
                s_typeCode = null;
                return null;
            }
            ret = s_typeCode.addMemberToStruct(
                2,
                2,
                "points",
                memberTc,
                false,
                false);
            if (ret < 0)
            {
                factory.deleteTC(s_typeCode);
                s_typeCode = null;
                return null;
            }

            memberTc = factory.createStringTC(4);
            if (memberTc != null)
            {
                memberTc = factory.createSequenceTC(255, memberTc);
            }
            if (memberTc == null)
            {
                Console.WriteLine("Get Member tags TypeCode failed.");
                factory.deleteTC(s_typeCode);
                s_typeCode = null;
                return null;
            }
            ret = s_typeCode.addMemberToStruct(
                3,
                3,
                "tags",
                memberTc,
                false,
                false);
            if (ret < 0)
            {
                factory.deleteTC(s_typeCode);
                s_typeCode = null;
                return null;
            }

            memberTc = LevelTypeSupport.get_instance().get_type_code();
            if (memberTc != null)
            {
                memberTc = factory.createSequenceTC(2, memberTc);
            }
            if (memberTc == null)
            {
                Console.WriteLine("Get Member levels TypeCode failed.");
                factory.deleteTC(s_typeCode);
                s_typeCode = null;
                return null;
            }
            ret = s_typeCode.addMemberToStruct(
                4,
                4,
                "levels",
                memberTc,
                false,
                false);
            if (ret < 0)
            {
                factory.deleteTC(s_typeCode);
                s_typeCode = null;
                return null;
            }

            memberTc = factory.getPrimitiveTC(TCTypeKind.TK_DOUBLE);
            if (memberTc != null)
            {
                memberTc = factory.createSequenceTC(255, memberTc);
            }
            if (memberTc == null)
            {
                Console.WriteLine("Get Member values TypeCode failed.");
                factory.deleteTC(s_typeCode);
                s_typeCode = null;
                return null;
            }
            ret = s_typeCode.addMemberToStruct(
                5,
                5,
                "values",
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