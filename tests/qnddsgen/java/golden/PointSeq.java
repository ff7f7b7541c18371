import com.qndds.infrastructure.QNSequence;

public class PointSeq extends QNSequence<Point> {

    protected Object[] alloc_element(int length) {
        Point[] result = new Point[length];
        for (int i = 0; i < result.length; ++i) {
             result[i] = new Point();
        }
        return result;
    }

    protected Object copy_from_element(Object dstEle, Object srcEle){
        Point typedDst = (Point)dstEle;
        Point typedSrc = (Point)srcEle;
        return typedDst.copy(typedSrc);
    }

    public void pull_from_nativeI(long nativeSeq){

    }

    public void push_to_nativeI(long nativeSeq){

    }
}