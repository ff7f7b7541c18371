// The C# side of GeneratedCSharp_fuzz: the first byte picks a type support of
// types.idl and the byte order, the rest is handed to its deserializer. A
// decoded sample must serialize again and decode to an equal sample; any
// exception out of a generated method is a finding too.
using System;
using QNDDS_CSharp;

public static class FuzzEntry
{
    static readonly ITypeSupport[] supports = {
        PrimitivesTypeSupport.get_instance(), TextsTypeSupport.get_instance(), ArraysTypeSupport.get_instance(),
        ShapeTypeSupport.get_instance(), ColoredShapeTypeSupport.get_instance(), FlagsTypeSupport.get_instance(),
        NodeTypeSupport.get_instance(), ByLongTypeSupport.get_instance(), ByEnumTypeSupport.get_instance(),
        QNDDS_CSharp.Outer.KeyedTypeSupport.get_instance(), ExactTypeSupport.get_instance(),
        MutableExactTypeSupport.get_instance(), KeyStrTypeSupport.get_instance(), FrameTypeSupport.get_instance(),
        SmallTypeSupport.get_instance(), NestTypeSupport.get_instance(), GridTypeSupport.get_instance(),
        PickTypeSupport.get_instance(), QNDDS_CSharp.Common.StampTypeSupport.get_instance()
    };

    static readonly System.IO.TextWriter quiet = System.IO.TextWriter.Null;

    // -1: a generated method threw; -2: the round trip differs. Otherwise a
    // feature for the fuzzer, which cannot see into managed code: the type,
    // how far its decoder read, and whether it refused the input.
    public static int Run(byte[] data)
    {
        if (data.Length < 1)
            return 0;
        Console.SetOut(quiet);
        int which = (data[0] & 0x3F) % supports.Length;
        ITypeSupport ts = supports[which];
        bool le = (data[0] & 0x80) != 0;
        bool key = (data[0] & 0x40) != 0;
        try {
            object s = ts.create_sample();
            Deserializer d = new Deserializer(data, 1, data.Length - 1, le);
            int r = key ? ts.deserialize_key(s, d) : ts.deserialize(s, d);
            int read = Math.Min(data.Length - 1 - (int)d.get_buffer_length(), 127);
            int feature = ((which * 2 + (key ? 1 : 0)) * 128 + read) * 2 + (r < 0 ? 1 : 0);
            if (r < 0 || key)
                return feature;
            byte[] buf = new byte[ts.get_serialized_sample_size(s, 0) + 8];
            Serializer w = new Serializer(buf, le);
            if (ts.serialize(s, w) < 0 || w.written() != buf.Length - 8)
                return -2;
            object again = ts.create_sample();
            if (ts.deserialize(again, new Deserializer(w.ToArray(), le)) < 0)
                return -2;
            return ((IComparable)again).CompareTo(s) == 0 ? feature : -2;
        } catch (Exception) {
            return -1;
        }
    }

    // Seeds: each C dump line's little- and big-endian bytes behind their selector.
    public static int Main(string[] args)
    {
        string[] names = { "primitives", "texts", "arrays", "shape", "coloredshape", "flags", "nodechain", "bylong3",
                           "byenumrun", "keyed", "exact", "mutableexact", "keystr", "frame", "small", "nest", "grid" };
        foreach (string line in System.IO.File.ReadAllLines(args[0])) {
            string[] f = line.Split(' ');
            int which = Array.IndexOf(names, f[0]);
            if (which < 0)
                continue;
            for (int k = 0; k < 2; ++k) {
                string hex = f[2 + k];
                byte[] b = new byte[1 + hex.Length / 2];
                b[0] = (byte)(which | (k == 0 ? 0x80 : 0));
                for (int i = 1; i < b.Length; ++i)
                    b[i] = Convert.ToByte(hex.Substring(2 * (i - 1), 2), 16);
                System.IO.File.WriteAllBytes(System.IO.Path.Combine(args[1], f[0] + (k == 0 ? "_le" : "_be")), b);
                if (Run(b) < 0) {
                    Console.Error.WriteLine("seed " + f[0] + " fails its round trip");
                    return 1;
                }
            }
        }
        return 0;
    }
}
