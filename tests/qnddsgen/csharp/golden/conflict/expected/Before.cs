using System;

namespace QNDDS_CSharp
{
    public class Before : IQNDDSDeepCopy
    {
        public int b;// @ID(0)

        public Before()
        {
        }

        public Before(Before other) : this(){
            Copy(other);
        }

        public object Copy(Before typedSrc)
        {
            Before typedDst = this;
            typedDst.b =  typedSrc.b;
            return this;
        }
        public object Clone()
        {
            Before  typedDst = new Before();
            typedDst.Copy(this);
            return typedDst;
        }

        public int CompareTo(object obj)
        {
            if(obj.GetType() != this.GetType())
            {
                return -2;
            }
            Before typedObj = (Before)obj;
            int ret = 0;
            if(this.b.CompareTo(typedObj.b)!= 0)
            {
                if(this.b.CompareTo(typedObj.b)< 0)
                    return -1;
                else
                    return 1;
            }
            return ret;
        }
        public object DeepCopy(object src)
        {
            this.Copy((Before)src);
            return this;
        }
    }
}