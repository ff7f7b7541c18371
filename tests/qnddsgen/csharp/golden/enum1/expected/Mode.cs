using System;

namespace QNDDS_CSharp
{
    public enum Mode
    {
        IDLE = 0,
        RUN = 3,
        STOP = 4
    }
}