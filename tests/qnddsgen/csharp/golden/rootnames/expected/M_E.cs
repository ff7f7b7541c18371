using System;

namespace QNDDS_CSharp
{
    namespace M
    {
        public enum E
        {
            X = 0
        }
    }
}