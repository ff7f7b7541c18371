using System;

namespace QNDDS_CSharp
{
    public class UAlias : U{};
    public class UAliasSeq : USeq{};
}
