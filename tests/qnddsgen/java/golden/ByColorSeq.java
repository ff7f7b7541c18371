
import com.qndds.infrastructure.QNSequence;

public class ByColorSeq extends QNSequence<ByColor> {

    protected Object[] alloc_element(int length) {
        ByColor[] result = new ByColor[length];
        for (int i = 0; i < result.length; ++i) {
             result[i] = new ByColor();
        }
        return result;
    }

    protected Object copy_from_element(Object dstEle, Object srcEle){
        ByColor typedDst = (ByColor)dstEle;
        ByColor typedSrc = (ByColor)srcEle;
        return typedDst.copy(typedSrc);
    }

    public void pull_from_nativeI(long nativeSeq){

    }

    public void push_to_nativeI(long nativeSeq){

    }
}