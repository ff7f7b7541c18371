import com.qndds.publication.DataWriterImpl;

public class ByColorDataWriter extends DataWriterImpl<ByColor>{
}