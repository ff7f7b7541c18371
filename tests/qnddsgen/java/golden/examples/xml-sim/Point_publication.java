import M.*;
import com.qndds.infrastructure.*;
import com.qndds.domain.DomainParticipant;
import com.qndds.domain.DomainParticipantFactory;
import com.qndds.topic.Topic;
import com.qndds.publication.Publisher;
import com.qndds.publication.DataWriter;
import com.qndds.publication.DataWriterQos;
import com.qndds.simpleinterface.DDSIF;
public class Point_publication{
    public static void main(String args[]) {
        DomainParticipantFactory dpf = DDSIF.init(
            null,"ExampleApp");
        if (dpf == null) {
            System.out.println("Create DomainParticipantFactory failed.");
            return;
        }
        DomainParticipant dp = DDSIF.create_dp(
            1, "udp_dp");
        if (dp == null) {
            System.out.println("Create DomainParticipant failed.");
            return;
        }
        PointTypeSupport type_support = (PointTypeSupport)PointTypeSupport.get_instance();
        DataWriter raw_dw = DDSIF.pub_topic(
            dp,"example",type_support,"DataWriterReliability", null);
        if (raw_dw == null) {
            System.out.println("Create DataWriter failed.");
            return;
        }
        PointDataWriter dw = (PointDataWriter)(raw_dw);
        Point data = new Point();
        for (int i = 0; i < 10; ++i) {
            // Modify data here

            if (dw.write(data, InstanceHandle_t.HANDLE_NIL_NATIVE) != ReturnCode_t.RETCODE_OK) {
                System.out.println("Write data failed.");
            }
            System.out.println("write a data");
            try{
                Thread.sleep(1000);
            }catch(InterruptedException e){
                e.printStackTrace();
            }
        }
        DDSIF.Finalize();
        return;
    }
};
