using System;

namespace QNDDS_CSharp
{
    public class Outer : IQNDDSDeepCopy
    {
        public Inner i;// @ID(0)

        public Outer()
        {
            this.i= new Inner();
        }

        public Outer(Outer other) : this(){
            Copy(other);
        }

        public object Copy(Outer typedSrc)
        {
            Outer typedDst = this;
            typedDst.i.Copy(typedSrc.i);
            return this;
        }
        public object Clone()
        {
            Outer  typedDst = new Outer();
            typedDst.Copy(this);
            return typedDst;
        }

        public int CompareTo(object obj)
        {
            if(obj.GetType() != this.GetType())
            {
                return -2;
            }
            Outer typedObj = (Outer)obj;
            int ret = 0;
            ret = this.i.CompareTo(typedObj.i);
            if(ret != 0)
            {
                return ret;
            }
            return ret;
        }
        public object DeepCopy(object src)
        {
            this.Copy((Outer)src);
            return this;
        }
    }
}