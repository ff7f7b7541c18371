using System;
using System.Collections.Generic;
using System.Linq;
using System.Text;
using System.Threading.Tasks;
using QNDDS_CSharp;

namespace QNDDS_CSharp
{
    namespace N
    {
        public class OtherDataReader : QNDDSDataReaderCSharp<Other,OtherSeq>
        {
            public OtherDataReader(DataReader impl) : base(impl)
            {

            }
        }
    }
}
