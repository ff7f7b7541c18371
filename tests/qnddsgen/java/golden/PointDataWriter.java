import com.qndds.publication.DataWriterImpl;

public class PointDataWriter extends DataWriterImpl<Point>{
}