public class PointAliasTypeSupport extends PointTypeSupport {

}