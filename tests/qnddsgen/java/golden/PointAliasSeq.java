import com.qndds.infrastructure.QNSequence;

public class PointAliasSeq extends PointSeq {

}