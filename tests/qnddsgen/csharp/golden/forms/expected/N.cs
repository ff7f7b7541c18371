using System;

namespace QNDDS_CSharp
{
    namespace M
    {
        public class N : IQNDDSDeepCopy
        {
            public int v;// @ID(0)

            public N()
            {
            }

            public N(N other) : this(){
                Copy(other);
            }

            public object Copy(N typedSrc)
            {
                N typedDst = this;
                typedDst.v =  typedSrc.v;
                return this;
            }
            public object Clone()
            {
                N  typedDst = new N();
                typedDst.Copy(this);
                return typedDst;
            }

            public int CompareTo(object obj)
            {
                if(obj.GetType() != this.GetType())
                {
                    return -2;
                }
                N typedObj = (N)obj;
                int ret = 0;
                if(this.v.CompareTo(typedObj.v)!= 0)
                {
                    if(this.v.CompareTo(typedObj.v)< 0)
                        return -1;
                    else
                        return 1;
                }
                return ret;
            }
            public object DeepCopy(object src)
            {
                this.Copy((N)src);
                return this;
            }
        }
    }
}