using System;
using System.Collections.Generic;
using System.Linq;
using System.Text;
using System.Threading.Tasks;
using QNDDS_CSharp;

namespace QNDDS_CSharp
{
    namespace A
    {
        namespace B
        {
            public class SDataReader : QNDDSDataReaderCSharp<S,SSeq>
            {
                public SDataReader(DataReader impl) : base(impl)
                {

                }
            }
        }
    }
}
