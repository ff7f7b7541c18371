using System;

namespace QNDDS_CSharp
{
    namespace B
    {
        public class S : IQNDDSDeepCopy
        {
            public String b = "" ;// @ID(0)
            public A.S inner;// @ID(1)

            public S()
            {
                this.inner= new A.S();
            }

            public S(S other) : this(){
                Copy(other);
            }

            public object Copy(S typedSrc)
            {
                S typedDst = this;
                typedDst.b =  typedSrc.b;
                typedDst.inner.Copy(typedSrc.inner);
                return this;
            }
            public object Clone()
            {
                S  typedDst = new S();
                typedDst.Copy(this);
                return typedDst;
            }

            public int CompareTo(object obj)
            {
                if(obj.GetType() != this.GetType())
                {
                    return -2;
                }
                S typedObj = (S)obj;
                int ret = 0;
                ret = String.CompareOrdinal(this.b, typedObj.b);
                if(ret != 0)
                {
                    return ret;
                }
                ret = this.inner.CompareTo(typedObj.inner);
                if(ret != 0)
                {
                    return ret;
                }
                return ret;
            }
            public object DeepCopy(object src)
            {
                this.Copy((S)src);
                return this;
            }
        }
    }
}