import com.qndds.infrastructure.QNSequence;

public class TripleSeq extends QNSequence<Triple> {

    protected Object[] alloc_element(int length) {
        Triple[] result = new Triple[length];
        for (int i = 0; i < result.length; ++i) {
             result[i] = new Triple();
        }
        return result;
    }

    protected Object copy_from_element(Object dstEle, Object srcEle){
        Triple typedDst = (Triple)dstEle;
        Triple typedSrc = (Triple)srcEle;
        typedDst.copy(typedSrc);
        return typedDst;
    }

    public void pull_from_nativeI(long nativeSeq){

    }

    public void push_to_nativeI(long nativeSeq){

    }
}