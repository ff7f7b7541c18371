using System;

namespace QNDDS_CSharp
{
    namespace M
    {
        public enum E
        {
            A = 0,
            B = 5
        }
    }
}