using System;
using System.Collections.Generic;
using System.Linq;
using System.Text;
using System.Threading.Tasks;
using QNDDS_CSharp;

namespace QNDDS_CSharp
{
    namespace M
    {
        public class LongSeqSeq : BasicSequence<LongSeq>
        {

        }
    }
}
