// Untyped and typed data writers and readers of the QNDDS C# binding; the
// typed classes the generator writes derive from the generic ones here.
using System;

namespace QNDDS_CSharp
{
    public class DataWriter
    {
    }

    public class DataReader
    {
    }

    public class QNDDSDataWriterCSharp<T> : DataWriter where T : class, IQNDDSDeepCopy, new()
    {
        protected DataWriter impl;

        public QNDDSDataWriterCSharp(DataWriter impl)
        {
            this.impl = impl;
        }

        public DataWriter untyped()
        {
            return impl;
        }
    }

    public class QNDDSDataReaderCSharp<T, TSeq> : DataReader where T : class, IQNDDSDeepCopy, new()
        where TSeq : ObjectSequence<T>, new()
    {
        protected DataReader impl;

        public QNDDSDataReaderCSharp(DataReader impl)
        {
            this.impl = impl;
        }

        public DataReader untyped()
        {
            return impl;
        }
    }
}
