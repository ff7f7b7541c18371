package pkgroot.A.M;


public class S{
    public int v = 0;// @ID(0)

    public S(){

    }

    public S(S other){
        this();
        copy(other);
    }

    public Object copy(Object src) {
        S typedSrc = (S)src;
        this.v =  typedSrc.v;
        return this;
    }
}