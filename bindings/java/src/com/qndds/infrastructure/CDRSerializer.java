package com.qndds.infrastructure;

import java.nio.charset.StandardCharsets;
import java.security.MessageDigest;
import java.security.NoSuchAlgorithmException;

/**
 * CDR writing on a stream handle, by the core's rules: every value aligned to
 * its size counted from the alignment origin, strings with a 4-byte length that
 * counts the terminating zero (0 and no bytes for null), parameter headers
 * short or extended, after which alignment counts from the payload's start.
 */
public final class CDRSerializer {
    private static final int PID_EXTENDED_MUST_UNDERSTAND = 0x7F01;

    private CDRSerializer() {
    }

    /** A stream over a buffer of its own that grows as it is filled. */
    public static long create(int initialCapacity, boolean littleEndian) {
        return CDRStream.register(new CDRStream(new byte[Math.max(16, initialCapacity)], 0,
                Math.max(16, initialCapacity), littleEndian, true));
    }

    /** A stream that writes into buf[offset, offset + length) and never beyond. */
    public static long create_over(byte[] buf, int offset, int length, boolean littleEndian) {
        if (buf == null || offset < 0 || length < 0 || offset > buf.length - length) {
            return 0;
        }
        return CDRStream.register(new CDRStream(buf, offset, offset + length, littleEndian, false));
    }

    public static void destroy(long cdr) {
        CDRStream.release(cdr);
    }

    /** Empties the stream for the next sample. */
    public static void reset(long cdr) {
        CDRStream s = CDRStream.of(cdr);
        if (s != null) {
            s.pos = s.start;
            s.origin = s.start;
        }
    }

    /** Bytes written so far. */
    public static int get_length(long cdr) {
        CDRStream s = CDRStream.of(cdr);
        return s == null ? 0 : s.pos - s.start;
    }

    /** A copy of the bytes written. */
    public static byte[] to_bytes(long cdr) {
        CDRStream s = CDRStream.of(cdr);
        return s == null ? new byte[0] : java.util.Arrays.copyOfRange(s.buf, s.start, s.pos);
    }

    /** The stream's own buffer, its bytes from 0 to get_length (a stream made by create), without a copy. */
    public static byte[] buffer(long cdr) {
        CDRStream s = CDRStream.of(cdr);
        return s == null ? null : s.buf;
    }

    /** Free space: what a bounded stream can still take; a growing one reports what is reserved. */
    public static int get_buffer_space(long cdr) {
        CDRStream s = CDRStream.of(cdr);
        return s == null ? 0 : s.limit - s.pos;
    }

    private static boolean put(long cdr, long v, int size) {
        CDRStream s = CDRStream.of(cdr);
        return s != null && s.put(v, size);
    }

    public static boolean put_byte(long cdr, byte v) {
        return put(cdr, v, 1);
    }

    public static boolean put_boolean(long cdr, boolean v) {
        return put(cdr, v ? 1 : 0, 1);
    }

    public static boolean put_short(long cdr, short v) {
        return put(cdr, v, 2);
    }

    public static boolean put_int(long cdr, int v) {
        return put(cdr, v, 4);
    }

    public static boolean put_long(long cdr, long v) {
        return put(cdr, v, 8);
    }

    public static boolean put_float(long cdr, float v) {
        return put(cdr, Float.floatToRawIntBits(v), 4);
    }

    public static boolean put_double(long cdr, double v) {
        return put(cdr, Double.doubleToRawLongBits(v), 8);
    }

    /** Writes v in `size` bytes: narrow enums and union discriminators take their declared width. */
    public static boolean put_sized(long cdr, long v, int size) {
        return (size == 1 || size == 2 || size == 4 || size == 8) && put(cdr, v, size);
    }

    private static boolean checkArray(int length, int count) {
        return count >= 0 && count <= length;
    }

    /** Writes the first count values of a, the first aligned to its size and the rest packed. */
    private static boolean putArray(long cdr, Object a, int length, int count) {
        CDRStream s = CDRStream.of(cdr);
        return s != null && a != null && checkArray(length, count) && (count == 0 || s.putArray(a, count));
    }

    public static boolean put_byte_array(long cdr, byte[] a, int count) {
        return putArray(cdr, a, a == null ? 0 : a.length, count);
    }

    public static boolean put_boolean_array(long cdr, boolean[] a, int count) {
        return putArray(cdr, a, a == null ? 0 : a.length, count);
    }

    public static boolean put_short_array(long cdr, short[] a, int count) {
        return putArray(cdr, a, a == null ? 0 : a.length, count);
    }

    public static boolean put_int_array(long cdr, int[] a, int count) {
        return putArray(cdr, a, a == null ? 0 : a.length, count);
    }

    public static boolean put_long_array(long cdr, long[] a, int count) {
        return putArray(cdr, a, a == null ? 0 : a.length, count);
    }

    public static boolean put_float_array(long cdr, float[] a, int count) {
        return putArray(cdr, a, a == null ? 0 : a.length, count);
    }

    public static boolean put_double_array(long cdr, double[] a, int count) {
        return putArray(cdr, a, a == null ? 0 : a.length, count);
    }

    /**
     * Writes the elements of a sequence of primitives in one pass: kind
     * 'b' byte, 'z' boolean, 's' short, 'i' int, 'l' long, 'f' float, 'd' double.
     * A built-in sequence hands over its primitive array; any other is unboxed.
     */
    public static boolean put_elements(long cdr, QNSequence<?> seq, char kind) {
        CDRStream s = CDRStream.of(cdr);
        if (s == null || seq == null) {
            return false;
        }
        int n = seq.length();
        if (n == 0) {
            return true;
        }
        int size = elementSize(kind);
        if (size == 0) {
            return false;
        }
        Object values = seq.primitives();
        if (values != null) {
            return CDRStream.holds(values, kind) && s.putArray(values, n);
        }
        Object[] e = seq.get_contiguous_buffer();
        for (int i = 0; i < n; ++i) {
            long v;
            switch (kind) {
            case 'z': v = ((Boolean) e[i]) ? 1 : 0; break;
            case 'f': v = Float.floatToRawIntBits((Float) e[i]); break;
            case 'd': v = Double.doubleToRawLongBits((Double) e[i]); break;
            default: v = ((Number) e[i]).longValue(); break;
            }
            if (!s.put(v, size)) {
                return false;
            }
        }
        return true;
    }

    static int elementSize(char kind) {
        switch (kind) {
        case 'b':
        case 'z': return 1;
        case 's': return 2;
        case 'i':
        case 'f': return 4;
        case 'l':
        case 'd': return 8;
        default: return 0;
        }
    }

    /** The bytes a string travels as (UTF-8, without the terminator); empty for null. */
    public static byte[] string_bytes(String text) {
        return text == null ? new byte[0] : text.getBytes(StandardCharsets.UTF_8);
    }

    /**
     * Writes a string: its byte length plus the terminator, the bytes and a zero;
     * null as length 0 and nothing else. A bound above 0 refuses longer texts.
     */
    public static boolean put_string(long cdr, String text, int bound) {
        CDRStream s = CDRStream.of(cdr);
        if (s == null) {
            return false;
        }
        if (text == null) {
            return s.put(0, 4);
        }
        // Encoded straight into the stream: no byte array per string.
        int n = utf8Length(text);
        if (bound > 0 && n > bound) {
            return false;
        }
        if (!s.put(n + 1, 4) || !s.room(n + 1)) {
            return false;
        }
        byte[] b = s.buf;
        int p = s.pos;
        for (int i = 0; i < text.length(); ++i) {
            char c = text.charAt(i);
            if (c < 0x80) {
                b[p++] = (byte) c;
            } else if (c < 0x800) {
                b[p++] = (byte) (0xC0 | (c >> 6));
                b[p++] = (byte) (0x80 | (c & 0x3F));
            } else if (Character.isHighSurrogate(c) && i + 1 < text.length()
                    && Character.isLowSurrogate(text.charAt(i + 1))) {
                int cp = Character.toCodePoint(c, text.charAt(++i));
                b[p++] = (byte) (0xF0 | (cp >> 18));
                b[p++] = (byte) (0x80 | ((cp >> 12) & 0x3F));
                b[p++] = (byte) (0x80 | ((cp >> 6) & 0x3F));
                b[p++] = (byte) (0x80 | (cp & 0x3F));
            } else if (Character.isSurrogate(c)) {
                b[p++] = (byte) '?';
            } else {
                b[p++] = (byte) (0xE0 | (c >> 12));
                b[p++] = (byte) (0x80 | ((c >> 6) & 0x3F));
                b[p++] = (byte) (0x80 | (c & 0x3F));
            }
        }
        b[p++] = 0;
        s.pos = p;
        return true;
    }

    /** Bytes a primitive of `size` takes at offset, padding included. */
    public static int get_untype_size(int size, int offset) {
        return size + ((-offset) & (size - 1));
    }

    /** Bytes of count primitives: nothing for none, else the first aligned and the rest packed. */
    public static int get_untype_array_size(int size, int count, int offset) {
        return count == 0 ? 0 : ((-offset) & (size - 1)) + size * count;
    }

    /** Bytes of a string of byteLength bytes (terminator not counted) at offset. */
    public static int get_string_size(int byteLength, int offset) {
        return ((-offset) & 3) + 4 + byteLength + 1;
    }

    /** Bytes of a string at offset: a null string is its length field alone. */
    public static int get_string_size(String text, int offset) {
        if (text == null) {
            return ((-offset) & 3) + 4;
        }
        return get_string_size(utf8Length(text), offset);
    }

    private static int utf8Length(String text) {
        int n = 0;
        for (int i = 0; i < text.length(); ++i) {
            char c = text.charAt(i);
            if (c < 0x80) {
                ++n;
            } else if (c < 0x800) {
                n += 2;
            } else if (Character.isHighSurrogate(c) && i + 1 < text.length()
                    && Character.isLowSurrogate(text.charAt(i + 1))) {
                n += 4;
                ++i;
            } else if (Character.isSurrogate(c)) {
                ++n; // a lone surrogate travels as '?'
            } else {
                n += 3;
            }
        }
        return n;
    }

    /**
     * Writes a parameter header and reserves its length field: the short form
     * with the id's low 16 bits and a 2-byte length, the extended form as
     * 0x7F01, 8, the 4-byte id and a 4-byte length. Returns the length field's
     * place plus 1, or 0 when the header does not fit. The must-understand flag
     * is never set, as the core writes none.
     */
    public static long parameter_header_serialize(long cdr, boolean useExtended, boolean mustUnderstand, int memberId) {
        CDRStream s = CDRStream.of(cdr);
        if (s == null) {
            return 0;
        }
        int place;
        if (useExtended) {
            if (!s.put(PID_EXTENDED_MUST_UNDERSTAND, 2)) {
                return 0;
            }
            s.origin = s.pos - 2;
            if (!s.put(8, 2) || !s.put(memberId, 4)) {
                return 0;
            }
            place = s.pos;
            if (!s.put(0, 4)) {
                return 0;
            }
        } else {
            if (!s.put(memberId & 0xFFFF, 2)) {
                return 0;
            }
            place = s.pos;
            if (!s.put(0, 2)) {
                return 0;
            }
        }
        s.origin = s.pos;
        return (long) place + 1;
    }

    /**
     * Pads the payload to 4 bytes and stores its padded length in the field
     * reserved at place; a length the field cannot hold fails the stream.
     */
    public static boolean parameter_len_serialize(long cdr, long place, int length, short lengthSize) {
        CDRStream s = CDRStream.of(cdr);
        if (s == null || place <= 0 || (lengthSize != 2 && lengthSize != 4) || length < 0) {
            return false;
        }
        int at = (int) (place - 1);
        if (at < s.start || at + lengthSize > s.pos) {
            return false;
        }
        int pad = (4 - length % 4) % 4;
        long padded = (long) length + pad;
        if (padded > (lengthSize == 2 ? 0xFFFFL : 0xFFFFFFFFL)) {
            s.limit = s.pos;
            return false;
        }
        if (!s.room(pad)) {
            return false;
        }
        for (int k = 0; k < pad; ++k) {
            s.buf[s.pos++] = 0;
        }
        s.store(at, padded, lengthSize);
        return true;
    }

    /**
     * The key hash of the bytes written: the MD5 digest of the whole stream, as
     * the core computes it whatever the size, in 32 lower-case hex digits; null
     * when it cannot be computed.
     */
    public static String get_key_hash(long cdr, boolean needMd5) {
        CDRStream s = CDRStream.of(cdr);
        if (s == null) {
            return null;
        }
        try {
            MessageDigest md = MessageDigest.getInstance("MD5");
            md.update(s.buf, s.start, s.pos - s.start);
            byte[] d = md.digest();
            StringBuilder b = new StringBuilder(32);
            for (byte x : d) {
                b.append(Character.forDigit((x >> 4) & 0xF, 16)).append(Character.forDigit(x & 0xF, 16));
            }
            return b.toString();
        } catch (NoSuchAlgorithmException e) {
            return null;
        }
    }
}
