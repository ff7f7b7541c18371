
public class Empty{

    public Empty(){

    }

    public Empty(Empty other){
        this();
        copy(other);
    }

    public Object copy(Object src) {
        Empty typedSrc = (Empty)src;
        return this;
    }
}