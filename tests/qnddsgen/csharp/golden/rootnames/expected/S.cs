using System;

namespace QNDDS_CSharp
{
    public class S : IQNDDSDeepCopy
    {
        public String b = "" ;// @ID(0)
        public M.S m;// @ID(1)
        public M.E e;// @ID(2)

        public S()
        {
            this.m= new M.S();
        }

        public S(S other) : this(){
            Copy(other);
        }

        public object Copy(S typedSrc)
        {
            S typedDst = this;
            typedDst.b =  typedSrc.b;
            typedDst.m.Copy(typedSrc.m);
            typedDst.e =  typedSrc.e;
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
            ret = this.m.CompareTo(typedObj.m);
            if(ret != 0)
            {
                return ret;
            }
            if(this.e.CompareTo(typedObj.e)!= 0)
            {
                if(this.e.CompareTo(typedObj.e)< 0)
                    return -1;
                else
                    return 1;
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