import com.qndds.domain.DomainParticipantFactory;
import com.qndds.rpc.ServiceParams;
import com.qndds.infrastructure.*;
import com.qndds.rpc.qntype.*;

class MyCalcService extends CalcService{
    protected int m_count;
    protected S m_origin = new S();

    public MyCalcService(ServiceParams serParams) {
        super(serParams);
    }

    @Override
    public int add(int a, QNInt b, QNDouble c) {
        //@todo 在此实现具体操作
        return 0;
    }

    @Override
    public void reset() {
        //@todo 在此实现具体操作
    }

    @Override
    public void op(int[] v) {
        //@todo 在此实现具体操作
    }

    @Override
    public void say(String s) {
        //@todo 在此实现具体操作
    }

    @Override
    public int getCount() {
        //@todo 在此实现具体操作
        return 0;
    }

    @Override
    public void setCount(int count) {
        //@todo 在此实现具体操作
    }

    @Override
    public S getOrigin() {
        //@todo 在此实现具体操作
        return new S();
    }

    @Override
    public void setOrigin(S origin) {
        //@todo 在此实现具体操作
    }

}

public class CalcService_main{
    public static void main(String args[]) {
        DomainParticipantFactory.get_instance();
        ServiceParams CalcSerParams = new ServiceParams();
        MyCalcService Calcservice = new MyCalcService(CalcSerParams);
        try{
            Thread.sleep(30000);
        }catch(InterruptedException e){
            e.printStackTrace();
        }
        Calcservice.destroy();
        DomainParticipantFactory.finalize_instance();
    }
};
