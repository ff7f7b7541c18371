import Rpc.*;
import com.qndds.domain.DomainParticipantFactory;
import com.qndds.rpc.ClientParams;
import com.qndds.rpc.qntype.*;

public class RichClient_main{
    public static void main(String args[]) {
        DomainParticipantFactory.get_instance();
        ClientParams RichClnParams = new ClientParams();
        RichClient Richclient = new RichClient(RichClnParams);
        //@todo 在此处调用远程操作

        Richclient.destroy();
        DomainParticipantFactory.finalize_instance();
    }
};
