using System;

namespace QNDDS_CSharp
{
    public class Top : IQNDDSDeepCopy
    {
        public int t;// @ID(0)

        public Top()
        {
        }

        public Top(Top other) : this(){
            Copy(other);
        }

        public object Copy(Top typedSrc)
        {
            Top typedDst = this;
            typedDst.t =  typedSrc.t;
            return this;
        }
        public object Clone()
        {
            Top  typedDst = new Top();
            typedDst.Copy(this);
            return typedDst;
        }

        public int CompareTo(object obj)
        {
            if(obj.GetType() != this.GetType())
            {
                return -2;
            }
            Top typedObj = (Top)obj;
            int ret = 0;
            if(this.t.CompareTo(typedObj.t)!= 0)
            {
                if(this.t.CompareTo(typedObj.t)< 0)
                    return -1;
                else
                    return 1;
            }
            return ret;
        }
        public object DeepCopy(object src)
        {
            this.Copy((Top)src);
            return this;
        }
    }
}