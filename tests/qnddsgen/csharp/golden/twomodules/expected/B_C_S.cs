using System;

namespace QNDDS_CSharp
{
    namespace B
    {
        namespace C
        {
            public class S : IQNDDSDeepCopy
            {
                public int _d = 0;
                public int v; //  1

                public S()
                {
                }

                public S(S other) : this()
                {
                    Copy(other);
                }

                public S Copy(S typedSrc)
                {
                    S typedDst = this;
                    typedDst._d = typedSrc._d;
                    typedDst.v = typedSrc.v;
                    return this;
                }
                public object Clone()
                {
                    S typedDst = new S();
                    typedDst.Copy(this);
                    return typedDst;
                }

                public int CompareTo(object obj)
                {
                    if(obj.GetType() != this.GetType())
                    {
                        return -1;
                    }
                    S typedObj = (S)obj;
                    if(this._d != typedObj._d)
                    {
                        return -1;
                    }
                    int ret = 0;
                    switch(this._d)
                    {
                        case 1 :
                            if(this.v.CompareTo(typedObj.v) != 0)
                            {
                                if(this.v.CompareTo(typedObj.v) < 0)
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
                    this.Copy((S)src);
                    return this;
                }
            }
        }
    }
}