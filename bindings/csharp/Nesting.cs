// How deep the generated code of a thread is inside samples that hold
// samples. Following a present @shared member, or entering the elements of a
// sequence whose element type can hold itself, is one level; the generated
// code refuses to go more than LIMIT levels deep, the limit the generated code
// of every other language keeps, so that neither a hostile sample nor a cyclic
// graph can exhaust the stack.
using System;

namespace QNDDS_CSharp
{
    public static class SampleNesting
    {
        public const int LIMIT = 64;

        [ThreadStatic] static int level;

        // One level deeper; false, and no level taken, when that would pass the limit.
        public static bool enter()
        {
            if (level >= LIMIT)
                return false;
            ++level;
            return true;
        }

        // Back up the level that enter took.
        public static void leave()
        {
            if (level > 0)
                --level;
        }

        // `make` run one level deeper (a copy or comparison of a held sample);
        // past the limit an InvalidOperationException.
        public static T deeper<T>(Func<T> make)
        {
            if (!enter())
                throw new InvalidOperationException("samples nested deeper than " + LIMIT + " levels");
            try {
                return make();
            } finally {
                leave();
            }
        }
    }
}
