// Data-class copy interface and the sequences of the QNDDS C# binding.
using System;
using System.Collections.Generic;

namespace QNDDS_CSharp
{
    // Every generated data class: Clone gives an independent copy, CompareTo
    // 0 for equal contents, DeepCopy copies src into this and returns this.
    public interface IQNDDSDeepCopy : ICloneable, IComparable
    {
        object DeepCopy(object src);
    }

    // Storage shared by both sequence kinds. Lengths and indexes are uint,
    // as the generated loops count; the maximum bounds the length.
    public abstract class SequenceBase<T>
    {
        protected T[] items = new T[0];
        protected uint count = 0;
        protected uint bound = uint.MaxValue;

        public uint maximum()
        {
            return bound;
        }

        // Refused when the current length does not fit the new maximum.
        public bool maximum(uint max)
        {
            if (max < count)
                return false;
            bound = max;
            return true;
        }

        public uint length()
        {
            return count;
        }

        public bool length(uint newLength)
        {
            if (newLength > bound)
                return false;
            Resize(newLength);
            return true;
        }

        // Sets the maximum to max, then the length.
        public bool ensure_length(uint newLength, uint max)
        {
            if (newLength > max)
                return false;
            bound = max;
            Resize(newLength);
            return true;
        }

        public T get_at(uint index)
        {
            if (index >= count)
                throw new IndexOutOfRangeException("sequence index " + index + " >= length " + count);
            return items[index];
        }

        // The storage itself, at least length() long: runs of values are
        // written and read through it in place.
        public T[] get_contiguous_buffer()
        {
            return items;
        }

        public bool set_at(uint index, T value)
        {
            if (index >= count)
                return false;
            items[index] = Store(value);
            return true;
        }

        // Makes this an independent copy of src, maximum included.
        public bool copy(SequenceBase<T> src)
        {
            if (src == null)
                return false;
            bound = src.bound;
            Resize(src.count);
            for (uint i = 0; i < src.count; ++i)
                items[i] = Store(src.items[i]);
            return true;
        }

        // Shorter first, then the first element that differs.
        public int compare(SequenceBase<T> other)
        {
            if (other == null)
                return 1;
            if (count != other.count)
                return count < other.count ? -1 : 1;
            for (uint i = 0; i < count; ++i) {
                int ret = CompareElements(items[i], other.items[i]);
                if (ret != 0)
                    return ret;
            }
            return 0;
        }

        public object Clone()
        {
            SequenceBase<T> c = (SequenceBase<T>)Activator.CreateInstance(GetType());
            c.copy(this);
            return c;
        }

        public int CompareTo(object obj)
        {
            SequenceBase<T> other = obj as SequenceBase<T>;
            if (other == null)
                return -2;
            return compare(other);
        }

        public object DeepCopy(object src)
        {
            copy((SequenceBase<T>)src);
            return this;
        }

        protected abstract T Store(T value);
        protected abstract T MakeElement();
        protected abstract int CompareElements(T a, T b);

        void Resize(uint newLength)
        {
            if (newLength > items.Length) {
                T[] grown = new T[Math.Max(newLength, (uint)items.Length * 2)];
                Array.Copy(items, grown, (int)count);
                items = grown;
            }
            for (uint i = count; i < newLength; ++i)
                items[i] = MakeElement();
            for (uint i = newLength; i < count; ++i)
                items[i] = default(T);
            count = newLength;
        }
    }

    // Elements that are values: base types, enums and strings.
    public class BasicSequence<T> : SequenceBase<T>, IQNDDSDeepCopy
    {
        protected override T Store(T value)
        {
            return value;
        }

        protected override T MakeElement()
        {
            return default(T);
        }

        protected override int CompareElements(T a, T b)
        {
            return Comparer<T>.Default.Compare(a, b);
        }
    }

    // Elements that are data classes: each slot holds its own object.
    public class ObjectSequence<T> : SequenceBase<T>, IQNDDSDeepCopy where T : class, IQNDDSDeepCopy, new()
    {
        protected override T Store(T value)
        {
            if (value == null)
                return new T();
            T c = new T();
            c.DeepCopy(value);
            return c;
        }

        protected override T MakeElement()
        {
            return new T();
        }

        protected override int CompareElements(T a, T b)
        {
            return a.CompareTo(b);
        }
    }

    public class OctetSeq : BasicSequence<byte> {}
    public class CharSeq : BasicSequence<sbyte> {}
    public class ShortSeq : BasicSequence<short> {}
    public class UShortSeq : BasicSequence<ushort> {}
    public class LongSeq : BasicSequence<int> {}
    public class ULongSeq : BasicSequence<uint> {}
    public class LongLongSeq : BasicSequence<long> {}
    public class ULongLongSeq : BasicSequence<ulong> {}
    public class FloatSeq : BasicSequence<float> {}
    public class DoubleSeq : BasicSequence<double> {}
    public class BooleanSeq : BasicSequence<bool> {}

    // Strings compare by their characters' codes, as everywhere in generated code.
    public class StringSeq : BasicSequence<String>
    {
        protected override int CompareElements(String a, String b)
        {
            return String.CompareOrdinal(a, b);
        }
    }
}
