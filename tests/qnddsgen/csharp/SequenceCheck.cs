// Checks the sequences of the QNDDS C# binding: bounds, copies on set_at and
// copy, and the order of compare. Exit code 0 when all checks hold.
using System;
using QNDDS_CSharp;

// A minimal data class, as the generator writes them.
public class Item : IQNDDSDeepCopy
{
    public int v;
    public Item() {}
    public Item(int v) { this.v = v; }
    public object Clone() { return new Item(v); }
    public int CompareTo(object obj) { return v.CompareTo(((Item)obj).v); }
    public object DeepCopy(object src) { v = ((Item)src).v; return this; }
}

public class ItemSeq : ObjectSequence<Item> {}

static class SequenceCheck
{
    static int failures = 0;

    static void Check(bool ok, string what)
    {
        if (!ok) {
            ++failures;
            Console.WriteLine("FAIL: " + what);
        }
    }

    static int Main()
    {
        LongSeq l = new LongSeq();
        Check(l.length() == 0, "new sequence is empty");
        Check(l.maximum(3), "maximum 3 accepted");
        Check(!l.length(4), "length above the maximum refused");
        Check(l.length(3) && l.length() == 3, "length up to the maximum");
        Check(!l.maximum(2), "maximum below the length refused");
        Check(l.set_at(2, 7) && l.get_at(2) == 7, "set_at and get_at");
        Check(!l.set_at(3, 1), "set_at past the length refused");
        bool thrown = false;
        try {
            l.get_at(3);
        } catch (IndexOutOfRangeException) {
            thrown = true;
        }
        Check(thrown, "get_at past the length throws");
        Check(l.ensure_length(5, 8) && l.length() == 5 && l.maximum() == 8, "ensure_length raises the maximum");
        Check(!l.ensure_length(9, 8), "ensure_length above its maximum refused");
        Check(l.get_at(3) == 0 && l.get_at(2) == 7, "growing keeps the elements and zeroes the new ones");

        LongSeq c = new LongSeq();
        Check(c.copy(l) && c.compare(l) == 0 && c.maximum() == 8, "copy gives an equal sequence");
        c.set_at(0, 1);
        Check(l.get_at(0) == 0, "copy is independent");
        Check(l.compare(c) < 0 && c.compare(l) > 0, "first differing element decides");
        LongSeq shorter = new LongSeq();
        shorter.length(1);
        Check(shorter.compare(l) < 0 && l.compare(shorter) > 0, "shorter first");
        Check(!c.copy(null), "copy of nothing refused");

        ItemSeq items = new ItemSeq();
        items.length(2);
        Item given = new Item(5);
        items.set_at(0, given);
        given.v = 6;
        Check(items.get_at(0).v == 5, "set_at stores a copy of the element");
        Check(items.get_at(1) != null, "new object elements exist");
        ItemSeq other = (ItemSeq)items.Clone();
        Check(other.compare(items) == 0 && !ReferenceEquals(other.get_at(0), items.get_at(0)),
              "Clone copies the elements");
        other.get_at(1).v = -1;
        Check(items.get_at(1).v == 0 && items.CompareTo(other) > 0, "cloned elements are independent");
        items.length(1);
        Check(items.length() == 1 && items.compare(other) < 0, "shrinking");

        StringSeq s = new StringSeq();
        s.length(2);
        s.set_at(0, "a");
        s.set_at(1, null);
        StringSeq t = new StringSeq();
        t.copy(s);
        Check(t.compare(s) == 0, "strings with a null element compare equal to their copy");
        t.set_at(0, "B");
        // Ordinal: "B" (66) before "a" (97), whatever the culture.
        Check(t.compare(s) < 0, "strings compare by character codes");

        BooleanSeq b = new BooleanSeq();
        b.length(1);
        BooleanSeq b2 = new BooleanSeq();
        b2.copy(b);
        b2.set_at(0, true);
        Check(b.compare(b2) < 0, "booleans compare false before true");
        ULongLongSeq u = new ULongLongSeq();
        u.length(1);
        u.set_at(0, ulong.MaxValue);
        ULongLongSeq u2 = new ULongLongSeq();
        u2.length(1);
        Check(u2.compare(u) < 0, "unsigned values keep their order");

        Console.WriteLine(failures + " failed");
        return failures == 0 ? 0 : 1;
    }
}
