using System;

namespace QNDDS_CSharp
{
    public class S : IQNDDSDeepCopy
    {
        public int a;// @ID(0)

        public S()
        {
        }

        public S(S other) : this(){
            Copy(other);
        }

        public object Copy(S typedSrc)
        {
            S typedDst = this;
            typedDst.a =  typedSrc.a;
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
            if(this.a.CompareTo(typedObj.a)!= 0)
            {
                if(this.a.CompareTo(typedObj.a)< 0)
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