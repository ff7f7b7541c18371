// Samples that hold samples through @shared members, in the generated C# of
// types.idl: the byte files of the nesting folder and a 2 MiB chain made
// here. The reader takes any non-zero presence word and at most 64 levels,
// and refuses deeper input with -2; the writer, the size, the copy, the
// comparison and the print of a cyclic graph stop at the same depth, and
// nothing leaves a level taken.
// NestingCheck.exe FIXTURE_FOLDER
using System;
using System.IO;
using System.Linq;
using QNDDS_CSharp;

static class NestingCheck
{
    const int LIMIT = 64;
    static int checks = 0;
    static int failures = 0;

    static void Check(bool ok, string what)
    {
        ++checks;
        if (!ok) {
            ++failures;
            Console.Error.WriteLine("FAILED: " + what);
        }
    }

    // A chain of `bytes` / 8 nodes, every presence word 1 but the last.
    static byte[] Chain(int bytes)
    {
        byte[] b = new byte[bytes];
        for (int i = 0; i < bytes / 8; ++i) {
            BitConverter.GetBytes(i).CopyTo(b, 8 * i);
            BitConverter.GetBytes(i + 1 < bytes / 8 ? 1u : 0u).CopyTo(b, 8 * i + 4);
        }
        return b;
    }

    static int Read(Node n, byte[] b)
    {
        return NodeTypeSupport.get_instance().deserialize(n, new Deserializer(b, true));
    }

    // What the writer puts for `n`; null when it refuses.
    static byte[] Written(Node n)
    {
        Serializer w = new Serializer(1 << 16, true);
        return NodeTypeSupport.get_instance().serialize(n, w) == 0 ? w.ToArray() : null;
    }

    static int Length(Node n)
    {
        int count = 0;
        for (; n != null && count <= LIMIT + 2; n = n.next)
            ++count;
        return count;
    }

    // No level is left taken: the whole limit is free again.
    static bool LevelsFree()
    {
        int taken = 0;
        while (taken <= LIMIT && SampleNesting.enter())
            ++taken;
        for (int i = 0; i < taken; ++i)
            SampleNesting.leave();
        return taken == LIMIT;
    }

    static int Main(string[] args)
    {
        string dir = args[0];
        Node n = new Node();
        Check(Read(n, File.ReadAllBytes(Path.Combine(dir, "node_presence_words.bin"))) == 0, "presence words read");
        Check(Length(n) == 3 && n.next.value == 2 && n.next.next.value == 3, "presence words: three nodes");
        byte[] normal = {1, 0, 0, 0, 1, 0, 0, 0, 2, 0, 0, 0, 1, 0, 0, 0, 3, 0, 0, 0, 0, 0, 0, 0};
        byte[] again = Written(n);
        Check(again != null && again.SequenceEqual(normal), "presence words written as 1");

        string[] files = {"node_64_levels.bin", "node_65_levels.bin", null};
        int[] codes = {0, -2, -2};
        for (int i = 0; i < files.Length; ++i) {
            byte[] bytes = files[i] != null ? File.ReadAllBytes(Path.Combine(dir, files[i])) : Chain(2 * 1024 * 1024);
            string name = files[i] ?? "2 MiB chain";
            Node s = new Node();
            int rc = Read(s, bytes);
            Check(rc == codes[i], name + ": rc " + rc);
            if (rc == 0) {
                byte[] back = Written(s);
                Check(Length(s) == LIMIT + 1, name + ": 65 nodes");
                Check(back != null && back.SequenceEqual(bytes), name + ": written back");
            }
            Check(Length(s) <= LIMIT + 1, name + ": no deeper than the limit");
        }

        Node cycle = new Node();
        cycle.next = cycle;
        Check(Written(cycle) == null, "cyclic graph refused by the writer");
        Check(NodeTypeSupport.get_instance().get_serialized_sample_size(cycle, 0) == 8 * (LIMIT + 1),
              "cyclic graph sized to the limit");
        Check(NodeTypeSupport.get_instance().copy_sample(new Node(), cycle) < 0, "cyclic graph refused by copy");
        bool refused = false;
        try {
            cycle.CompareTo(cycle);
        } catch (InvalidOperationException) {
            refused = true;
        }
        Check(refused, "cyclic graph refused by CompareTo");
        Check(NodeTypeSupport.get_instance().print_data(cycle) == 0, "cyclic graph printed to the limit");

        Node[] nodes = new Node[LIMIT + 2];
        for (int i = nodes.Length - 1; i >= 0; --i) {
            nodes[i] = new Node();
            nodes[i].next = i + 1 < nodes.Length ? nodes[i + 1] : null;
        }
        byte[] chain = Written(nodes[1]);
        Check(chain != null && chain.Length == 8 * (LIMIT + 1), "writer takes 64 levels");
        Check(Written(nodes[0]) == null, "writer refuses 65 levels");
        Check(LevelsFree(), "no level left taken");

        Console.WriteLine(checks + " checks, " + failures + " failed");
        return failures == 0 ? 0 : 1;
    }
}
