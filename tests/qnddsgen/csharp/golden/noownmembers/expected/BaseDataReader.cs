using System;
using System.Collections.Generic;
using System.Linq;
using System.Text;
using System.Threading.Tasks;
using QNDDS_CSharp;

namespace QNDDS_CSharp
{
    public class BaseDataReader : QNDDSDataReaderCSharp<Base,BaseSeq>
    {
        public BaseDataReader(DataReader impl) : base(impl)
        {

        }
    }
}
