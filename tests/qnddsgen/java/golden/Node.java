
public class Node{
    public int v = 0;// @ID(0)
    public Node self = null;// @ID(1)

    public Node(){

    }

    public Node(Node other){
        this();
        copy(other);
    }

    public Object copy(Object src) {
        Node typedSrc = (Node)src;
        this.v =  typedSrc.v;
        this.self = typedSrc.self == null ? null : com.qndds.infrastructure.Nesting.deeper(typedSrc.self, Node::new);
        return this;
    }
}