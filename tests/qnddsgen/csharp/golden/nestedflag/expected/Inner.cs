using System;

namespace QNDDS_CSharp
{
    public class Inner : IQNDDSDeepCopy
    {
        public int x;// @ID(0)

        public Inner()
        {
        }

        public Inner(Inner other) : this(){
            Copy(other);
        }

        public object Copy(Inner typedSrc)
        {
            Inner typedDst = this;
            typedDst.x =  typedSrc.x;
            return this;
        }
        public object Clone()
        {
            Inner  typedDst = new Inner();
            typedDst.Copy(this);
            return typedDst;
        }

        public int CompareTo(object obj)
        {
            if(obj.GetType() != this.GetType())
            {
                return -2;
            }
            Inner typedObj = (Inner)obj;
            int ret = 0;
            if(this.x.CompareTo(typedObj.x)!= 0)
            {
                if(this.x.CompareTo(typedObj.x)< 0)
                    return -1;
                else
                    return 1;
            }
            return ret;
        }
        public object DeepCopy(object src)
        {
            this.Copy((Inner)src);
            return this;
        }
    }
}