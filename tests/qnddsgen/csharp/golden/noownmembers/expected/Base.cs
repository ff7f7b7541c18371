using System;

namespace QNDDS_CSharp
{
    public class Base : IQNDDSDeepCopy
    {
        public short b;// @ID(0)

        public Base()
        {
        }

        public Base(Base other) : this(){
            Copy(other);
        }

        public object Copy(Base typedSrc)
        {
            Base typedDst = this;
            typedDst.b =  typedSrc.b;
            return this;
        }
        public object Clone()
        {
            Base  typedDst = new Base();
            typedDst.Copy(this);
            return typedDst;
        }

        public int CompareTo(object obj)
        {
            if(obj.GetType() != this.GetType())
            {
                return -2;
            }
            Base typedObj = (Base)obj;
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
            this.Copy((Base)src);
            return this;
        }
    }
}