using System;

namespace QNDDS_CSharp
{
    public enum One
    {
        ONLY = 0
    }
}