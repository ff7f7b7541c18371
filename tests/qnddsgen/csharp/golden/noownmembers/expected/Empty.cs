using System;

namespace QNDDS_CSharp
{
    public class Empty : Base , IQNDDSDeepCopy
    {

        public Empty()
        {
        }

        public Empty(Empty other) : this(){
            Copy(other);
        }

        public object Copy(Empty typedSrc)
        {
            Empty typedDst = this;
            base.Copy(typedSrc);
            return this;
        }
        public object Clone()
        {
            Empty  typedDst = new Empty();
            typedDst.Copy(this);
            return typedDst;
        }

        public int CompareTo(object obj)
        {
            if(obj.GetType() != this.GetType())
            {
                return -2;
            }
            Empty typedObj = (Empty)obj;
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
            this.Copy((Empty)src);
            return this;
        }
    }
}