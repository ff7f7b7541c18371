import M.*;
import com.qndds.infrastructure.*;
import com.qndds.domain.DomainParticipant;
import com.qndds.domain.DomainParticipantFactory;
import com.qndds.topic.Topic;
import com.qndds.publication.Publisher;
import com.qndds.publication.DataWriter;
import com.qndds.publication.DataWriterQos;

public class Point_publication{
    public static void main(String args[]) {
        DomainParticipantFactory dpf = DomainParticipantFactory.get_instance_w_profile(
            null,"default_lib","default_profile","ExampleApp");
        if (dpf == null) {
            System.out.println("Create DomainParticipantFactory failed.");
            return;
        }
        DomainParticipant dp = dpf.create_participant_with_qos_profile(
            1, "default_lib","default_profile","udp_dp", null, StatusKind.STATUS_MASK_NONE);
        if (dp == null) {
            System.out.println("Create DomainParticipant failed.");
            return;
        }
        Publisher pub = dp.create_publisher(
            DomainParticipant.PUBLISHER_QOS_DEFAULT, null, StatusKind.STATUS_MASK_NONE);
        if (pub == null) {
            System.out.println("Create Publisher failed.");
            return;
        }
        PointTypeSupport type_support = (PointTypeSupport)PointTypeSupport.get_instance();
        DataWriter raw_dw = pub.create_datawriter_with_topic_and_qos_profile(
            "example",type_support,"default_lib","default_profile","DataWriterReliability", null, StatusKind.STATUS_MASK_NONE);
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
        if(ReturnCode_t.RETCODE_OK != dp.delete_contained_entities()){
            System.out.println("DomainParticipant delete contained entities failed.");
            return;
        }
        if(ReturnCode_t.RETCODE_OK != DomainParticipantFactory.get_instance().delete_participant(dp)){
            System.out.println("DomainParticipantfactory delete domainparticipant failed.");
            return;
        }
        if(ReturnCode_t.RETCODE_OK != DomainParticipantFactory.get_instance().finalize_instance()){
            System.out.println("DomainParticipantfactory finalize instance failed.");
            return;
        }
    }
};
