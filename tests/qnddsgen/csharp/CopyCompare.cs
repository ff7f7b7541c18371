// Fills a sample of every generated struct and union class and checks that
// Copy, the copy constructor, Clone and DeepCopy give an equal sample that
// shares no mutable object with the source, and that CompareTo tells every
// changed member (and a null string) from the source. Exit code 0 when all
// checks hold.
using System;
using System.Collections.Generic;
using System.Reflection;
using System.Runtime.CompilerServices;
using QNDDS_CSharp;

class ByReference : IEqualityComparer<object>
{
    public new bool Equals(object a, object b) { return ReferenceEquals(a, b); }
    public int GetHashCode(object o) { return RuntimeHelpers.GetHashCode(o); }
}

// One place of a sample that a check can change.
class Leaf
{
    public string path;
    public Func<object> get;
    public Action<object> set;
    public Type type;
    public string kind;  // value, string, nullstring, shared, length
}

static class CopyCompare
{
    const BindingFlags Fields = BindingFlags.Instance | BindingFlags.Public;
    static int failures = 0;
    static int checks = 0;
    static int salt = 1;

    // The case member each discriminator selects, per union of the test IDL.
    static readonly Dictionary<string, string[]> unionCases = new Dictionary<string, string[]> {
        { "ByLong", new string[] { "1:a", "2:s", "3:s", "9:stamp" } },
        { "ByEnum", new string[] { "0:meters", "3:ticks" } },
        { "Pick", new string[] { "1:n", "2:o" } },
        { "BigCase", new string[] { "1:big", "2:small" } },
        { "W", new string[] { "1:a", "3:a", "2:s", "4:p", "5:q", "6:arr", "7:e", "99:b" } },
    };

    static void Check(bool ok, string what)
    {
        ++checks;
        if (!ok) {
            ++failures;
            Console.WriteLine("FAIL: " + what);
        }
    }

    static Type SequenceElement(Type t)
    {
        for (Type b = t; b != null; b = b.BaseType)
            if (b.IsGenericType && b.GetGenericTypeDefinition() == typeof(SequenceBase<>))
                return b.GetGenericArguments()[0];
        return null;
    }

    // The element array of a typedef's array class.
    static FieldInfo WrapperArray(Type t)
    {
        for (Type b = t; b != null; b = b.BaseType) {
            FieldInfo f = b.GetField("arr", BindingFlags.Instance | BindingFlags.NonPublic);
            if (f != null)
                return f;
        }
        return null;
    }

    static bool IsValueLike(Type t) { return t.IsPrimitive || t.IsEnum || t == typeof(string); }

    static string[] CasesOf(Type t)
    {
        for (Type b = t; b != null; b = b.BaseType)
            if (unionCases.ContainsKey(b.Name))
                return unionCases[b.Name];
        return null;
    }

    static string Selected(object union)
    {
        int d = (int)union.GetType().GetField("_d").GetValue(union);
        string[] cases = CasesOf(union.GetType());
        string fallback = null;
        foreach (string c in cases) {
            string[] p = c.Split(':');
            if (int.Parse(p[0]) == d)
                return p[1];
            fallback = p[1];
        }
        return fallback;  // the default case
    }

    static object ValueFor(Type t)
    {
        int n = salt++ % 100 + 1;
        if (t == typeof(string))
            return "s" + n;
        if (t == typeof(bool))
            return true;
        if (t.IsEnum) {
            Array v = Enum.GetValues(t);
            return v.GetValue(v.Length - 1);
        }
        return Convert.ChangeType(n, t);
    }

    static object OtherValue(Type t, object v)
    {
        if (t == typeof(bool))
            return !(bool)v;
        if (t.IsEnum) {
            foreach (object o in Enum.GetValues(t))
                if (!o.Equals(v))
                    return o;
            return null;
        }
        if (t == typeof(float))
            return (float)v + 1;
        if (t == typeof(double))
            return (double)v + 1;
        return Convert.ChangeType(Convert.ToDecimal(v) + 1, t);
    }

    static object Filled(Type t, object current, int depth)
    {
        if (IsValueLike(t))
            return ValueFor(t);
        if (t.IsArray) {
            Array a = (Array)current;
            for (int i = 0; i < a.Length; ++i)
                a.SetValue(Filled(t.GetElementType(), a.GetValue(i), depth), i);
            return a;
        }
        if (current == null) {
            // A @shared member: present down to a depth, then absent.
            if (depth >= 2)
                return null;
            current = Activator.CreateInstance(t);
        }
        Fill(current, depth + 1);
        return current;
    }

    static void Fill(object o, int depth)
    {
        Type t = o.GetType();
        Type element = SequenceElement(t);
        if (element != null) {
            uint max = (uint)t.GetMethod("maximum", new Type[0]).Invoke(o, null);
            uint n = Math.Min(2u, max);
            t.GetMethod("length", new Type[] { typeof(uint) }).Invoke(o, new object[] { n });
            for (uint i = 0; i < n; ++i) {
                if (IsValueLike(element))
                    t.GetMethod("set_at").Invoke(o, new object[] { i, ValueFor(element) });
                else
                    Fill(t.GetMethod("get_at").Invoke(o, new object[] { i }), depth + 1);
            }
            return;
        }
        FieldInfo arr = WrapperArray(t);
        if (arr != null) {
            Filled(arr.FieldType, arr.GetValue(o), depth);
            return;
        }
        foreach (FieldInfo f in t.GetFields(Fields))
            if (f.Name != "_d")
                f.SetValue(o, Filled(f.FieldType, f.GetValue(o), depth));
        if (CasesOf(t) != null)
            t.GetField("_d").SetValue(o, int.Parse(CasesOf(t)[0].Split(':')[0]));
    }

    static void AddValueLeaves(List<Leaf> leaves, string path, Type t, Func<object> get, Action<object> set)
    {
        leaves.Add(new Leaf { path = path, get = get, set = set, type = t, kind = t == typeof(string) ? "string" : "value" });
        if (t == typeof(string))
            leaves.Add(new Leaf { path = path, get = get, set = set, type = t, kind = "nullstring" });
    }

    static void CollectArray(Array a, Type element, string path, List<Leaf> leaves)
    {
        for (int i = 0; i < a.Length; ++i) {
            int at = i;
            if (IsValueLike(element))
                AddValueLeaves(leaves, path + "[" + i + "]", element, () => a.GetValue(at), v => a.SetValue(v, at));
            else if (a.GetValue(i) != null)
                Collect(a.GetValue(i), path + "[" + i + "]", leaves);
        }
    }

    static void Collect(object o, string path, List<Leaf> leaves)
    {
        Type t = o.GetType();
        Type element = SequenceElement(t);
        if (element != null) {
            MethodInfo length = t.GetMethod("length", new Type[0]);
            MethodInfo resize = t.GetMethod("length", new Type[] { typeof(uint) });
            uint n = (uint)length.Invoke(o, null);
            if (n > 0)
                leaves.Add(new Leaf { path = path + ".length", kind = "length",
                                      set = v => resize.Invoke(o, new object[] { n - 1 }) });
            for (uint i = 0; i < n; ++i) {
                uint at = i;
                if (IsValueLike(element))
                    AddValueLeaves(leaves, path + "[" + i + "]", element,
                                   () => t.GetMethod("get_at").Invoke(o, new object[] { at }),
                                   v => t.GetMethod("set_at").Invoke(o, new object[] { at, v }));
                else
                    Collect(t.GetMethod("get_at").Invoke(o, new object[] { i }), path + "[" + i + "]", leaves);
            }
            return;
        }
        FieldInfo arr = WrapperArray(t);
        if (arr != null) {
            CollectArray((Array)arr.GetValue(o), arr.FieldType.GetElementType(), path, leaves);
            return;
        }
        string selected = null;
        if (CasesOf(t) != null) {
            FieldInfo d = t.GetField("_d");
            leaves.Add(new Leaf { path = path + "._d", get = () => d.GetValue(o), set = v => d.SetValue(o, v),
                                  type = typeof(int), kind = "value" });
            selected = Selected(o);
        }
        object fresh = Activator.CreateInstance(t);
        foreach (FieldInfo f in t.GetFields(Fields)) {
            if (f.Name == "_d" || (selected != null && f.Name != selected))
                continue;
            FieldInfo field = f;
            string at = path + "." + f.Name;
            object v = f.GetValue(o);
            if (IsValueLike(f.FieldType)) {
                AddValueLeaves(leaves, at, f.FieldType, () => field.GetValue(o), x => field.SetValue(o, x));
            } else if (f.FieldType.IsArray) {
                CollectArray((Array)v, f.FieldType.GetElementType(), at, leaves);
            } else if (v != null) {
                if (f.GetValue(fresh) == null)
                    leaves.Add(new Leaf { path = at, kind = "shared", set = x => field.SetValue(o, null) });
                Collect(v, at, leaves);
            }
        }
    }

    // Applies the change of one leaf; false when the leaf has no other value.
    static bool Change(Leaf l)
    {
        switch (l.kind) {
        case "length":
        case "shared": l.set(null); return true;
        case "nullstring":
            if (l.get() == null)
                return false;
            l.set(null);
            return true;
        case "string": l.set(l.get() == null ? "x" : (string)l.get() + "x"); return true;
        default: {
            object other = OtherValue(l.type, l.get());
            if (other == null)
                return false;
            l.set(other);
            return true;
        }
        }
    }

    static void Reachable(object o, HashSet<object> seen)
    {
        if (o == null || o is string || o.GetType().IsValueType || o is Type || !seen.Add(o))
            return;
        if (o is Array) {
            foreach (object e in (Array)o)
                Reachable(e, seen);
            return;
        }
        for (Type b = o.GetType(); b != null; b = b.BaseType)
            foreach (FieldInfo f in b.GetFields(BindingFlags.Instance | BindingFlags.Public | BindingFlags.NonPublic |
                                                BindingFlags.DeclaredOnly))
                Reachable(f.GetValue(o), seen);
    }

    static int Compare(object a, object b) { return ((IComparable)a).CompareTo(b); }

    static object Copied(object src, string how)
    {
        Type t = src.GetType();
        switch (how) {
        case "Copy": {
            object d = Activator.CreateInstance(t);
            t.GetMethod("Copy", new Type[] { t }).Invoke(d, new object[] { src });
            return d;
        }
        case "constructor": return t.GetConstructor(new Type[] { t }).Invoke(new object[] { src });
        case "Clone": return ((ICloneable)src).Clone();
        default: return ((IQNDDSDeepCopy)Activator.CreateInstance(t)).DeepCopy(src);
        }
    }

    static void CheckCopies(object src, string what)
    {
        foreach (string how in new string[] { "Copy", "constructor", "Clone", "DeepCopy" }) {
            object c = Copied(src, how);
            string label = what + " by " + how;
            Check(c.GetType() == src.GetType(), label + ": type " + c.GetType());
            Check(Compare(src, c) == 0 && Compare(c, src) == 0, label + ": not equal");
            HashSet<object> a = new HashSet<object>(new ByReference());
            HashSet<object> b = new HashSet<object>(new ByReference());
            Reachable(src, a);
            Reachable(c, b);
            a.IntersectWith(b);
            Check(a.Count == 0, label + ": shares " + a.Count + " object(s) with the source");
        }
    }

    static void CheckSample(object src, string what)
    {
        object pristine = Copied(src, "Copy");
        CheckCopies(src, what);
        List<Leaf> all = new List<Leaf>();
        Collect(Copied(src, "Copy"), what, all);
        Check(all.Count > 0 || src.GetType().GetFields(Fields).Length == 0, what + ": no member found");
        for (int k = 0; k < all.Count; ++k) {
            object changed = Copied(src, "Copy");
            List<Leaf> leaves = new List<Leaf>();
            Collect(changed, what, leaves);
            if (leaves.Count != all.Count) {
                Check(false, what + ": a copy has another shape than its source");
                break;
            }
            Leaf l = leaves[k];
            if (!Change(l))
                continue;
            string label = l.path + " (" + l.kind + ")";
            Check(Compare(src, changed) != 0, label + ": source compares equal to the changed copy");
            Check(Compare(changed, src) != 0, label + ": changed copy compares equal to the source");
            if (l.kind == "nullstring")
                CheckCopies(changed, label);
        }
        Check(Compare(src, pristine) == 0, what + ": source changed by the checks");
    }

    static int Main(string[] args)
    {
        Assembly generated = typeof(CopyCompare).Assembly;
        int types = 0;
        foreach (Type t in generated.GetTypes()) {
            // The struct and union classes; typedef classes declare no DeepCopy
            // of their own and array typedefs have an indexer.
            if (!typeof(IQNDDSDeepCopy).IsAssignableFrom(t) || t.IsAbstract || t.IsGenericType ||
                SequenceElement(t) != null || WrapperArray(t) != null ||
                t.GetMethod("DeepCopy", BindingFlags.Instance | BindingFlags.Public | BindingFlags.DeclaredOnly) == null)
                continue;
            ++types;
            string[] cases = CasesOf(t);
            if (t.GetField("_d") != null && cases == null) {
                Check(false, t.FullName + ": union without known cases");
                continue;
            }
            try {
                object sample = Activator.CreateInstance(t);
                Fill(sample, 0);
                if (cases == null) {
                    CheckSample(sample, t.FullName);
                    continue;
                }
                foreach (string c in cases) {
                    t.GetField("_d").SetValue(sample, int.Parse(c.Split(':')[0]));
                    CheckSample(sample, t.FullName + "(_d=" + c + ")");
                }
            } catch (Exception e) {
                Check(false, t.FullName + ": " + e.GetType().Name + ": " + e.Message);
            }
        }
        Check(types >= (args.Length > 0 ? int.Parse(args[0]) : 1), "only " + types + " classes found");
        Console.WriteLine(types + " classes, " + checks + " checks, " + failures + " failed");
        return failures == 0 ? 0 : 1;
    }
}
