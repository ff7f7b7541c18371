using System;

namespace QNDDS_CSharp
{
    namespace M
    {
        public class P : IQNDDSDeepCopy
        {
            public short p;// @ID(0)

            public P()
            {
            }

            public P(P other) : this(){
                Copy(other);
            }

            public object Copy(P typedSrc)
            {
                P typedDst = this;
                typedDst.p =  typedSrc.p;
                return this;
            }
            public object Clone()
            {
                P  typedDst = new P();
                typedDst.Copy(this);
                return typedDst;
            }

            public int CompareTo(object obj)
            {
                if(obj.GetType() != this.GetType())
                {
                    return -2;
                }
                P typedObj = (P)obj;
                int ret = 0;
                if(this.p.CompareTo(typedObj.p)!= 0)
                {
                    if(this.p.CompareTo(typedObj.p)< 0)
                        return -1;
                    else
                        return 1;
                }
                return ret;
            }
            public object DeepCopy(object src)
            {
                this.Copy((P)src);
                return this;
            }
        }
    }
}