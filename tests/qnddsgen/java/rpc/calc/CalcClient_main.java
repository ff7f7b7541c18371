import com.qndds.domain.DomainParticipantFactory;
import com.qndds.rpc.ClientParams;
import com.qndds.rpc.qntype.*;

public class CalcClient_main{
    public static void main(String args[]) {
        DomainParticipantFactory.get_instance();
        ClientParams CalcClnParams = new ClientParams();
        CalcClient Calcclient = new CalcClient(CalcClnParams);
        //@todo 在此处调用远程操作

        Calcclient.destroy();
        DomainParticipantFactory.finalize_instance();
    }
};
