using System;

namespace QNDDS_CSharp
{
    namespace M
    {
        public class W : IQNDDSDeepCopy
        {
            public int _d = 0;
            public int a; //  1 3
            public String s ; //  2
            public M.P p = new M.P(); //  4
            public QNDDS_CSharp.LongSeq q = new QNDDS_CSharp.LongSeq(); //  5
            public short[] arr = new short[4]; //  6
            public M.E e; //  7
            public bool b; //  default

            public W()
            {
                this.p= new M.P();
                this.q= new QNDDS_CSharp.LongSeq();
                this.q.maximum(4);
            }

            public W(W other) : this()
            {
                Copy(other);
            }

            public W Copy(W typedSrc)
            {
                W typedDst = this;
                typedDst._d = typedSrc._d;
                typedDst.a = typedSrc.a;
                typedDst.s = typedSrc.s;
                typedDst.p.Copy(typedSrc.p);
                typedDst.q.copy(typedSrc.q);
                Array.Copy(typedSrc.arr,typedDst.arr,4);
                typedDst.e = typedSrc.e;
                typedDst.b = typedSrc.b;
                return this;
            }
            public object Clone()
            {
                W typedDst = new W();
                typedDst.Copy(this);
                return typedDst;
            }

            public int CompareTo(object obj)
            {
                if(obj.GetType() != this.GetType())
                {
                    return -1;
                }
                W typedObj = (W)obj;
                if(this._d != typedObj._d)
                {
                    return -1;
                }
                int ret = 0;
                switch(this._d)
                {
                    case 1 :
                    case 3 :
                        if(this.a.CompareTo(typedObj.a) != 0)
                        {
                            if(this.a.CompareTo(typedObj.a) < 0)
                                return -1;
                            else
                                return 1;
                        }
                        break;
                    case 2 :
                        ret = String.CompareOrdinal(this.s, typedObj.s);
                        if (ret != 0)
                            return ret;
                        break;
                    case 4 :
                        ret = this.p.CompareTo(typedObj.p);
                        if (ret != 0)
                            return ret;
                        break;
                    case 5 :
                        ret = this.q.compare(typedObj.q);
                        if (ret != 0)
                            return ret;
                        break;
                    case 6 :
                        for(int i = 0; i < 4; ++i)
                        {
                            if(this.arr[i].CompareTo(typedObj.arr[i]) != 0)
                            {
                                if(this.arr[i].CompareTo(typedObj.arr[i]) < 0)
                                    return -1;
                                else
                                    return 1;
                            }
                        }
                        break;
                    case 7 :
                        if(this.e.CompareTo(typedObj.e) != 0)
                        {
                            if(this.e.CompareTo(typedObj.e) < 0)
                                return -1;
                            else
                                return 1;
                        }
                        break;
                    default  :
                        if(this.b.CompareTo(typedObj.b) != 0)
                        {
                            if(this.b.CompareTo(typedObj.b) < 0)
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
                this.Copy((W)src);
                return this;
            }
        }
    }
}