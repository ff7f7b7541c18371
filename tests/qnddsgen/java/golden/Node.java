
public class Node{
    public int v = 0;// @ID(0)

    public Node(){

    }

    public Node(Node other){
        this();
        copy(other);
    }

    public Object copy(Object src) {
        Node typedSrc = (Node)src;
        this.v =  typedSrc.v;
        return this;
    }
}