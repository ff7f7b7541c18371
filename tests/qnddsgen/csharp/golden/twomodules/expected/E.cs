using System;

namespace QNDDS_CSharp
{
    namespace A
    {
        public enum E
        {
            X = 0
        }
    }
}