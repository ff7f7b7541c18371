import com.qndds.infrastructure.*;

public class ByColor {
    public Color _e = new Color(); 
    public int r = 0; // 0
    public String b = ""; // 5
    public Point p = new Point(); // default

    public ByColor(){
    }

    public ByColor(ByColor other){
        this();
        copy(other);
    }

    public Object copy(Object src){
        ByColor typedSrc = (ByColor)src;
        this._e = new Color(typedSrc._e);
        this.r = typedSrc.r;
        this.b = typedSrc.b;
        this.p.copy(typedSrc.p);
        return this;
    }
}