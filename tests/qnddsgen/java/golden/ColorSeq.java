
import com.qndds.infrastructure.QNSequence;

public class ColorSeq extends QNSequence<Color> {

    protected Object[] alloc_element(int length) {
        Color[] result = new Color[length];
        for (int i = 0; i < result.length; ++i) {
             result[i] = new Color();
        }
        return result;
    }

    protected Object copy_from_element(Object dstEle, Object srcEle){
        Color typedDst = (Color)dstEle;
        Color typedSrc = (Color)srcEle;
        return typedDst.copy(typedSrc);
    }

    public void pull_from_nativeI(long nativeSeq){

    }

    public void push_to_nativeI(long nativeSeq){

    }
}