using System;

namespace QNDDS_CSharp
{
    namespace M
    {
        public class LSeq : QNDDS_CSharp.LongSeq{};
    }
}
