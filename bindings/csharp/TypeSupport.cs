// Type support share of the QNDDS C# binding: the plug-in base every
// generated type support derives from, with the class-less CDR names the
// generated code calls, the type codes, return codes and instance handles.
using System;
using System.Collections.Generic;
using System.Runtime.InteropServices;
using System.Text;

namespace QNDDS_CSharp
{
    public enum ReturnCode_t
    {
        RETCODE_OK = 0,
        RETCODE_ERROR = 1,
        RETCODE_UNSUPPORTED = 2,
        RETCODE_BAD_PARAMETER = 3,
        RETCODE_PRECONDITION_NOT_MET = 4,
        RETCODE_OUT_OF_RESOURCES = 5,
        RETCODE_NOT_ENABLED = 6,
        RETCODE_IMMUTABLE_POLICY = 7,
        RETCODE_INCONSISTENT_POLICY = 8,
        RETCODE_ALREADY_DELETED = 9,
        RETCODE_TIMEOUT = 10,
        RETCODE_NO_DATA = 11,
        RETCODE_ILLEGAL_OPERATION = 12
    }

    public class InstanceHandle_t
    {
        public byte[] value = new byte[16];
        public bool valid = false;

        public static readonly InstanceHandle_t HANDLE_NIL_NATIVE = new InstanceHandle_t();

        public void set_nil()
        {
            Array.Clear(value, 0, value.Length);
            valid = false;
        }
    }

    public interface ITypeSupport
    {
        object create_sample();
        void destroy_sample(object ptr);
        int copy_sample(object dst, object src);
        uint get_max_size();
        uint get_max_key_size();
        bool has_key();
        int get_key_hash(object sample, Serializer cdr, InstanceHandle_t result);
        uint get_serialized_sample_size(object sample, uint offset);
        int serialize(object sample, Serializer cdr);
        int serialize_key(object sample, Serializer cdr);
        int deserialize(object sample, Deserializer cdr);
        int deserialize_key(object sample, Deserializer cdr);
        uint get_serialized_key_size(object sample, uint offset);
        TypeCode get_type_code();
        DataReader datareader_createI(DataReader impl);
        int datareader_destroyI(object dr);
        DataWriter datawriter_createI(DataWriter impl);
        int datawriter_destroyI(object dw);
    }

    public abstract class TypePlugin
    {
        public const int PID_LIST_END = CDRDeserializer.PID_LIST_END;

        public abstract string get_type_name();

        // Unions register through this one; structs write their own.
        public virtual ReturnCode_t register_type(DomainParticipant participant, String type_name)
        {
            IntPtr ptr = GCHandle.ToIntPtr(GCHandle.Alloc(this));
            return register_type_help(participant, type_name, ptr);
        }

        protected ReturnCode_t register_type_help(DomainParticipant participant, String type_name, IntPtr ptr)
        {
            if (participant == null) {
                GCHandle.FromIntPtr(ptr).Free();
                return ReturnCode_t.RETCODE_BAD_PARAMETER;
            }
            return participant.register(type_name ?? get_type_name(), ptr);
        }

        // A parameter header; returns where its length goes, -1 when it cannot
        // be written. Must-understand is never set on output.
        public static int ParameterHeaderSerialize(Serializer cdr, bool useExtended, bool mustUnderstand, int memberId)
        {
            if (cdr == null)
                return -1;
            int place;
            if (useExtended) {
                if (!cdr.put_ushort_value(0x7F01))
                    return -1;
                cdr.index = 2;
                if (!cdr.put_ushort_value(8) || !cdr.put_uint_value((uint)memberId))
                    return -1;
                place = cdr.position();
                if (!cdr.put_uint_value(0))
                    return -1;
            } else {
                if (!cdr.put_ushort_value((ushort)(memberId & 0xFFFF)))
                    return -1;
                place = cdr.position();
                if (!cdr.put_ushort_value(0))
                    return -1;
            }
            cdr.index = 0;
            return place;
        }

        // Pads the body to 4 and stores its length; a length too big for the
        // field is a failure, never a cut value.
        public static bool ParameterLenSerialize(Serializer cdr, int place, uint length, int lengthSize)
        {
            if (cdr == null || place < 0 || (lengthSize != 2 && lengthSize != 4) || place + lengthSize > cdr.position())
                return false;
            uint pad = (4 - length % 4) % 4;
            ulong padded = (ulong)length + pad;
            if (padded > (lengthSize == 2 ? 0xFFFFu : 0xFFFFFFFFu))
                return false;
            if (!cdr.put_zeros(pad))
                return false;
            byte[] b = cdr.buffer();
            for (int k = 0; k < lengthSize; ++k) {
                int shift = cdr.little_endian() ? 8 * k : 8 * (lengthSize - 1 - k);
                b[place + k] = (byte)(padded >> shift);
            }
            return true;
        }

        public static uint CDRSerializerGetBufferSpace(Serializer cdr) { return cdr.get_buffer_space(); }
        public static uint CDRDeserializerGetBufferLength(Deserializer cdr) { return cdr.get_buffer_length(); }

        public static bool CDRDeserializerAheadLength(Deserializer cdr, uint beginMark, uint length)
        {
            return CDRDeserializer.ahead_length(cdr, beginMark, length);
        }

        public static int parameter_header_deserialize(Deserializer cdr, int[] tmp)
        {
            return CDRDeserializer.parameter_header_deserialize(cdr, tmp);
        }
    }

    // The core's kind numbers.
    public enum TCTypeKind
    {
        TK_NULL, TK_SHORT, TK_INT, TK_USHORT, TK_UINT, TK_FLOAT, TK_DOUBLE, TK_BOOLEAN, TK_CHAR, TK_UCHAR,
        TK_STRUCT, TK_UNION, TK_ENUM, TK_STRING, TK_SEQUENCE, TK_ARRAY, TK_ALIAS, TK_LONGLONG, TK_ULONGLONG,
        TK_VALUETYPE = 22
    }

    public enum TypeCodeModifierKind { MODIFIER_NONE, MODIFIER_ABSTRACT, MODIFIER_CONCRETE, MODIFIER_TRUNCATABLE }

    public enum ExtensibilityKind { FINAL_EXTENSIBILITY, EXTENSIBLE_EXTENSIBILITY, MUTABLE_EXTENSIBILITY }

    // A DDS type code: kind, name, members, bounds, element and dimensions.
    public class TypeCode
    {
        public class Member
        {
            public int index;
            public long id;
            public string name;
            public TypeCode type;
            public bool key;
            public uint[] labels;
        }

        public TCTypeKind kind;
        public string name = "";
        public ExtensibilityKind extensibility = ExtensibilityKind.EXTENSIBLE_EXTENSIBILITY;
        public TypeCode baseType;
        public TypeCode discriminator;
        public TypeCode element;
        public uint bound;
        public uint[] dimensions = new uint[0];
        public int defaultIndex = -1;
        public readonly List<Member> members = new List<Member>();
        // Shared primitive and cached codes are kept; only built ones are deleted.
        internal bool owned = true;

        int add(Member m)
        {
            foreach (Member o in members)
                if (o.name == m.name)
                    return -1;
            members.Add(m);
            return 0;
        }

        public int addMemberToStruct(int index, long id, string memberName, TypeCode type, bool isKey, bool isPointer)
        {
            if (type == null || (kind != TCTypeKind.TK_STRUCT && kind != TCTypeKind.TK_VALUETYPE))
                return -1;
            return add(new Member { index = index, id = id, name = memberName, type = type, key = isKey });
        }

        public int addMemberToValueType(int index, long id, string memberName, TypeCode type, bool isKey, bool isPointer)
        {
            return addMemberToStruct(index, id, memberName, type, isKey, isPointer);
        }

        public int addMemberToUnion(int index, string memberName, int labelCount, ref uint[] labels, TypeCode type)
        {
            if (type == null || kind != TCTypeKind.TK_UNION || labels == null || labelCount > labels.Length)
                return -1;
            uint[] copy = new uint[labelCount];
            Array.Copy(labels, copy, labelCount);
            return add(new Member { index = index, id = index + 1, name = memberName, type = type, labels = copy });
        }

        public int addMemberToEnum(int index, string memberName, long value)
        {
            if (kind != TCTypeKind.TK_ENUM)
                return -1;
            return add(new Member { index = index, id = value, name = memberName });
        }

        // One line per member, nested codes inline: how the tests compare codes.
        public string describe()
        {
            StringBuilder sb = new StringBuilder();
            sb.Append(brief());
            foreach (Member m in members) {
                sb.Append("\n  ").Append(m.name);
                if (kind == TCTypeKind.TK_ENUM) {
                    sb.Append(" = ").Append(m.id);
                    continue;
                }
                if (kind != TCTypeKind.TK_UNION)
                    sb.Append(" @").Append(m.id);
                if (m.key)
                    sb.Append(" key");
                if (m.labels != null) {
                    sb.Append(" labels");
                    foreach (uint l in m.labels)
                        sb.Append(' ').Append((int)l);
                }
                sb.Append(": ").Append(m.type.brief());
            }
            return sb.ToString();
        }

        public string brief()
        {
            switch (kind) {
            case TCTypeKind.TK_STRING: return "string<" + bound + ">";
            case TCTypeKind.TK_SEQUENCE: return "sequence<" + element.brief() + ", " + bound + ">";
            case TCTypeKind.TK_ARRAY: return element.brief() + "[" + String.Join("][", Array.ConvertAll(dimensions, d => d.ToString())) + "]";
            case TCTypeKind.TK_STRUCT:
            case TCTypeKind.TK_VALUETYPE:
                return (kind == TCTypeKind.TK_STRUCT ? "struct " : "valuetype ") + name + " " + extensibility +
                       (baseType != null ? " : " + baseType.name : "");
            case TCTypeKind.TK_UNION: return "union " + name + " switch(" + discriminator.brief() + ") default " + defaultIndex;
            case TCTypeKind.TK_ENUM: return "enum " + name;
            default: return kind.ToString();
            }
        }
    }

    public class TypeCodeFactory
    {
        static readonly TypeCodeFactory instance = new TypeCodeFactory();
        readonly Dictionary<TCTypeKind, TypeCode> primitives = new Dictionary<TCTypeKind, TypeCode>();

        public static TypeCodeFactory getInstance() { return instance; }

        public TypeCode createStructTC(string name, ExtensibilityKind extensibility)
        {
            return new TypeCode { kind = TCTypeKind.TK_STRUCT, name = name, extensibility = extensibility };
        }

        public TypeCode createValueTypeTC(string name, TypeCodeModifierKind modifier, ExtensibilityKind extensibility,
                                          TypeCode baseType)
        {
            if (baseType == null)
                return null;
            return new TypeCode { kind = TCTypeKind.TK_VALUETYPE, name = name, extensibility = extensibility, baseType = baseType };
        }

        public TypeCode createUnionTC(string name, TypeCode discriminator, int defaultIndex)
        {
            if (discriminator == null)
                return null;
            return new TypeCode { kind = TCTypeKind.TK_UNION, name = name, discriminator = discriminator, defaultIndex = defaultIndex };
        }

        public TypeCode createEnumTC(string name, uint bitBound, ExtensibilityKind extensibility)
        {
            return new TypeCode { kind = TCTypeKind.TK_ENUM, name = name, bound = bitBound, extensibility = extensibility };
        }

        public TypeCode createStringTC(uint bound)
        {
            return new TypeCode { kind = TCTypeKind.TK_STRING, bound = bound };
        }

        public TypeCode createSequenceTC(uint bound, TypeCode element)
        {
            if (element == null)
                return null;
            return new TypeCode { kind = TCTypeKind.TK_SEQUENCE, bound = bound, element = element };
        }

        public TypeCode createArrayTC(int dimensionCount, uint[] dimensions, TypeCode element)
        {
            if (element == null || dimensions == null || dimensionCount > dimensions.Length)
                return null;
            uint[] d = new uint[dimensionCount];
            Array.Copy(dimensions, d, dimensionCount);
            return new TypeCode { kind = TCTypeKind.TK_ARRAY, dimensions = d, element = element };
        }

        public TypeCode getPrimitiveTC(TCTypeKind kind)
        {
            lock (primitives) {
                TypeCode tc;
                if (!primitives.TryGetValue(kind, out tc)) {
                    tc = new TypeCode { kind = kind, owned = false };
                    primitives[kind] = tc;
                }
                return tc;
            }
        }

        // Managed codes need no freeing; a deleted code loses its members so
        // a stale reference cannot pass for a whole description.
        public void deleteTC(TypeCode tc)
        {
            if (tc != null && tc.owned)
                tc.members.Clear();
        }
    }
}
