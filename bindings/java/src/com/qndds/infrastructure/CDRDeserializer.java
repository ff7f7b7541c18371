package com.qndds.infrastructure;

import java.nio.ByteBuffer;
import java.nio.charset.CharacterCodingException;
import java.nio.charset.CharsetDecoder;
import java.nio.charset.CodingErrorAction;
import java.nio.charset.StandardCharsets;

/**
 * CDR reading on a stream handle, in either byte order, by the core's rules.
 * A read past the bytes there fails the stream for good: later reads give 0
 * and `failed` tells, so generated code tests once per member. Every length is
 * checked against its bound and the bytes left before anything is made for it.
 */
public final class CDRDeserializer {
    public static final int PID_LIST_END = 0x3F02;
    private static final int PID_EXTENDED = 0x3F01;

    private CDRDeserializer() {
    }

    /** A stream over data[offset, offset + length); 0 when the range is not inside data. */
    public static long create(byte[] data, int offset, int length, boolean littleEndian) {
        if (data == null || offset < 0 || length < 0 || offset > data.length - length) {
            return 0;
        }
        return CDRStream.register(new CDRStream(data, offset, offset + length, littleEndian, false));
    }

    public static void destroy(long cdr) {
        CDRStream.release(cdr);
    }

    /** Points the stream at new bytes, clearing its failure. */
    public static boolean reset(long cdr, byte[] data, int offset, int length, boolean littleEndian) {
        CDRStream s = CDRStream.of(cdr);
        if (s == null || data == null || offset < 0 || length < 0 || offset > data.length - length) {
            return false;
        }
        s.buf = data;
        s.start = offset;
        s.pos = offset;
        s.origin = offset;
        s.limit = offset + length;
        s.little = littleEndian;
        s.failed = false;
        return true;
    }

    /** True once a read has failed (or for a handle that is no stream). */
    public static boolean failed(long cdr) {
        CDRStream s = CDRStream.of(cdr);
        return s == null || s.failed;
    }

    /** Unread bytes. */
    public static int get_buffer_length(long cdr) {
        CDRStream s = CDRStream.of(cdr);
        return s == null ? 0 : s.remaining();
    }

    private static long get(long cdr, int size) {
        CDRStream s = CDRStream.of(cdr);
        return s == null ? 0 : s.get(size);
    }

    public static byte get_byte(long cdr) {
        return (byte) get(cdr, 1);
    }

    public static boolean get_boolean(long cdr) {
        return get(cdr, 1) != 0;
    }

    public static short get_short(long cdr) {
        return (short) get(cdr, 2);
    }

    public static int get_int(long cdr) {
        return (int) get(cdr, 4);
    }

    public static long get_long(long cdr) {
        return get(cdr, 8);
    }

    public static float get_float(long cdr) {
        return Float.intBitsToFloat((int) get(cdr, 4));
    }

    public static double get_double(long cdr) {
        return Double.longBitsToDouble(get(cdr, 8));
    }

    /** A signed value of `size` bytes: narrow enums and union discriminators. */
    public static long get_sized(long cdr, int size) {
        CDRStream s = CDRStream.of(cdr);
        if (s == null || (size != 1 && size != 2 && size != 4 && size != 8)) {
            if (s != null) {
                s.failed = true;
            }
            return 0;
        }
        long v = s.get(size);
        return size == 8 ? v : (v << (64 - 8 * size)) >> (64 - 8 * size);
    }

    /** Fills count bytes of a; false (and a failed stream) when they are not there. */
    public static boolean get_byte_array(long cdr, byte[] a, int count) {
        CDRStream s = CDRStream.of(cdr);
        if (s == null || a == null || count < 0 || count > a.length) {
            if (s != null) {
                s.failed = true;
            }
            return false;
        }
        return s.getArray(a, count);
    }

    /**
     * Reads count primitives into a sequence already holding count slots, in
     * one pass; kinds as CDRSerializer.put_elements takes them. A built-in
     * sequence is filled in its primitive array; any other gets boxed values.
     */
    public static boolean get_elements(long cdr, QNSequence<?> seq, int count, char kind) {
        CDRStream s = CDRStream.of(cdr);
        int size = CDRSerializer.elementSize(kind);
        if (s == null || seq == null || size == 0 || count < 0 || count > seq.length() || s.failed) {
            if (s != null) {
                s.failed = true;
            }
            return false;
        }
        if (count == 0) {
            return true;
        }
        Object values = seq.primitives();
        if (values != null) {
            if (CDRStream.holds(values, kind)) {
                return s.getArray(values, count);
            }
            s.failed = true;
            return false;
        }
        // Alignment of the first element, then the rest packed.
        long need = (long) s.pad(size) + (long) count * size;
        if (need > s.remaining()) {
            s.failed = true;
            return false;
        }
        Object[] e = seq.get_contiguous_buffer();
        for (int i = 0; i < count; ++i) {
            long v = s.get(size);
            switch (kind) {
            case 'b': e[i] = Byte.valueOf((byte) v); break;
            case 'z': e[i] = Boolean.valueOf(v != 0); break;
            case 's': e[i] = Short.valueOf((short) v); break;
            case 'i': e[i] = Integer.valueOf((int) v); break;
            case 'l': e[i] = Long.valueOf(v); break;
            case 'f': e[i] = Float.valueOf(Float.intBitsToFloat((int) v)); break;
            default: e[i] = Double.valueOf(Double.longBitsToDouble(v)); break;
            }
        }
        return true;
    }

    /**
     * A sequence or array length: -1, failing the stream, when it cannot be
     * read, exceeds a bound above 0, or promises more elements of at least
     * minElementSize bytes than the bytes left.
     */
    public static int get_length(long cdr, long bound, int minElementSize) {
        CDRStream s = CDRStream.of(cdr);
        if (s == null) {
            return -1;
        }
        long n = s.get(4) & 0xFFFFFFFFL;
        if (s.failed || (bound > 0 && n > bound) || n * Math.max(1, minElementSize) > s.remaining()) {
            s.failed = true;
            return -1;
        }
        return (int) n;
    }

    /**
     * A string: a length of 0 gives null (a C peer's null string), else the length (terminator included)
     * must fit bound + 1 when bound is above 0 and the bytes left, and the last
     * byte must be zero, and the bytes before it UTF-8. Null and a failed stream otherwise.
     */
    public static String get_string(long cdr, long bound) {
        CDRStream s = CDRStream.of(cdr);
        if (s == null) {
            return null;
        }
        long n = s.get(4) & 0xFFFFFFFFL;
        if (s.failed) {
            return null;
        }
        if (n == 0) {
            return null;
        }
        if ((bound > 0 && n > bound + 1) || n > s.remaining() || s.buf[s.pos + (int) n - 1] != 0) {
            s.failed = true;
            return null;
        }
        String text = decode(s.buf, s.pos, (int) n - 1);
        if (text == null) {
            s.failed = true;
            return null;
        }
        s.pos += (int) n;
        return text;
    }

    private static final ThreadLocal<CharsetDecoder> UTF8 = ThreadLocal.withInitial(() -> StandardCharsets.UTF_8
            .newDecoder().onMalformedInput(CodingErrorAction.REPORT).onUnmappableCharacter(CodingErrorAction.REPORT));

    /**
     * Text travels as UTF-8. Bytes that are not UTF-8 are refused rather than
     * replaced: a replaced text would write other bytes, perhaps beyond its bound.
     */
    private static String decode(byte[] b, int off, int len) {
        boolean ascii = true;
        for (int i = off; i < off + len && ascii; ++i) {
            ascii = b[i] >= 0;
        }
        if (ascii) {
            return new String(b, off, len, StandardCharsets.ISO_8859_1);
        }
        try {
            return UTF8.get().decode(ByteBuffer.wrap(b, off, len)).toString();
        } catch (CharacterCodingException e) {
            return null;
        }
    }

    /**
     * Reads a parameter header, short or extended, and keeps id, length and
     * must-understand flag for header_id, header_length and
     * header_must_understand. Negative when it cannot be read.
     */
    public static int parameter_header_deserialize(long cdr) {
        CDRStream s = CDRStream.of(cdr);
        if (s == null) {
            return -1;
        }
        int pid = (int) s.get(2);
        if (s.failed) {
            return -1;
        }
        s.origin = s.pos - 2;
        s.headerMustUnderstand = (pid & 0x4000) != 0;
        s.headerId = pid & 0x3FFF;
        if (s.headerId != PID_EXTENDED) {
            s.headerLength = (int) s.get(2);
            s.origin = s.pos;
            return s.failed ? -2 : 0;
        }
        s.get(2);
        long extId = s.get(4);
        long extLen = s.get(4);
        if (s.failed) {
            return -2;
        }
        s.headerMustUnderstand = (extId & 0x40000000L) != 0;
        s.headerId = (int) (extId & 0x3FFFFFFFL);
        // A length beyond the bytes left can only be refused.
        if (extLen > s.remaining()) {
            s.failed = true;
            return -3;
        }
        s.headerLength = (int) extLen;
        s.origin = s.pos;
        return 0;
    }

    public static int header_id(long cdr) {
        CDRStream s = CDRStream.of(cdr);
        return s == null ? PID_LIST_END : s.headerId;
    }

    public static int header_length(long cdr) {
        CDRStream s = CDRStream.of(cdr);
        return s == null ? 0 : s.headerLength;
    }

    public static boolean header_must_understand(long cdr) {
        CDRStream s = CDRStream.of(cdr);
        return s != null && s.headerMustUnderstand;
    }

    /**
     * Moves to the end of a parameter whose payload began readLen bytes before
     * the end: false when the member read more than length or the rest is not there.
     */
    public static boolean ahead_length(long cdr, int readLen, int length) {
        CDRStream s = CDRStream.of(cdr);
        if (s == null || s.failed) {
            return false;
        }
        long consumed = (long) readLen - s.remaining();
        long len = length & 0xFFFFFFFFL;
        if (consumed < 0 || consumed > len || len - consumed > s.remaining()) {
            s.failed = true;
            return false;
        }
        s.pos += (int) (len - consumed);
        return true;
    }

    public static void push_state(long cdr) {
        CDRStream s = CDRStream.of(cdr);
        if (s != null) {
            s.push();
        }
    }

    public static void pop_state(long cdr) {
        CDRStream s = CDRStream.of(cdr);
        if (s != null) {
            s.pop();
        }
    }
}
