using System;

namespace QNDDS_CSharp
{
    public class ESeq : QNDDS_CSharp.LongSeq{};
}
