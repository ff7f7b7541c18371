
public class Derived extends Point{
    public Color c = new Color();// @ID(5)
    public String label = "";// @ID(6)
    public Triple t = new Triple();// @ID(7)
    public int count = 0;// @ID(8)
    public Point[] pairs = new Point[6];// @ID(9)
    public double[] grid = new double[6];// @ID(10)
    public Node next = null;// @ID(11)

    public Derived(){

        for( int i = 0;i < 6;++i) {
            this.pairs[i] = new Point();
        }
    }

    public Derived(Derived other){
        this();
        copy(other);
    }

    public Object copy(Object src) {
        super.copy(src);
        Derived typedSrc = (Derived)src;
        this.c = new Color(typedSrc.c);
        this.label =  typedSrc.label;
        this.t.copy(typedSrc.t);
        this.count =  typedSrc.count;
        for(int i = 0;i < 6;++i){
            this.pairs[i].copy(typedSrc.pairs[i]);
        }
        this.grid = typedSrc.grid.clone();
        this.next = typedSrc.next == null ? null : com.qndds.infrastructure.Nesting.deeper(typedSrc.next, Node::new);
        return this;
    }
}