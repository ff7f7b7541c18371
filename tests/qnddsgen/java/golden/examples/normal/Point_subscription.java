import M.*;
import com.qndds.infrastructure.*;
import com.qndds.domain.DomainParticipant;
import com.qndds.domain.DomainParticipantFactory;
import com.qndds.topic.Topic;
import com.qndds.subscription.Subscriber;
import com.qndds.subscription.DataReader;
import com.qndds.subscription.DataReaderQos;
import com.qndds.subscription.DataReaderListener;

class PointDataReaderListener implements DataReaderListener{
    @Override
    public void on_requested_deadline_missed(DataReader dataReader, RequestedDeadlineMissedStatus requestedDeadlineMissedStatus) {
    }
    @Override
    public void on_requested_incompatible_qos(DataReader dataReader, RequestedIncompatibleQosStatus requestedIncompatibleQosStatus) {
    }
    @Override
    public void on_sample_rejected(DataReader dataReader, SampleRejectedStatus sampleRejectedStatus) {
    }
    @Override
    public void on_liveliness_changed(DataReader dataReader, LivelinessChangedStatus livelinessChangedStatus) {
    }
    @Override
    public void on_data_available(DataReader dataReader) {
        PointDataReader reader = (PointDataReader)(dataReader); 
        PointSeq data_seq = new PointSeq(); 
        SampleInfoSeq info_seq = new SampleInfoSeq();
        if (reader.take(data_seq, info_seq, Integer.MAX_VALUE,
            SampleStateKind.ANY_SAMPLE_STATE, ViewStateKind.ANY_VIEW_STATE, InstanceStateKind.ANY_INSTANCE_STATE) != ReturnCode_t.RETCODE_OK) {
            System.out.println("Get data failed.");
            return;
        }
        for (int i = 0; i < info_seq.length(); ++i) {
            if(!info_seq.get_at(i).valid_data) {
                continue;
            }
            // user operation
            System.out.println("Receive data.");
        }
        reader.return_loan(data_seq, info_seq);
    }
    @Override
    public void on_data_arrived(DataReader dataReader, Object obj, SampleInfo sampleInfo) {
    }
    @Override
    public void on_sample_lost(DataReader dataReader, SampleLostStatus sampleLostStatus) {
    }
    @Override
    public void on_subscription_matched(DataReader dataReader, SubscriptionMatchedStatus subscriptionMatchedStatus) {
    }
};

public class Point_subscription{
    public static void main(String args[]) {
        DomainParticipant dp = DomainParticipantFactory.get_instance().create_participant(
            1, DomainParticipantFactory.PARTICIPANT_QOS_DEFAULT, null, StatusKind.STATUS_MASK_NONE);
        if (dp == null) {
            System.out.println("Create DomainParticipant failed.");
            return;
        }
        Subscriber sub = dp.create_subscriber(
            DomainParticipant.SUBSCRIBER_QOS_DEFAULT, null, StatusKind.STATUS_MASK_NONE);
        if (sub == null) {
            System.out.println("Create Subscriber failed.");
            return;
        }
        PointTypeSupport type_support = (PointTypeSupport)PointTypeSupport.get_instance();
        if (type_support.register_type(dp, null) != ReturnCode_t.RETCODE_OK) {
            System.out.println("Register type failed.");
            return;
        }
        Topic topic = dp.create_topic(
            "TestTopicName", type_support.get_type_name(), DomainParticipant.TOPIC_QOS_DEFAULT,
            null, StatusKind.STATUS_MASK_NONE);
        if (topic == null) {
            System.out.println("Create Topic failed.");
            return;
        }
        DataReaderQos dr_qos = new DataReaderQos();
        if (sub.get_default_datareader_qos(dr_qos) != ReturnCode_t.RETCODE_OK) {
            System.out.println("Get default DataReaderQos failed.");
            return;
        }
        // Modify DataReaderQos here

        PointDataReaderListener dr_listener = new PointDataReaderListener();
        DataReader raw_dr = sub.create_datareader(topic, dr_qos, dr_listener, StatusKind.STATUS_MASK_ALL);
        if (raw_dr == null) {
            System.out.println("Create DataReader failed.");
            return;
        }
        try{
            Thread.sleep(1000);
        }catch(InterruptedException e){
            e.printStackTrace();
        }
        //release dds resource
        raw_dr.set_listener(null, StatusKind.STATUS_MASK_NONE);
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
