using System;

namespace QNDDS_CSharp
{
    namespace N
    {
        public class Other : IQNDDSDeepCopy
        {
            public int o;// @ID(0)

            public Other()
            {
            }

            public Other(Other other) : this(){
                Copy(other);
            }

            public object Copy(Other typedSrc)
            {
                Other typedDst = this;
                typedDst.o =  typedSrc.o;
                return this;
            }
            public object Clone()
            {
                Other  typedDst = new Other();
                typedDst.Copy(this);
                return typedDst;
            }

            public int CompareTo(object obj)
            {
                if(obj.GetType() != this.GetType())
                {
                    return -2;
                }
                Other typedObj = (Other)obj;
                int ret = 0;
                if(this.o.CompareTo(typedObj.o)!= 0)
                {
                    if(this.o.CompareTo(typedObj.o)< 0)
                        return -1;
                    else
                        return 1;
                }
                return ret;
            }
            public object DeepCopy(object src)
            {
                this.Copy((Other)src);
                return this;
            }
        }
    }
}