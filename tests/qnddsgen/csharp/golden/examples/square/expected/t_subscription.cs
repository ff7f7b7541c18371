using System;
using System.Collections.Generic;
using System.Linq;
using System.Text;
using System.Threading;
using QNDDS_CSharp;

namespace M_Square_subscription
{
    public class M_SquareDataReaderListener: DataReaderListener
    {
        // 接收到的数据数量
        public void on_data_available(DataReader the_reader)
        {
            QNDDS_CSharp.M.SquareDataReader dr = (QNDDS_CSharp.M.SquareDataReader)the_reader;
            QNDDS_CSharp.M.SquareSeq dataSeq = new QNDDS_CSharp.M.SquareSeq();
            SampleInfoSeq infoSeq = new SampleInfoSeq();
            ReturnCode_t rtn;
            // 取出接收数据
            rtn = dr.take(dataSeq,infoSeq,Int32.MaxValue,Constants.ANY_SAMPLE_STATE, Constants.ANY_VIEW_STATE,Constants.ANY_INSTANCE_STATE);
            if (rtn != ReturnCode_t.RETCODE_OK)
            {
                System.Console.WriteLine("take data failed");
                return;
            }
            // 遍历读取接受数据并验证内容
            for (uint i = 0; i < infoSeq.length(); ++i)
            {
                // 在使用数据之前，应检查数据的有效性
                if (!infoSeq.get_at(i).valid_data)
                {
                    continue;
                }
                // 打印接收数据
                QNDDS_CSharp.M.SquareTypeSupport.get_instance().print_data(dataSeq.get_at(i));
            }
            // 返还数据空间
            rtn = dr.return_loan(dataSeq, infoSeq);
            if (rtn != ReturnCode_t.RETCODE_OK)
            {
                System.Console.WriteLine("return loan failed");
                return;
            }
        }
        public void on_liveliness_changed(DataReader the_reader, LivelinessChangedStatus status){ }
        public void on_requested_deadline_missed(DataReader the_reader, RequestedDeadlineMissedStatus status){ }
        public void on_requested_incompatible_qos(DataReader the_reader, RequestedIncompatibleQosStatus status){ }
        public void on_sample_lost(DataReader the_reader, SampleLostStatus status){ }
        public void on_sample_rejected(DataReader the_reader, SampleRejectedStatus status){ }
        public void on_subscription_matched(DataReader the_reader, SubscriptionMatchedStatus status){ }
    }
    class Program
    {
        static void Main(string[] args)
        {
            // 域号
            uint domain_id = 80;
            ReturnCode_t rtn;
            DomainParticipant dp = DomainParticipantFactory.get_instance().create_participant(
                domain_id, Constants.DOMAINPARTICIPANT_QOS_DEFAULT, null, Constants.STATUS_MASK_NONE);
            if (dp == null)
            {
                System.Console.WriteLine("Create DomainParticipant failed.");
                return;
            }
            // 注册数据类型 
            rtn = QNDDS_CSharp.M.SquareTypeSupport.get_instance().register_type(dp, null);
            if(rtn != ReturnCode_t.RETCODE_OK)
            {
                System.Console.WriteLine("register type failed");
                return ;
            }
            Topic pTopic = dp.create_topic(
                "TestTopicName", QNDDS_CSharp.M.SquareTypeSupport.get_instance().get_type_name(), Constants.TOPIC_QOS_DEFAULT,
                null, Constants.STATUS_MASK_NONE);
            if (pTopic == null)
            {
                System.Console.WriteLine("Create Topic failed.");
                return;
            }
            Subscriber sub = dp.create_subscriber(
                Constants.SUBSCRIBER_QOS_DEFAULT, null, Constants.STATUS_MASK_NONE);
            if (sub == null)
            {
                System.Console.WriteLine("Create Subscriber failed.");
                return;
            }
            DataReaderQos drQos = new DataReaderQos();
            rtn = sub.get_default_datareader_qos(drQos);
            if (rtn != ReturnCode_t.RETCODE_OK)
            {
                System.Console.WriteLine("Get default DataReaderQos failed.");
                return;
            }
            // 修改DataReaderQos
            
            DataReader rawDr = sub.create_datareader(pTopic, drQos, new M_SquareDataReaderListener(), Constants.STATUS_MASK_ALL);
            if (rawDr == null)
            {
                System.Console.WriteLine("Create DataReader failed.");
                return;
            }
            QNDDS_CSharp.M.SquareDataReader dr = (QNDDS_CSharp.M.SquareDataReader)(rawDr);
            while (true)
            {
                Thread.Sleep(5000);
                System.Console.WriteLine("wait for receive data");
            }
            // 释放DDS资源
            dr.set_listener(null, Constants.STATUS_MASK_ALL);
            rtn = dp.delete_contained_entities();
            if(rtn != ReturnCode_t.RETCODE_OK)
            {
                System.Console.Write("dp delete contained entities failed");
                return;
            }
            rtn = DomainParticipantFactory.get_instance().delete_participant(dp);
            if (rtn != ReturnCode_t.RETCODE_OK)
            {
                System.Console.Write("dpf delete dp failed");
                return;
            }
            rtn = DomainParticipantFactory.finalize_instance();
            if (rtn != ReturnCode_t.RETCODE_OK)
            {
                System.Console.Write("dpf finalize instance failed");
                return;
            }
        }
    }
}
