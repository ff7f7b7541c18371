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
        DomainParticipant dp = DomainParticipantFactory.get_instance().create_participant(
            1, DomainParticipantFactory.PARTICIPANT_QOS_DEFAULT, null, StatusKind.STATUS_MASK_NONE);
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
        if (type_support.register_type(dp, null) != ReturnCode_t.RETCODE_OK) {
            System.out.println("Register type failed.");
            return;
        }
        Topic topic = dp.create_topic(
            "TestTopicName",type_support.get_type_name(), DomainParticipant.TOPIC_QOS_DEFAULT,
            null, StatusKind.STATUS_MASK_NONE);
        if (topic == null) {
            System.out.println("Create Topic failed.");
            return;
        }
        DataWriterQos dw_qos = new DataWriterQos();
        if (pub.get_default_datawriter_qos(dw_qos) != ReturnCode_t.RETCODE_OK) {
            System.out.println("Get default DataWriterQos failed.");
            return;
        }
        // Modify DataWriterQos here

        DataWriter raw_dw = pub.create_datawriter(topic, dw_qos, null, StatusKind.STATUS_MASK_NONE);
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
            System.out.println("Write a data .");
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
