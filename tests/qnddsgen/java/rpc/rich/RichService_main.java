import Rpc.*;
import com.qndds.domain.DomainParticipantFactory;
import com.qndds.rpc.ServiceParams;
import com.qndds.infrastructure.*;
import com.qndds.rpc.qntype.*;

class MyRichService extends RichService{
    protected int m_count;
    protected Rpc.Pt m_origin = new Rpc.Pt();

    public MyRichService(ServiceParams serParams) {
        super(serParams);
    }

    @Override
    public int add(int a, QNInt b, QNDouble c) {
        //@todo 在此实现具体操作
        return 0;
    }

    @Override
    public String echo(String s, QNString t, QNString u) {
        //@todo 在此实现具体操作
        return "";
    }

    @Override
    public Rpc.LongList seqop(Rpc.LongList a, Rpc.LongList b, Rpc.LongList c) {
        //@todo 在此实现具体操作
        return new Rpc.LongList();
    }

    @Override
    public Rpc.Pt move(Rpc.Pt p, Rpc.Pt q, Rpc.Pt r) {
        //@todo 在此实现具体操作
        return new Rpc.Pt();
    }

    @Override
    public Rpc.Color next(Rpc.Color c, Rpc.Color d, Rpc.Color e) {
        //@todo 在此实现具体操作
        return new Rpc.Color();
    }

    @Override
    public void fill(int[] v, int[] w, int[] x) {
        //@todo 在此实现具体操作
    }

    @Override
    public void nothing() {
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
    public Rpc.Pt getOrigin() {
        //@todo 在此实现具体操作
        return new Rpc.Pt();
    }

    @Override
    public void setOrigin(Rpc.Pt origin) {
        //@todo 在此实现具体操作
    }

}

public class RichService_main{
    public static void main(String args[]) {
        DomainParticipantFactory.get_instance();
        ServiceParams RichSerParams = new ServiceParams();
        MyRichService Richservice = new MyRichService(RichSerParams);
        try{
            Thread.sleep(30000);
        }catch(InterruptedException e){
            e.printStackTrace();
        }
        Richservice.destroy();
        DomainParticipantFactory.finalize_instance();
    }
};
