import com.qndds.subscription.DataReaderImpl;

public class PointDataReader extends DataReaderImpl<Point, PointSeq>{
}