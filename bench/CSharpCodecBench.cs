// The C# side of CSharpCodec_bench: n serializations or deserializations of
// the GeneratedCdr.idl sample, one stream and one sample reused throughout.
using System;
using QNDDS_CSharp;

public static class BenchEntry
{
    static readonly BenchSampleTypeSupport ts = BenchSampleTypeSupport.get_instance();
    static readonly BenchSample sample = Make();
    static readonly byte[] room = new byte[4096];
    static readonly Serializer writer = new Serializer(room, true);
    static byte[] encoded;
    static readonly BenchSample back = new BenchSample();
    static Deserializer reader;

    static BenchSample Make()
    {
        BenchSample s = new BenchSample();
        s.a = -1; s.b = 2; s.c = -3; s.d = 4; s.e = -5; s.f = 6; s.g = -7; s.h = 8;
        s.i = 9.5f; s.j = 10.25; s.k = true; s.l = (sbyte)'x'; s.m = 13; s.n = 14; s.o = 15; s.p = 16.0;
        s.seq.ensure_length(1024, 1024);
        byte[] b = s.seq.get_contiguous_buffer();
        for (int x = 0; x < 1024; ++x)
            b[x] = (byte)x;
        return s;
    }

    // The encoded bytes, so the C side can check it reads the same.
    public static byte[] Encoded()
    {
        writer.reset(0);
        ts.serialize(sample, writer);
        encoded = writer.ToArray();
        reader = new Deserializer(encoded, true);
        return encoded;
    }

    public static long Serialize(int n)
    {
        for (int k = 0; k < n; ++k) {
            writer.reset(0);
            if (ts.serialize(sample, writer) != 0)
                return -1;
        }
        return writer.written();
    }

    public static long Deserialize(int n)
    {
        if (encoded == null)
            Encoded();
        for (int k = 0; k < n; ++k) {
            reader.reset(encoded, 0, encoded.Length);
            if (ts.deserialize(back, reader) != 0)
                return -1;
        }
        return back.CompareTo(sample) == 0 ? encoded.Length : -1;
    }
}
