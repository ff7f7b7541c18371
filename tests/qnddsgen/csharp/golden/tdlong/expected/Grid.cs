using System;

namespace QNDDS_CSharp
{
    public class GridSeq : QNDDS_CSharp.LongSeq{};
}
