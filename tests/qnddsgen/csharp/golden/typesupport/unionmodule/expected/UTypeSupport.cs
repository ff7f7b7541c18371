using System;
using System.Collections.Generic;
using System.Linq;
using System.Text;
using System.Threading.Tasks;
using System.Runtime.InteropServices;
using QNDDS_CSharp;

namespace QNDDS_CSharp
{
    namespace A
    {
        namespace B
        {
            public class UTypeSupport : TypePlugin, ITypeSupport
            {
                private static QNDDS_CSharp.TypeCode s_typeCode = null;
                public static UTypeSupport get_instance()
                {
                    return m_instance ?? (m_instance = new UTypeSupport());
                }
                private static UTypeSupport m_instance = null;
                public override string get_type_name()
                {
                    return "U";
                }

                public object create_sample()
                {
                    return new U();
                }

                public void destroy_sample(object ptr)
                {
                }

                public int copy_sample(object dst,object src)
                {
                    U typedDst = (U)dst;
                    U typedSrc = (U)src;
                    try
                    {
                        typedDst.Copy(typedSrc);
                    }
                    catch (InvalidOperationException e)
                    {
                        Console.WriteLine("copy U failed: " + e.Message);
                        return -1;
                    }
                    return 1;
                }

                public uint get_max_size()
                {
                    return 264;
                }

                public uint get_max_key_size()
                {
                    return 264;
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
                    U sample = (U)_sample;
                    uint initialAlignment = offset;
                    offset += Serializer.get_untype_size(2, offset);

                    switch (sample._d)
                    {
                    case 1:
                    {
                        offset += Serializer.get_untype_size(4, offset);
                        break;
                    }

                    case -1:
                    case 3:
                    {
                        offset += Serializer.get_untype_size(4, offset);
                        break;
                    }

                    default:
                    {
                        offset += Serializer.get_string_size(Serializer.string_length(sample.s), offset);
                        break;
                    }

                    }
                    return offset - initialAlignment;
                }

                public int serialize(object _sample ,Serializer cdr)
                {
                    U sample = (U)_sample;
                    if (!cdr.put_short_value((short)sample._d))
                    {
                        Console.WriteLine("serialize sample._d failed.");
                        return -2;
                    }

                    switch (sample._d)
                    {
                    case 1:
                    {
                        if (!cdr.put_int_value(sample.a))
                        {
                            Console.WriteLine("serialize sample.a failed.");
                            return -2;
                        }
                        break;
                    }

                    case -1:
                    case 3:
                    {
                        if (!cdr.put_int_value((int)sample.k))
                        {
                            Console.WriteLine("serialize sample.k failed.");
                            return -2;
                        }
                        break;
                    }

                    default:
                    {
                        if (Serializer.string_length(sample.s) > 256)
                        {
                            Console.WriteLine("serialize sample.s failed.");
                            return -2;
                        }
                        if (!cdr.put_string(sample.s, Serializer.string_length(sample.s)))
                        {
                            Console.WriteLine("serialize sample.s failed.");
                            return -2;
                        }
                        break;
                    }

                    }
                    return 0;
                }

                public int serialize_key( object sample,Serializer cdr)
                {
                    return serialize(sample, cdr);
                }

                public int deserialize(object _sample,Deserializer cdr)
                {
                    U sample  = (U)_sample;
                    {
                        short tmp_d1 = 0;
                        if (!cdr.get_short_value(ref tmp_d1))
                        {
                            Console.WriteLine("deserialize sample._d failed.");
                            return -2;
                        }
                        sample._d = (int)tmp_d1;
                    }

                    switch (sample._d)
                    {
                    case 1:
                    {
                        if (!cdr.get_int_value(ref sample.a))
                        {
                            Console.WriteLine("deserialize sample.a failed.");
                            return -2;
                        }
                        break;
                    }

                    case -1:
                    case 3:
                    {
                        {
                            int tmp_2 = 0;
                            if (!cdr.get_int_value(ref tmp_2))
                            {
                                Console.WriteLine("deserialize sample.k failed.");
                                return -2;
                            }
                            sample.k = (A.B.Kind)tmp_2;
                        }
                        break;
                    }

                    default:
                    {
                        if (!cdr.get_string(ref sample.s, 255))
                        {
                            Console.WriteLine("deserialize member sample.s failed.");
                            return -4;
                        }
                        break;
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
                    UDataReader _thetype = new UDataReader(impl);
                    return _thetype;
                }

                public int datareader_destroyI(object dr)
                {
                    dr = null;
                    return 0;
                }

                public DataWriter datawriter_createI(DataWriter impl)
                {
                    UDataWriter _thetype = new UDataWriter(impl);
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
                    memberTc = factory.getPrimitiveTC(TCTypeKind.TK_SHORT);
                    if (memberTc == null)
                    {
                        Console.WriteLine("Get union discriminator typecode failed.");
                        return null;
                    }

                    s_typeCode = factory.createUnionTC(
                        "A.B.U",
                        memberTc,
                        2);
                    if (s_typeCode == null)
                    {
                        Console.WriteLine("Create union typecode U failed.");
                        return null;
                    }

                    memberTc = factory.getPrimitiveTC(TCTypeKind.TK_INT);
                    if (memberTc == null)
                    {
                        Console.WriteLine("Get union member a failed.");
                        factory.deleteTC(s_typeCode);
                        s_typeCode = null;
                        return null;
                    }
                    uint[] aValues = new uint[1];
                    aValues[0] = unchecked((uint)1);
                    ret = s_typeCode.addMemberToUnion(
                        0,
                        "a",
                        1,
                        ref aValues,
                        memberTc);
                    if (ret < 0){
                        Console.WriteLine("add union member a failed.");
                        factory.deleteTC(s_typeCode);
                        s_typeCode = null;
                        return null;
                    }

                    memberTc = A.B.KindTypeSupport.get_instance().get_type_code();
                    if (memberTc == null)
                    {
                        Console.WriteLine("Get union member k failed.");
                        factory.deleteTC(s_typeCode);
                        s_typeCode = null;
                        return null;
                    }
                    uint[] kValues = new uint[2];
                    kValues[0] = unchecked((uint)-1);
                    kValues[1] = unchecked((uint)3);
                    ret = s_typeCode.addMemberToUnion(
                        1,
                        "k",
                        2,
                        ref kValues,
                        memberTc);
                    if (ret < 0){
                        Console.WriteLine("add union member k failed.");
                        factory.deleteTC(s_typeCode);
                        s_typeCode = null;
                        return null;
                    }

                    memberTc = factory.createStringTC(255);
                    if (memberTc == null)
                    {
                        Console.WriteLine("Get union member s failed.");
                        factory.deleteTC(s_typeCode);
                        s_typeCode = null;
                        return null;
                    }
                    uint[] sValues = new uint[1];
                    sValues[0] = unchecked((uint)-0x1234);
                    ret = s_typeCode.addMemberToUnion(
                        2,
                        "s",
                        1,
                        ref sValues,
                        memberTc);
                    if (ret < 0){
                        Console.WriteLine("add union member s failed.");
                        factory.deleteTC(s_typeCode);
                        s_typeCode = null;
                        return null;
                    }

                    eleTc = null;
                    return s_typeCode;
                }

                public int print_data(object _sample)
                {
                    U sample = (U)_sample;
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
                        Console.WriteLine("sample.a: {0}", sample.a);
                        break;
                    }
                    case -1:
                    case 3:
                    {
                        Console.WriteLine("sample.k: {0}", sample.k);
                        break;
                    }
                    default:
                    {
                        if (sample.s != null)
                        {
                            Console.WriteLine("sample.s: {0}", sample.s);
                        }
                        else
                        {
                            Console.WriteLine("sample.s(0): {0}", "null");
                        }
                        break;
                    }
                    }
                    return 0;
                }

            }
        }
    }
}