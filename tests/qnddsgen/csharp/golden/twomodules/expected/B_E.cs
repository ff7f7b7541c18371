using System;

namespace QNDDS_CSharp
{
    namespace B
    {
        public enum E
        {
            Y = 0
        }
    }
}