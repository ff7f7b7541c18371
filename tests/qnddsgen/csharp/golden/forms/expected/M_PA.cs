using System;

namespace QNDDS_CSharp
{
    namespace M
    {
        public class PA : IQNDDSDeepCopy
        {
            private M.P[] arr = new M.P[2];
            public M.P this[int i]
            {
                get { return arr[i]; }
                set { arr[i] = value; }
            }
            public PA()
            {
                for(int i = 0; i < 2; ++i)
                {
                    arr[i] = new M.P();
                }
            }
            public PA(PA other) : this(){
                Copy(other);
            }
            public object Copy(PA typedSrc)
            {
                for(int i = 0; i < 2; ++i)
                {
                    arr[i].Copy(typedSrc.arr[i]);
                }
                return this;
            }
            public object Clone()
            {
                PA typedDst = new PA();
                typedDst.Copy(this);
                return typedDst;
            }
            public int CompareTo(object obj)
            {
                if(obj.GetType() != this.GetType())
                {
                    return -2;
                }
                PA typedObj = (PA)obj;
                int ret = 0;
                for(int i = 0; i < 2; ++i)
                {
                    ret = arr[i].CompareTo(typedObj.arr[i]);
                    if(ret != 0)
                    {
                        return ret;
                    }
                }
                return ret;
            }
            public object DeepCopy(object src)
            {
                this.Copy((PA)src);
                return this;
            }
        }
        public class PASeq : M.PSeq{};
    }
}
