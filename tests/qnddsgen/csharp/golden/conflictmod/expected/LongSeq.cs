using System;

namespace QNDDS_CSharp
{
    namespace M
    {
        public enum LongSeq
        {
            A = 0
        }
    }
}