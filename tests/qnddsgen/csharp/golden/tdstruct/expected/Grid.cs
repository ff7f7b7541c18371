using System;

namespace QNDDS_CSharp
{
    public class Grid : IQNDDSDeepCopy
    {
        private S[] arr = new S[6];
        public S this[int i]
        {
            get { return arr[i]; }
            set { arr[i] = value; }
        }
        public Grid()
        {
            for(int i = 0; i < 6; ++i)
            {
                arr[i] = new S();
            }
        }
        public Grid(Grid other) : this(){
            Copy(other);
        }
        public object Copy(Grid typedSrc)
        {
            for(int i = 0; i < 6; ++i)
            {
                arr[i].Copy(typedSrc.arr[i]);
            }
            return this;
        }
        public object Clone()
        {
            Grid typedDst = new Grid();
            typedDst.Copy(this);
            return typedDst;
        }
        public int CompareTo(object obj)
        {
            if(obj.GetType() != this.GetType())
            {
                return -2;
            }
            Grid typedObj = (Grid)obj;
            int ret = 0;
            for(int i = 0; i < 6; ++i)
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
            this.Copy((Grid)src);
            return this;
        }
    }
    public class GridSeq : SSeq{};
}
