import com.qndds.subscription.DataReaderImpl;

public class ByColorDataReader extends DataReaderImpl<ByColor, ByColorSeq>{
}