import com.qndds.infrastructure.QNSequence;

public class LabelSeq extends com.qndds.infrastructure.StringSeq {

}