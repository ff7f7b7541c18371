public class PointAliasDataWriter extends PointDataWriter {
}