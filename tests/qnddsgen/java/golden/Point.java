
public class Point{
    public int x = 0;// @ID(0)
    public int[] a = new int[4];// @ID(1)
    public com.qndds.infrastructure.LongSeq bounded = new com.qndds.infrastructure.LongSeq();// @ID(2)
    public com.qndds.infrastructure.ShortSeq free = new com.qndds.infrastructure.ShortSeq();// @ID(3)
    public int id = 0;// @ID(4) @Key

    public Point(){

        this.bounded.maximum(10);
        this.free.maximum(255);
    }

    public Point(Point other){
        this();
        copy(other);
    }

    public Object copy(Object src) {
        Point typedSrc = (Point)src;
        this.x =  typedSrc.x;
        this.a = typedSrc.a.clone();
        this.bounded.copy(typedSrc.bounded);
        this.free.copy(typedSrc.free);
        this.id =  typedSrc.id;
        return this;
    }
}