using System;

namespace QNDDS_CSharp
{
    namespace M
    {
        public class D : M.P , IQNDDSDeepCopy
        {
            public int id;// @ID(1) @Key
            public uint count;// @ID(7)
            public bool flag;// @ID(8)
            public M.E e;// @ID(9)
            public String s = "" ;// @ID(10)
            public String[] tags = new String[4];// @ID(11)
            public int[] grid = new int[6];// @ID(12)
            public QNDDS_CSharp.ShortSeq bounded;// @ID(13)
            public M.PSeq objects;// @ID(14)
            public M.P inner;// @ID(15)
            public M.P[] inners = new M.P[2];// @ID(16)
            public int alias;// @ID(17)
            public int[] aliases = new int[3];// @ID(18)
            public M.PA pair;// @ID(19)
            public QNDDS_CSharp.LongSeq[]seqs = new QNDDS_CSharp.LongSeq[2];// @ID(20)
            public M.N next;// @ID(21)

            public D()
            {
                this.bounded = new QNDDS_CSharp.ShortSeq();
                this.bounded.maximum(10);
                this.objects = new M.PSeq();
                this.objects.maximum(255);
                this.inner= new M.P();
                for(int i = 0; i < 2; ++i)
                {
                    this.inners[i] = new M.P();
                }
                this.pair= new M.PA();
                for(int i = 0; i < 2; ++i)
                {
                    this.seqs[i] = new QNDDS_CSharp.LongSeq();
                    this.seqs[i].maximum(2);
                }
            }

            public D(D other) : this(){
                Copy(other);
            }

            public object Copy(D typedSrc)
            {
                D typedDst = this;
                base.Copy(typedSrc);
                typedDst.id =  typedSrc.id;
                typedDst.count =  typedSrc.count;
                typedDst.flag =  typedSrc.flag;
                typedDst.e =  typedSrc.e;
                typedDst.s =  typedSrc.s;
                Array.Copy(typedSrc.tags,typedDst.tags,4);
                Array.Copy(typedSrc.grid,typedDst.grid,6);
                typedDst.bounded.copy(typedSrc.bounded);
                typedDst.objects.copy(typedSrc.objects);
                typedDst.inner.Copy(typedSrc.inner);
                for(int i = 0; i < 2; ++i)
                {
                    typedDst.inners[i].Copy(typedSrc.inners[i]);
                }
                typedDst.alias =  typedSrc.alias;
                Array.Copy(typedSrc.aliases,typedDst.aliases,3);
                typedDst.pair.Copy(typedSrc.pair);
                for(int i = 0; i < 2; ++i)
                {
                    typedDst.seqs[i].copy(typedSrc.seqs[i]);
                }
                typedDst.next = typedSrc.next == null ? null : SampleNesting.deeper(() => (M.N)typedSrc.next.Clone());
                return this;
            }
            public object Clone()
            {
                D  typedDst = new D();
                typedDst.Copy(this);
                return typedDst;
            }

            public int CompareTo(object obj)
            {
                if(obj.GetType() != this.GetType())
                {
                    return -2;
                }
                D typedObj = (D)obj;
                int ret = 0;
                if(this.p.CompareTo(typedObj.p)!= 0)
                {
                    if(this.p.CompareTo(typedObj.p)< 0)
                        return -1;
                    else
                        return 1;
                }
                if(this.id.CompareTo(typedObj.id)!= 0)
                {
                    if(this.id.CompareTo(typedObj.id)< 0)
                        return -1;
                    else
                        return 1;
                }
                if(this.count.CompareTo(typedObj.count)!= 0)
                {
                    if(this.count.CompareTo(typedObj.count)< 0)
                        return -1;
                    else
                        return 1;
                }
                if(this.flag.CompareTo(typedObj.flag)!= 0)
                {
                    if(this.flag.CompareTo(typedObj.flag)< 0)
                        return -1;
                    else
                        return 1;
                }
                if(this.e.CompareTo(typedObj.e)!= 0)
                {
                    if(this.e.CompareTo(typedObj.e)< 0)
                        return -1;
                    else
                        return 1;
                }
                ret = String.CompareOrdinal(this.s, typedObj.s);
                if(ret != 0)
                {
                    return ret;
                }
                for(int i = 0; i < 4; ++i)
                {
                    ret = String.CompareOrdinal(this.tags[i], typedObj.tags[i]);
                    if(ret != 0)
                    {
                        return -1;
                    }
                }
                for(int i = 0; i < 6; ++i)
                {
                    if(this.grid[i].CompareTo(typedObj.grid[i]) != 0)
                    {
                        if(this.grid[i].CompareTo(typedObj.grid[i]) < 0)
                            return -1;
                        else
                            return 1;
                    }
                }
                ret = this.bounded.compare(typedObj.bounded);
                if(ret != 0)
                {
                    return ret;
                }
                ret = this.objects.compare(typedObj.objects);
                if(ret != 0)
                {
                    return ret;
                }
                ret = this.inner.CompareTo(typedObj.inner);
                if(ret != 0)
                {
                    return ret;
                }
                for(int i = 0; i < 2; ++i)
                {
                    ret = this.inners[i].CompareTo(typedObj.inners[i]);
                    if(ret != 0)
                    {
                        return -1;
                    }
                }
                if(this.alias.CompareTo(typedObj.alias)!= 0)
                {
                    if(this.alias.CompareTo(typedObj.alias)< 0)
                        return -1;
                    else
                        return 1;
                }
                for(int i = 0; i < 3; ++i)
                {
                    if(this.aliases[i].CompareTo(typedObj.aliases[i]) != 0)
                    {
                        if(this.aliases[i].CompareTo(typedObj.aliases[i]) < 0)
                            return -1;
                        else
                            return 1;
                    }
                }
                ret = this.pair.CompareTo(typedObj.pair);
                if(ret != 0)
                {
                    return ret;
                }
                for(int i = 0; i < 2; ++i)
                {
                    ret = this.seqs[i].compare(typedObj.seqs[i]);
                    if(ret != 0)
                    {
                        return -1;
                    }
                }
                if(this.next == null || typedObj.next == null)
                {
                    if(this.next != typedObj.next)
                        return this.next == null ? -1 : 1;
                }
                else
                {
                    ret = SampleNesting.deeper(() => this.next.CompareTo(typedObj.next));
                    if(ret != 0)
                    {
                        return ret;
                    }
                }
                return ret;
            }
            public object DeepCopy(object src)
            {
                this.Copy((D)src);
                return this;
            }
        }
    }
}