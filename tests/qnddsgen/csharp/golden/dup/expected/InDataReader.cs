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
        namespace K
        {
            public class InDataReader : QNDDSDataReaderCSharp<In,InSeq>
            {
                public InDataReader(DataReader impl) : base(impl)
                {

                }
            }
        }
    }
}
