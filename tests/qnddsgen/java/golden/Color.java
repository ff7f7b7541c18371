public class Color {
    public static final Color RED =  new Color(0);

    public static final Color BLUE =  new Color(5);

    private int _ordinal;

    private Color(int ordinal){
        this._ordinal = ordinal;
    }

    public Color(Color other){
        this._ordinal = other.ordinal();
    }

    public Object copy(Color other){
        this._ordinal = other.ordinal();
        return this;
    }

    public Color(){
        _ordinal = 0;
    }

    public final int ordinal(){
        return this._ordinal;
    }

    public final void ordinal(int ordinal){
         this._ordinal = ordinal;
    }

    public static Color valueOf(int ordinal){
        switch (ordinal){
            case 0: return Color.RED;
            case 5: return Color.BLUE;
        }
        return null; 
    }

}