import com.qndds.infrastructure.CDRDeserializer;
import com.qndds.infrastructure.CDRSerializer;
import com.qndds.infrastructure.Nesting;
import com.qndds.topic.TypeSupport;
import java.nio.ByteBuffer;
import java.nio.ByteOrder;
import java.nio.file.Files;
import java.nio.file.Paths;
import java.util.Arrays;
import pkgroot.Node;
import pkgroot.NodeTypeSupport;

/**
 * Samples that hold samples through @shared members, in the generated Java of
 * types.idl: the byte files of the nesting folder (the first argument) and a
 * 2 MiB chain made here. The reader takes any non-zero presence word and at
 * most 64 levels, and refuses deeper input with -2; the writer, the size, the
 * copy and the print of a cyclic graph stop at the same depth, with error
 * codes, and nothing leaves a level taken. Run in a small stack.
 */
public class NestingCheck {
    static final int LIMIT = 64;
    static int checks = 0;
    static int failed = 0;

    static void check(boolean ok, String what) {
        ++checks;
        if (!ok) {
            ++failed;
            System.out.println("check failed: " + what);
        }
    }

    // A chain of `bytes` / 8 nodes, every presence word 1 but the last.
    static byte[] chain(int bytes) {
        ByteBuffer b = ByteBuffer.allocate(bytes).order(ByteOrder.LITTLE_ENDIAN);
        for (int i = 0; i < bytes / 8; ++i) {
            b.putInt(i).putInt(i + 1 < bytes / 8 ? 1 : 0);
        }
        return b.array();
    }

    static TypeSupport support() {
        return NodeTypeSupport.get_instance();
    }

    static int read(Node n, byte[] b) {
        long r = CDRDeserializer.create(b, 0, b.length, true);
        int rc = support().deserializeI(n, r);
        CDRDeserializer.destroy(r);
        return rc;
    }

    // What the writer puts for `n`; null when it refuses.
    static byte[] written(Node n) {
        long w = CDRSerializer.create(64, true);
        byte[] out = support().serializeI(n, w) == 0 ? CDRSerializer.to_bytes(w) : null;
        CDRSerializer.destroy(w);
        return out;
    }

    static int length(Node n) {
        int count = 0;
        for (; n != null && count <= LIMIT + 2; n = n.next) {
            ++count;
        }
        return count;
    }

    // No level is left taken: the whole limit is free again.
    static boolean levelsFree() {
        int taken = 0;
        while (taken <= LIMIT && Nesting.enter()) {
            ++taken;
        }
        for (int i = 0; i < taken; ++i) {
            Nesting.leave();
        }
        return taken == LIMIT;
    }

    public static void main(String[] args) throws Exception {
        String dir = args[0];
        byte[] words = Files.readAllBytes(Paths.get(dir, "node_presence_words.bin"));
        Node n = new Node();
        check(read(n, words) == 0, "presence words read");
        check(length(n) == 3 && n.next.value == 2 && n.next.next.value == 3, "presence words: three nodes");
        byte[] normal = {1, 0, 0, 0, 1, 0, 0, 0, 2, 0, 0, 0, 1, 0, 0, 0, 3, 0, 0, 0, 0, 0, 0, 0};
        check(Arrays.equals(written(n), normal), "presence words written as 1");

        String[] files = {"node_64_levels.bin", "node_65_levels.bin", null};
        int[] codes = {0, -2, -2};
        for (int i = 0; i < files.length; ++i) {
            byte[] bytes = files[i] != null ? Files.readAllBytes(Paths.get(dir, files[i])) : chain(2 * 1024 * 1024);
            String name = files[i] != null ? files[i] : "2 MiB chain";
            Node s = new Node();
            int rc = read(s, bytes);
            check(rc == codes[i], name + ": rc " + rc);
            if (rc == 0) {
                check(length(s) == LIMIT + 1, name + ": 65 nodes");
                check(Arrays.equals(written(s), bytes), name + ": written back");
            }
            check(length(s) <= LIMIT + 1, name + ": no deeper than the limit");
        }

        Node cycle = new Node();
        cycle.next = cycle;
        check(written(cycle) == null, "cyclic graph refused by the writer");
        check(support().get_sizeI(cycle, 0, 0) == 8 * (LIMIT + 1), "cyclic graph sized to the limit");
        check(support().copy_sampleI(new Node(), cycle) < 0, "cyclic graph refused by copy");
        try {
            new Node(cycle);
            check(false, "copy constructor of a cyclic graph");
        } catch (IllegalStateException e) {
            check(true, "copy constructor of a cyclic graph");
        }
        check(support().print_sample(cycle) == 0, "cyclic graph printed to the limit");

        Node[] nodes = new Node[LIMIT + 2];
        for (int i = nodes.length - 1; i >= 0; --i) {
            nodes[i] = new Node();
            nodes[i].next = i + 1 < nodes.length ? nodes[i + 1] : null;
        }
        byte[] out = written(nodes[1]);
        check(out != null && out.length == 8 * (LIMIT + 1), "writer takes 64 levels");
        check(written(nodes[0]) == null, "writer refuses 65 levels");
        check(levelsFree(), "no level left taken");

        System.out.println(checks + " checks, " + failed + " failed");
        System.exit(failed == 0 ? 0 : 1);
    }
}
