public class PointAliasDataReader extends PointDataReader {
}