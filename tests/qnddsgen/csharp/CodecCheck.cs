// Checks the generated C# type supports of types.idl against the generated
// C: every case of the C dump (its bytes in both byte orders, key bytes, key
// hash and sizes) is made again in C#, the C bytes decode to the expected
// sample, sizes match the bytes written at every start alignment, and a
// table of hostile inputs ends in negative codes without exceptions or
// allocations beyond the bytes given.
// CodecCheck.exe DUMP_FILE PRINT_GOLDEN TYPECODE_GOLDEN
using System;
using System.Collections.Generic;
using System.IO;
using System.Text;
using QNDDS_CSharp;
using QNDDS_CSharp.Common;
using QNDDS_CSharp.Outer;

class Case
{
    public string name;
    public ITypeSupport ts;
    public Func<object> make;
}

static class CodecCheck
{
    static int failures = 0;

    static void Check(bool ok, string what)
    {
        if (!ok) {
            ++failures;
            Console.Error.WriteLine("FAILED: " + what);
        }
    }

    static string Hex(byte[] b)
    {
        if (b.Length == 0)
            return "-";
        StringBuilder sb = new StringBuilder();
        foreach (byte x in b)
            sb.Append(x.ToString("x2"));
        return sb.ToString();
    }

    static byte[] Bytes(string hex)
    {
        if (hex == "-")
            return new byte[0];
        byte[] b = new byte[hex.Length / 2];
        for (int i = 0; i < b.Length; ++i)
            b[i] = Convert.ToByte(hex.Substring(2 * i, 2), 16);
        return b;
    }

    static Stamp MakeStamp(long sec, uint nsec)
    {
        Stamp s = new Stamp();
        s.sec = sec;
        s.nsec = nsec;
        return s;
    }

    static void Fill(Stamp s, long sec, uint nsec)
    {
        s.sec = sec;
        s.nsec = nsec;
    }

    static Texts MakeTexts()
    {
        Texts t = new Texts();
        t.bounded = "bounded";
        t.unbounded = "text {0} with {braces}";
        t.boundedSeq.ensure_length(3, 8);
        t.boundedSeq.set_at(0, -1);
        t.boundedSeq.set_at(2, 77);
        t.unboundedSeq.ensure_length(2, 255);
        t.unboundedSeq.set_at(0, -0.0);
        t.unboundedSeq.set_at(1, 0.5);
        t.names.ensure_length(2, 255);
        t.names.set_at(0, "abc");
        t.names.set_at(1, "");
        t.stamps.ensure_length(2, 3);
        t.stamps.set_at(1, MakeStamp(9, 10));
        t.units.ensure_length(2, 255);
        t.units.set_at(0, Unit.KILOGRAM);
        t.units.set_at(1, Unit.SECOND);
        return t;
    }

    static Arrays MakeArrays()
    {
        Arrays a = new Arrays();
        a.grid[1] = 5;
        a.grid[5] = 12;
        Fill(a.stamps[1], -7, 3);
        a.labels[0] = "l0";
        a.labels[1] = "";
        a.labels[2] = "lbl";
        a.units[3] = Unit.SECOND;
        a.seqs[1].ensure_length(2, 2);
        a.seqs[1].set_at(1, -9);
        return a;
    }

    static void FillShape(Shape s)
    {
        s.color = "RED";
        s.x = 1;
        s.y = 2;
        s.shapesize = 30;
    }

    static Keyed MakeKeyed()
    {
        Keyed k = new Keyed();
        k.id = 77;
        QNDDS_CSharp.Outer.Inner.Holder h = k.holder;
        h.count = 3;
        h.name = "holder";
        h.longs.ensure_length(2, 6);
        h.longs.set_at(1, 6);
        h.words.ensure_length(1, 255);
        h.words.set_at(0, "word");
        Fill(h.stamp, 1, 2);
        Fill(h.pair[1], 3, 4);
        h.unit = Unit.KILOGRAM;
        h.choice._d = 1;
        h.choice.a = 5;
        h.counts.ensure_length(2, 3);
        h.counts.set_at(0, 8);
        h.stamps.ensure_length(1, 255);
        h.stamps.set_at(0, MakeStamp(5, 6));
        return k;
    }

    static Exact MakeExact()
    {
        Exact e = new Exact();
        e.b = 7;
        e.f1 = 5;
        e.f2 = 9;
        e.s = "exact";
        e.q.ensure_length(2, 4);
        e.q.set_at(0, 1);
        e.q.set_at(1, 2);
        e.arr[0] = 3;
        e.arr[1] = 4;
        e.c = Color.COLOR_BLUE;
        e.p._d = 2;
        e.p.o = 0xEE;
        return e;
    }

    static List<Case> Cases()
    {
        List<Case> c = new List<Case>();
        Action<string, ITypeSupport, Func<object>> add = (n, t, m) => c.Add(new Case { name = n, ts = t, make = m });
        add("primitives", PrimitivesTypeSupport.get_instance(), () => {
            Primitives p = new Primitives();
            p.o = 0xAB; p.c = (sbyte)'x'; p.s = -3; p.us = 65000; p.l = -100000; p.ul = 4000000000u;
            p.ll = -5; p.ull = 18000000000000000000ul; p.f = 1.5f; p.d = -2.25; p.ld = 3.0; p.b = true;
            return p;
        });
        add("texts", TextsTypeSupport.get_instance(), () => MakeTexts());
        add("arrays", ArraysTypeSupport.get_instance(), () => MakeArrays());
        add("shape", ShapeTypeSupport.get_instance(), () => { Shape s = new Shape(); FillShape(s); return s; });
        add("coloredshape", ColoredShapeTypeSupport.get_instance(), () => {
            ColoredShape s = new ColoredShape();
            FillShape(s);
            s.unit = Unit.KILOGRAM;
            return s;
        });
        add("flags", FlagsTypeSupport.get_instance(), () => {
            Flags f = new Flags();
            f.a = 17; f.b = 5; f.c = 1; f.plain = -1; f.d = 1;
            return f;
        });
        add("nodealone", NodeTypeSupport.get_instance(), () => { Node n = new Node(); n.value = 2; return n; });
        add("nodechain", NodeTypeSupport.get_instance(), () => {
            Node n = new Node();
            n.value = 1;
            n.next = new Node();
            n.next.value = 2;
            return n;
        });
        add("bylong1", ByLongTypeSupport.get_instance(), () => { ByLong u = new ByLong(); u._d = 1; u.a = -42; return u; });
        add("bylong3", ByLongTypeSupport.get_instance(), () => { ByLong u = new ByLong(); u._d = 3; u.s = "three"; return u; });
        add("bylongdefault", ByLongTypeSupport.get_instance(), () => {
            ByLong u = new ByLong();
            u._d = 9;
            Fill(u.stamp, 123456789012L, 7);
            return u;
        });
        add("byenumidle", ByEnumTypeSupport.get_instance(), () => {
            ByEnum u = new ByEnum();
            u._d = (int)Mode.IDLE;
            u.meters = 2.5;
            return u;
        });
        add("byenumrun", ByEnumTypeSupport.get_instance(), () => {
            ByEnum u = new ByEnum();
            u._d = (int)Mode.RUN;
            u.ticks.ensure_length(3, 4);
            u.ticks.set_at(0, 10);
            u.ticks.set_at(1, 20);
            u.ticks.set_at(2, 30);
            return u;
        });
        add("picknocase", PickTypeSupport.get_instance(), () => { Pick u = new Pick(); u._d = -0x1234; return u; });
        add("keyed", KeyedTypeSupport.get_instance(), () => MakeKeyed());
        add("exact", ExactTypeSupport.get_instance(), () => MakeExact());
        add("mutableexact", MutableExactTypeSupport.get_instance(), () => {
            MutableExact m = new MutableExact();
            m.a = 0x01020304;
            m.b = 0x0506;
            return m;
        });
        add("keystr", KeyStrTypeSupport.get_instance(), () => {
            KeyStr k = new KeyStr();
            k.name = "a key string longer than sixteen bytes";
            k.v = 1;
            k.w = 2;
            return k;
        });
        add("frame", FrameTypeSupport.get_instance(), () => {
            Frame f = new Frame();
            f.id = 4;
            f.t = 0.25;
            f.data.ensure_length(5, 255);
            for (uint i = 0; i < 5; ++i)
                f.data.set_at(i, (byte)(0x51 + i));
            return f;
        });
        add("small", SmallTypeSupport.get_instance(), () => {
            Small s = new Small();
            s.a = 1;
            s.s = "s";
            s.q.ensure_length(1, 255);
            s.q.set_at(0, 300);
            s.c = Color.COLOR_GREEN;
            return s;
        });
        add("nest", NestTypeSupport.get_instance(), () => {
            Nest n = new Nest();
            n.rows.ensure_length(2, 2);
            Triple r = n.rows.get_at(1);
            r.ensure_length(3, 3);
            r.set_at(0, 7);
            r.set_at(1, 8);
            r.set_at(2, 9);
            n.last.ensure_length(1, 3);
            n.last.set_at(0, -1);
            return n;
        });
        add("grid", GridTypeSupport.get_instance(), () => {
            Grid g = new Grid();
            Fill(g.pairs[2][1], 8, 9);
            for (int i = 0; i < 2; ++i)
                for (int j = 0; j < 2; ++j)
                    g.tags[2 * i + j] = i == j ? "tg" : "";
            g.plain[2] = 6;
            return g;
        });
        return c;
    }

    static byte[] Write(Func<Serializer, int> op, bool le, uint alignment, out int result)
    {
        byte[] buf = new byte[65536];
        Serializer s = new Serializer(buf, 0, buf.Length, le, alignment);
        result = op(s);
        return s.ToArray();
    }

    // A call of a generated method: exceptions count as failures.
    static int Guarded(string what, Func<int> call)
    {
        try {
            return call();
        } catch (Exception e) {
            Check(false, what + " threw " + e.GetType().Name + ": " + e.Message);
            return int.MinValue;
        }
    }

    static void CheckCase(Case c, string[] f)
    {
        ITypeSupport ts = c.ts;
        object sample = c.make();
        string[] names = { "plain LE", "plain BE", "key LE", "key BE" };
        for (int k = 0; k < 4; ++k) {
            bool le = k % 2 == 0, key = k >= 2;
            int r;
            byte[] got = Write(s => key ? ts.serialize_key(sample, s) : ts.serialize(sample, s), le, 0, out r);
            Check(r == 0, c.name + " " + names[k] + " result " + r);
            Check(Hex(got) == f[2 + k], c.name + " " + names[k] + ": C# " + Hex(got) + " C " + f[2 + k]);
            // The C bytes decode in C# to the same sample (or key).
            byte[] cBytes = Bytes(f[2 + k]);
            object back = ts.create_sample();
            Deserializer d = new Deserializer(cBytes, le);
            int dr = Guarded(c.name + " decode", () => key ? ts.deserialize_key(back, d) : ts.deserialize(back, d));
            Check(dr == 0, c.name + " decode " + names[k] + " result " + dr);
            if (!key) {
                Check(((IComparable)back).CompareTo(sample) == 0, c.name + " decoded " + names[k] + " differs");
            } else {
                byte[] again = Write(s => ts.serialize_key(back, s), le, 0, out r);
                Check(Hex(again) == f[2 + k], c.name + " key decoded and written again: " + Hex(again));
            }
        }
        InstanceHandle_t h = new InstanceHandle_t();
        int hr = ts.get_key_hash(sample, new Serializer(65536, false), h);
        Check(f[6] == "-" ? hr < 0 : (hr >= 0 && Hex(h.value) == f[6]), c.name + " key hash " + Hex(h.value) + " C " + f[6]);
        Check(ts.get_serialized_sample_size(sample, 0).ToString() == f[7], c.name + " sample size");
        Check(ts.get_max_size().ToString() == f[8], c.name + " max size " + ts.get_max_size() + " C " + f[8]);
        Check(ts.get_max_key_size().ToString() == f[9], c.name + " max key size " + ts.get_max_key_size() + " C " + f[9]);
        for (uint a = 0; a < 8; ++a) {
            int r;
            foreach (bool le in new[] { true, false }) {
                byte[] p = Write(s => ts.serialize(sample, s), le, a, out r);
                Check(ts.get_serialized_sample_size(sample, a) == p.Length,
                      c.name + " sample size at " + a + ": " + ts.get_serialized_sample_size(sample, a) + " written " + p.Length);
                byte[] kb = Write(s => ts.serialize_key(sample, s), le, a, out r);
                Check(ts.get_serialized_key_size(sample, a) == kb.Length,
                      c.name + " key size at " + a + ": " + ts.get_serialized_key_size(sample, a) + " written " + kb.Length);
            }
        }
        // Every strict prefix of the encoding is refused, whole and without throwing.
        byte[] whole = Bytes(f[2]);
        for (int n = 0; n < whole.Length; ++n) {
            byte[] cut = new byte[n];
            Array.Copy(whole, cut, n);
            object back = ts.create_sample();
            Deserializer d = new Deserializer(cut, true);
            int r = Guarded(c.name + " prefix " + n, () => ts.deserialize(back, d));
            Check(r < 0, c.name + " prefix of " + n + " bytes accepted");
        }
    }

    static byte[] Le(params uint[] words)
    {
        byte[] b = new byte[words.Length * 4];
        for (int i = 0; i < words.Length; ++i)
            BitConverter.GetBytes(words[i]).CopyTo(b, 4 * i);
        return b;
    }

    static byte[] Cat(params byte[][] parts)
    {
        List<byte> all = new List<byte>();
        foreach (byte[] p in parts)
            all.AddRange(p);
        return all.ToArray();
    }

    // Parameter header: id and length, 2 bytes each, little endian.
    static byte[] Ph(int id, int len) { return new byte[] { (byte)id, (byte)(id >> 8), (byte)len, (byte)(len >> 8) }; }

    static void Hostile()
    {
        byte[] listEnd = Ph(0x3F02, 0);
        var table = new List<Tuple<string, ITypeSupport, byte[], int>>();
        Action<string, ITypeSupport, byte[], int> add = (n, sup, b, code) => table.Add(Tuple.Create(n, sup, b, code));
        ITypeSupport texts = TextsTypeSupport.get_instance();
        ITypeSupport small = SmallTypeSupport.get_instance();
        ITypeSupport frame = FrameTypeSupport.get_instance();
        ITypeSupport me = MutableExactTypeSupport.get_instance();
        ITypeSupport node = NodeTypeSupport.get_instance();
        ITypeSupport bylong = ByLongTypeSupport.get_instance();
        add("string length near 2^31", small, Le(1, 0x7FFFFFFF, 0x41414141), -4);
        add("string length 2^32-1", small, Le(1, 0xFFFFFFFF), -4);
        add("string without its zero", small, Le(1, 4, 0x41414141, 0, 0), -4);
        add("bounded string over its bound", texts, Cat(Le(18), new byte[18]), -4);
        add("sequence length 2^32-1", small, Le(1, 2, 0x73, 0xFFFFFFFF), -3);
        add("sequence longer than the bytes", frame, Le(1, 0, 0, 0, 0x10000000, 1), -3);
        add("bounded sequence over its bound", texts, Cat(Le(1, 0, 1, 0, 9), new byte[36]), -3);
        add("parameter longer than the bytes", me, Cat(Ph(0, 0x7FF0), Le(1)), -4);
        add("parameter shorter than its body", me, Cat(Ph(0, 2), Le(1), listEnd), -4);
        add("unknown must-understand parameter", me, Cat(Ph(0x4000 | 0x123, 4), Le(1), listEnd), -3);
        add("extended header with a huge length",
            me, Cat(Ph(0x3F01, 8), Le(0x123, 0xFFFFFFF0), Le(1), listEnd), -4);
        add("list without its end", me, Cat(Ph(0, 4), Le(1)), -2);
        add("discriminator cut", bylong, new byte[] { 1, 0 }, -2);
        // A chain of present markers deeper than the stream allows.
        List<uint> chain = new List<uint>();
        for (int i = 0; i < 2000; ++i) {
            chain.Add((uint)i);
            chain.Add(1);
        }
        add("shared chain 2000 deep", node, Le(chain.ToArray()), -2);
        foreach (var row in table) {
            object s = row.Item2.create_sample();
            Deserializer d = new Deserializer(row.Item3, true);
            long before = GC.GetTotalMemory(false);
            int r = Guarded(row.Item1, () => row.Item2.deserialize(s, d));
            long grown = GC.GetTotalMemory(false) - before;
            Check(r == row.Item4, "hostile " + row.Item1 + ": " + r + " expected " + row.Item4);
            Check(grown < 4 * 1024 * 1024, "hostile " + row.Item1 + " allocated " + grown);
        }
        // Random bytes for every type: any result, never an exception.
        Random rnd = new Random(118);
        foreach (Case c in Cases()) {
            for (int i = 0; i < 300; ++i) {
                byte[] b = new byte[rnd.Next(0, 96)];
                rnd.NextBytes(b);
                object s = c.ts.create_sample();
                Deserializer d = new Deserializer(b, (i & 1) == 0);
                Guarded(c.name + " random " + i, () => c.ts.deserialize(s, d));
                Deserializer dk = new Deserializer(b, (i & 1) == 0);
                Guarded(c.name + " random key " + i, () => c.ts.deserialize_key(s, dk));
            }
        }
        // Values over their bounds are refused on output.
        Texts t = MakeTexts();
        t.bounded = "seventeen chars!!";
        int w;
        Write(s => texts.serialize(t, s), true, 0, out w);
        Check(w == -2, "over-bound string written: " + w);
        t = MakeTexts();
        t.boundedSeq.ensure_length(9, 9);
        Write(s => texts.serialize(t, s), true, 0, out w);
        Check(w == -2, "over-bound sequence written: " + w);
        // A buffer too small fails, never throws.
        Serializer tiny = new Serializer(new byte[7], true);
        Check(Guarded("tiny buffer", () => texts.serialize(MakeTexts(), tiny)) < 0, "tiny buffer accepted");
    }

    // Members matched by id in any order, unknown ones skipped.
    static void AnyOrder()
    {
        ITypeSupport ts = MutableExactTypeSupport.get_instance();
        byte[] b = Cat(Ph(0x77, 4), Le(9), Ph(5, 4), new byte[] { 6, 5, 0, 0 }, Ph(0, 4), Le(0x01020304), Ph(0x3F02, 0));
        MutableExact m = new MutableExact();
        int r = ts.deserialize(m, new Deserializer(b, true));
        Check(r == 0 && m.a == 0x01020304 && m.b == 0x0506, "parameters in another order: " + r + " " + m.a + " " + m.b);
    }

    // The C twin's spelling of a type code (tcDescribe in dump_main.c).
    static string SpellType(QNDDS_CSharp.TypeCode t)
    {
        string s = ((int)t.kind).ToString();
        if (t.kind == TCTypeKind.TK_STRING)
            return s + "<" + (int)t.bound + ">";
        if (t.kind == TCTypeKind.TK_SEQUENCE)
            return s + "<" + (int)t.bound + "," + SpellType(t.element) + ">";
        if (t.kind == TCTypeKind.TK_ARRAY) {
            foreach (uint d in t.dimensions)
                s += "[" + d + "]";
            return s + SpellType(t.element);
        }
        return s;
    }

    static string Spell(QNDDS_CSharp.TypeCode t)
    {
        StringBuilder sb = new StringBuilder(" " + (int)t.kind);
        foreach (QNDDS_CSharp.TypeCode.Member m in t.members) {
            sb.Append(' ').Append(m.name).Append(':');
            if (t.kind == TCTypeKind.TK_ENUM) {
                sb.Append(m.id);
                continue;
            }
            sb.Append(SpellType(m.type));
            if (m.labels != null) {
                foreach (uint l in m.labels)
                    sb.Append('/').Append((int)l);
            } else if (m.key) {
                sb.Append('!');
            }
        }
        return sb.ToString();
    }

    static string Capture(Action a)
    {
        TextWriter old = Console.Out;
        StringWriter sw = new StringWriter();
        Console.SetOut(sw);
        try {
            a();
        } finally {
            Console.SetOut(old);
        }
        return sw.ToString().Replace("\r\n", "\n");
    }

    static void Golden(string path, string text)
    {
        if (Environment.GetEnvironmentVariable("CODEC_CHECK_WRITE_GOLDEN") == "1")
            File.WriteAllText(path, text);
        string want = File.ReadAllText(path);
        Check(want == text, "text differs from " + path + ":\n" + text);
    }

    static int Main(string[] args)
    {
        Dictionary<string, Case> cases = new Dictionary<string, Case>();
        foreach (Case c in Cases())
            cases[c.name] = c;
        int seen = 0, codesSeen = 0;
        foreach (string line in File.ReadAllLines(args[0])) {
            string[] f = line.Split(' ');
            if (f[0] == "tc") {
                Case tc;
                if (!cases.TryGetValue(f[1], out tc)) {
                    Check(false, "no C# case " + f[1]);
                    continue;
                }
                string mine = "tc " + f[1] + Spell(tc.ts.get_type_code());
                Check(mine == line, "type code of " + f[1] + ":\n C# " + mine + "\n C  " + line);
                ++codesSeen;
                continue;
            }
            if (f.Length != 10) {
                Check(false, "dump line: " + line);
                continue;
            }
            Case c;
            if (!cases.TryGetValue(f[0], out c)) {
                Check(false, "no C# case " + f[0]);
                continue;
            }
            CheckCase(c, f);
            ++seen;
        }
        Check(seen == cases.Count, "cases checked " + seen + " of " + cases.Count);
        Check(codesSeen >= 17, "type codes compared " + codesSeen);
        Hostile();
        AnyOrder();
        Golden(args[1], Capture(() => {
            TextsTypeSupport.get_instance().print_data(MakeTexts());
            ArraysTypeSupport.get_instance().print_data(MakeArrays());
            KeyedTypeSupport.get_instance().print_data(MakeKeyed());
            ExactTypeSupport.get_instance().print_data(MakeExact());
            Node n = new Node();
            n.value = 1;
            NodeTypeSupport.get_instance().print_data(n);
            ByLong u = new ByLong();
            u._d = 2;
            u.s = "{0} {1} }{";
            ByLongTypeSupport.get_instance().print_data(u);
        }));
        StringBuilder codes = new StringBuilder();
        HashSet<ITypeSupport> described = new HashSet<ITypeSupport>();
        foreach (Case c in Cases())
            if (described.Add(c.ts))
                codes.Append(c.ts.get_type_code().describe()).Append('\n');
        codes.Append(ModeTypeSupport.get_instance().get_type_code().describe()).Append('\n');
        Check(Object.ReferenceEquals(TextsTypeSupport.get_instance().get_type_code(),
                                     TextsTypeSupport.get_instance().get_type_code()), "type code built once");
        Golden(args[2], codes.ToString());
        if (failures > 0) {
            Console.Error.WriteLine(failures + " checks failed");
            return 1;
        }
        Console.WriteLine("codec checks passed: " + seen + " cases");
        return 0;
    }
}
