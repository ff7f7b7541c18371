public class PointAlias extends Point {

}