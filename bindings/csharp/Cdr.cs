// CDR streams of the QNDDS C# binding over a managed buffer, with the rules
// of the core's streams: every value aligned to its size from the stream's
// alignment origin, which a parameter header moves to the start of its body;
// output in the stream's byte order, input in either; nothing read is trusted
// before the bytes that back it have been counted.
using System;
using System.Security.Cryptography;
using System.Text;

namespace QNDDS_CSharp
{
    public class Serializer
    {
        byte[] buf;
        int start;
        int pos;
        int end;
        bool little;
        // Alignment origin: bytes counted since the stream or a parameter body began.
        internal uint index;

        public Serializer(int capacity, bool littleEndian) : this(new byte[capacity], 0, capacity, littleEndian, 0) {}

        public Serializer(byte[] buffer, bool littleEndian) : this(buffer, 0, buffer.Length, littleEndian, 0) {}

        // `alignment` is where the first byte stands relative to the origin.
        public Serializer(byte[] buffer, int offset, int length, bool littleEndian, uint alignment)
        {
            if (buffer == null || offset < 0 || length < 0 || offset > buffer.Length - length)
                throw new ArgumentException("serializer buffer out of range");
            buf = buffer;
            start = offset;
            pos = offset;
            end = offset + length;
            little = littleEndian;
            index = alignment;
        }

        public bool little_endian() { return little; }
        public int written() { return pos - start; }
        public uint get_buffer_space() { return (uint)(end - pos); }

        public byte[] ToArray()
        {
            byte[] copy = new byte[pos - start];
            Array.Copy(buf, start, copy, 0, copy.Length);
            return copy;
        }

        // Starts again at the beginning, same origin as a fresh stream.
        public void reset(uint alignment)
        {
            pos = start;
            index = alignment;
        }

        internal int position() { return pos; }
        internal byte[] buffer() { return buf; }

        static uint Pad(uint index, uint size) { return (0u - index) & (size - 1); }

        internal bool put(ulong bits, int size)
        {
            uint pad = Pad(index, (uint)size);
            if ((long)end - pos < pad + size)
                return false;
            for (uint k = 0; k < pad; ++k)
                buf[pos++] = 0;
            for (int k = 0; k < size; ++k) {
                int shift = little ? 8 * k : 8 * (size - 1 - k);
                buf[pos++] = (byte)(bits >> shift);
            }
            index += pad + (uint)size;
            return true;
        }

        internal bool put_bytes(byte[] src, int offset, int count)
        {
            if (end - pos < count)
                return false;
            Array.Copy(src, offset, buf, pos, count);
            pos += count;
            index += (uint)count;
            return true;
        }

        internal bool put_zeros(uint count)
        {
            if (end - pos < count)
                return false;
            for (uint k = 0; k < count; ++k)
                buf[pos++] = 0;
            index += count;
            return true;
        }

        public bool put_byte_value(byte v) { return put(v, 1); }
        public bool put_sbyte_value(sbyte v) { return put((byte)v, 1); }
        public bool put_bool_value(bool v) { return put(v ? 1u : 0u, 1); }
        public bool put_short_value(short v) { return put((ushort)v, 2); }
        public bool put_ushort_value(ushort v) { return put(v, 2); }
        public bool put_int_value(int v) { return put((uint)v, 4); }
        public bool put_uint_value(uint v) { return put(v, 4); }
        public bool put_long_value(long v) { return put((ulong)v, 8); }
        public bool put_ulong_value(ulong v) { return put(v, 8); }
        public bool put_float_value(float v) { return put((uint)BitConverter.ToInt32(BitConverter.GetBytes(v), 0), 4); }
        public bool put_double_value(double v) { return put((ulong)BitConverter.DoubleToInt64Bits(v), 8); }

        // Runs of values: the count must not pass the array's end.
        static bool Fits<T>(T[] a, uint count) { return count == 0 || (a != null && count <= a.Length); }

        public bool put_byte_array(byte[] a, uint count) { return Fits(a, count) && put_bytes(a, 0, (int)count); }
        public bool put_sbyte_array(sbyte[] a, uint count)
        {
            if (!Fits(a, count)) return false;
            for (uint i = 0; i < count; ++i) if (!put_sbyte_value(a[i])) return false;
            return true;
        }
        public bool put_bool_array(bool[] a, uint count)
        {
            if (!Fits(a, count)) return false;
            for (uint i = 0; i < count; ++i) if (!put_bool_value(a[i])) return false;
            return true;
        }
        public bool put_short_array(short[] a, uint count)
        {
            if (!Fits(a, count)) return false;
            for (uint i = 0; i < count; ++i) if (!put_short_value(a[i])) return false;
            return true;
        }
        public bool put_ushort_array(ushort[] a, uint count)
        {
            if (!Fits(a, count)) return false;
            for (uint i = 0; i < count; ++i) if (!put_ushort_value(a[i])) return false;
            return true;
        }
        public bool put_int_array(int[] a, uint count)
        {
            if (!Fits(a, count)) return false;
            for (uint i = 0; i < count; ++i) if (!put_int_value(a[i])) return false;
            return true;
        }
        public bool put_uint_array(uint[] a, uint count)
        {
            if (!Fits(a, count)) return false;
            for (uint i = 0; i < count; ++i) if (!put_uint_value(a[i])) return false;
            return true;
        }
        public bool put_long_array(long[] a, uint count)
        {
            if (!Fits(a, count)) return false;
            for (uint i = 0; i < count; ++i) if (!put_long_value(a[i])) return false;
            return true;
        }
        public bool put_ulong_array(ulong[] a, uint count)
        {
            if (!Fits(a, count)) return false;
            for (uint i = 0; i < count; ++i) if (!put_ulong_value(a[i])) return false;
            return true;
        }
        public bool put_float_array(float[] a, uint count)
        {
            if (!Fits(a, count)) return false;
            for (uint i = 0; i < count; ++i) if (!put_float_value(a[i])) return false;
            return true;
        }
        public bool put_double_array(double[] a, uint count)
        {
            if (!Fits(a, count)) return false;
            for (uint i = 0; i < count; ++i) if (!put_double_value(a[i])) return false;
            return true;
        }

        // The stated length counts the terminating zero; a null text is
        // length 0 with no bytes. A length that does not match the text is refused.
        public bool put_string(String s, uint length)
        {
            if (s == null)
                return length == 0 && put_uint_value(0);
            int n = Encoding.UTF8.GetByteCount(s);
            if (length != (uint)n + 1 || !put_uint_value(length) || end - pos < n + 1)
                return false;
            Encoding.UTF8.GetBytes(s, 0, s.Length, buf, pos);
            pos += n;
            index += (uint)n;
            return put_zeros(1);
        }

        // Bytes of a string in the stream: 0 for null, else its UTF-8 bytes and the zero.
        public static uint string_length(String s) { return s == null ? 0 : (uint)Encoding.UTF8.GetByteCount(s) + 1; }

        public static uint get_untype_size(uint size, uint offset) { return size + Pad(offset, size); }

        public static uint get_untype_array_size(uint size, uint count, uint offset)
        {
            return count == 0 ? 0 : Pad(offset, size) + size * count;
        }

        public static uint get_string_size(uint length, uint offset) { return Pad(offset, 4) + 4 + length; }

        // The key hash is the MD5 digest of the key bytes written so far, as the core makes it.
        public int get_key_hash(InstanceHandle_t result, bool md5)
        {
            if (result == null)
                return -1;
            using (MD5 digest = MD5.Create()) {
                byte[] h = digest.ComputeHash(buf, start, pos - start);
                Array.Copy(h, result.value, 16);
            }
            result.valid = true;
            return 0;
        }
    }

    public class Deserializer
    {
        byte[] buf;
        int pos;
        int end;
        bool little;
        internal uint index;
        int[] saved = new int[4];
        int depth = 0;

        // Bytes that are not UTF-8 refuse the text instead of changing it.
        static readonly UTF8Encoding Strict = new UTF8Encoding(false, true);

        public Deserializer(byte[] buffer, bool littleEndian) : this(buffer, 0, buffer == null ? 0 : buffer.Length, littleEndian) {}

        public Deserializer(byte[] buffer, int offset, int length, bool littleEndian)
        {
            if (buffer == null || offset < 0 || length < 0 || offset > buffer.Length - length)
                throw new ArgumentException("deserializer buffer out of range");
            buf = buffer;
            pos = offset;
            end = offset + length;
            little = littleEndian;
            index = 0;
        }

        // Reads `length` bytes of `buffer` from `offset` next, as a fresh stream.
        public void reset(byte[] buffer, int offset, int length)
        {
            if (buffer == null || offset < 0 || length < 0 || offset > buffer.Length - length)
                throw new ArgumentException("deserializer buffer out of range");
            buf = buffer;
            pos = offset;
            end = offset + length;
            index = 0;
            depth = 0;
        }

        public bool little_endian() { return little; }
        public uint get_buffer_length() { return (uint)(end - pos); }

        static uint Pad(uint index, uint size) { return (0u - index) & (size - 1); }

        internal bool take(int size, out ulong bits)
        {
            bits = 0;
            uint pad = Pad(index, (uint)size);
            if ((long)end - pos < pad + size)
                return false;
            pos += (int)pad;
            for (int k = 0; k < size; ++k) {
                int shift = little ? 8 * k : 8 * (size - 1 - k);
                bits |= (ulong)buf[pos++] << shift;
            }
            index += pad + (uint)size;
            return true;
        }

        internal bool skip(uint count)
        {
            if (count > end - pos)
                return false;
            pos += (int)count;
            index += count;
            return true;
        }

        int[] header = new int[4];

        // Room for a parameter header, read into locals right away, so one
        // array serves every list of the stream.
        public int[] header_scratch() { return header; }

        internal void save()
        {
            if (depth == saved.Length)
                Array.Resize(ref saved, saved.Length * 2);
            saved[depth++] = pos;
        }

        // Back where the last save stood; the origin restarts there, as in the core.
        internal void restore()
        {
            if (depth == 0)
                return;
            pos = saved[--depth];
            index = 0;
        }

        public bool get_byte_value(ref byte v) { ulong b; if (!take(1, out b)) return false; v = (byte)b; return true; }
        public bool get_sbyte_value(ref sbyte v) { ulong b; if (!take(1, out b)) return false; v = (sbyte)(byte)b; return true; }
        public bool get_bool_value(ref bool v) { ulong b; if (!take(1, out b)) return false; v = b != 0; return true; }
        public bool get_short_value(ref short v) { ulong b; if (!take(2, out b)) return false; v = (short)(ushort)b; return true; }
        public bool get_ushort_value(ref ushort v) { ulong b; if (!take(2, out b)) return false; v = (ushort)b; return true; }
        public bool get_int_value(ref int v) { ulong b; if (!take(4, out b)) return false; v = (int)(uint)b; return true; }
        public bool get_uint_value(ref uint v) { ulong b; if (!take(4, out b)) return false; v = (uint)b; return true; }
        public bool get_long_value(ref long v) { ulong b; if (!take(8, out b)) return false; v = (long)b; return true; }
        public bool get_ulong_value(ref ulong v) { ulong b; if (!take(8, out b)) return false; v = b; return true; }
        public bool get_float_value(ref float v)
        {
            ulong b;
            if (!take(4, out b)) return false;
            v = BitConverter.ToSingle(BitConverter.GetBytes((uint)b), 0);
            return true;
        }
        public bool get_double_value(ref double v)
        {
            ulong b;
            if (!take(8, out b)) return false;
            v = BitConverter.Int64BitsToDouble((long)b);
            return true;
        }

        // Runs are read into arrays that already have their room.
        static bool Fits<T>(T[] a, uint count) { return count == 0 || (a != null && count <= a.Length); }

        public bool get_byte_array(byte[] a, uint count)
        {
            if (!Fits(a, count) || count > end - pos) return false;
            Array.Copy(buf, pos, a, 0, (int)count);
            pos += (int)count;
            index += count;
            return true;
        }
        public bool get_sbyte_array(sbyte[] a, uint count)
        {
            if (!Fits(a, count)) return false;
            for (uint i = 0; i < count; ++i) if (!get_sbyte_value(ref a[i])) return false;
            return true;
        }
        public bool get_bool_array(bool[] a, uint count)
        {
            if (!Fits(a, count)) return false;
            for (uint i = 0; i < count; ++i) if (!get_bool_value(ref a[i])) return false;
            return true;
        }
        public bool get_short_array(short[] a, uint count)
        {
            if (!Fits(a, count)) return false;
            for (uint i = 0; i < count; ++i) if (!get_short_value(ref a[i])) return false;
            return true;
        }
        public bool get_ushort_array(ushort[] a, uint count)
        {
            if (!Fits(a, count)) return false;
            for (uint i = 0; i < count; ++i) if (!get_ushort_value(ref a[i])) return false;
            return true;
        }
        public bool get_int_array(int[] a, uint count)
        {
            if (!Fits(a, count)) return false;
            for (uint i = 0; i < count; ++i) if (!get_int_value(ref a[i])) return false;
            return true;
        }
        public bool get_uint_array(uint[] a, uint count)
        {
            if (!Fits(a, count)) return false;
            for (uint i = 0; i < count; ++i) if (!get_uint_value(ref a[i])) return false;
            return true;
        }
        public bool get_long_array(long[] a, uint count)
        {
            if (!Fits(a, count)) return false;
            for (uint i = 0; i < count; ++i) if (!get_long_value(ref a[i])) return false;
            return true;
        }
        public bool get_ulong_array(ulong[] a, uint count)
        {
            if (!Fits(a, count)) return false;
            for (uint i = 0; i < count; ++i) if (!get_ulong_value(ref a[i])) return false;
            return true;
        }
        public bool get_float_array(float[] a, uint count)
        {
            if (!Fits(a, count)) return false;
            for (uint i = 0; i < count; ++i) if (!get_float_value(ref a[i])) return false;
            return true;
        }
        public bool get_double_array(double[] a, uint count)
        {
            if (!Fits(a, count)) return false;
            for (uint i = 0; i < count; ++i) if (!get_double_value(ref a[i])) return false;
            return true;
        }

        // Length 0 is a null text. A length beyond the bytes left or the
        // bound (bound + 1 with the zero; 0 for none), or a text without its
        // terminating zero, is refused before anything is made of it.
        public bool get_string(ref String s, uint bound)
        {
            uint n = 0;
            if (!get_uint_value(ref n))
                return false;
            if (n == 0) {
                s = null;
                return true;
            }
            if (n > end - pos || (bound > 0 && n > bound + 1) || buf[pos + (int)n - 1] != 0)
                return false;
            try {
                s = Strict.GetString(buf, pos, (int)n - 1);
            } catch (ArgumentException) {
                return false;
            }
            pos += (int)n;
            index += n;
            return true;
        }

        public bool get_string(ref String s) { return get_string(ref s, 0); }

        // A sequence length: refused above the bound (0 for none) or when
        // more elements are announced than bytes are left, so no room is
        // made for a hostile length.
        public bool get_sequence_length(ref uint n, uint bound)
        {
            if (!get_uint_value(ref n))
                return false;
            return (bound == 0 || n <= bound) && n <= end - pos;
        }
    }

    // The stream-state, skip and parameter-header operations over a deserializer.
    public static class CDRDeserializer
    {
        public const int PID_LIST_END = 0x3F02;
        public const int PID_EXTENDED = 0x3F01;

        public static void push_state(Deserializer cdr) { cdr.save(); }
        public static void pop_state(Deserializer cdr) { cdr.restore(); }
        public static uint get_buffer_length(Deserializer cdr) { return cdr.get_buffer_length(); }

        // Moves to `length` bytes after the point where `beginMark` bytes were
        // left; false when the body read past it or the bytes are not there.
        public static bool ahead_length(Deserializer cdr, uint beginMark, uint length)
        {
            uint consumed = beginMark - cdr.get_buffer_length();
            if (consumed > length)
                return false;
            return cdr.skip(length - consumed);
        }

        // tmp receives member id, length, extended flag, must-understand flag.
        public static int parameter_header_deserialize(Deserializer cdr, int[] tmp)
        {
            if (cdr == null || tmp == null || tmp.Length < 4)
                return -1;
            ushort pid = 0;
            if (!cdr.get_ushort_value(ref pid))
                return -1;
            cdr.index = 2;
            tmp[2] = 0;
            tmp[3] = (pid & 0x4000) != 0 ? 1 : 0;
            tmp[0] = pid & 0x3FFF;
            if (tmp[0] != PID_EXTENDED) {
                ushort shortLen = 0;
                if (!cdr.get_ushort_value(ref shortLen))
                    return -2;
                tmp[1] = shortLen;
                cdr.index = 0;
                return 0;
            }
            ushort headerLen = 0;
            uint extId = 0, extLen = 0;
            if (!cdr.get_ushort_value(ref headerLen) || !cdr.get_uint_value(ref extId))
                return -2;
            if (!cdr.get_uint_value(ref extLen))
                return -3;
            tmp[2] = 1;
            tmp[3] = (extId & 0x40000000u) != 0 ? 1 : 0;
            tmp[0] = (int)(extId & 0x3FFFFFFFu);
            // Lengths past int range cannot be skipped in a managed buffer anyway.
            tmp[1] = extLen > int.MaxValue ? int.MaxValue : (int)extLen;
            cdr.index = 0;
            return 0;
        }
    }
}
