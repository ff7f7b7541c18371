using System;

namespace QNDDS_CSharp
{
    public class U : IQNDDSDeepCopy
    {
        public int _d = 0;
        public int a; //  1

        public U()
        {
        }

        public U(U other) : this()
        {
            Copy(other);
        }

        public U Copy(U typedSrc)
        {
            U typedDst = this;
            typedDst._d = typedSrc._d;
            typedDst.a = typedSrc.a;
            return this;
        }
        public object Clone()
        {
            U typedDst = new U();
            typedDst.Copy(this);
            return typedDst;
        }

        public int CompareTo(object obj)
        {
            if(obj.GetType() != this.GetType())
            {
                return -1;
            }
            U typedObj = (U)obj;
            if(this._d != typedObj._d)
            {
                return -1;
            }
            int ret = 0;
            switch(this._d)
            {
                case 1 :
                    if(this.a.CompareTo(typedObj.a) != 0)
                    {
                        if(this.a.CompareTo(typedObj.a) < 0)
                            return -1;
                        else
                            return 1;
                    }
                    break;
            }
            return ret;
        }
        public object DeepCopy(object src)
        {
            this.Copy((U)src);
            return this;
        }
    }
}