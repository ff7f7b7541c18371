using System;
using System.Collections.Generic;
using System.Linq;
using System.Text;
using System.Threading;
using QNDDS_CSharp;

namespace M_Square_publication
{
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
            Publisher pub = dp.create_publisher(
                Constants.PUBLISHER_QOS_DEFAULT, null, Constants.STATUS_MASK_NONE);
            if (pub == null)
            {
                System.Console.WriteLine("Create Publisher failed.");
                return;
            }
            DataWriterQos dwQos = new DataWriterQos();
            rtn = pub.get_default_datawriter_qos(dwQos);
            if (rtn != ReturnCode_t.RETCODE_OK)
            {
                System.Console.WriteLine("Get default DataWriterQos failed.");
                return;
            }
            // 修改DataWriterQos
            
            DataWriter rawDw = pub.create_datawriter(pTopic, dwQos, null, Constants.STATUS_MASK_NONE);
            if (rawDw == null)
            {
                System.Console.WriteLine("Create DataWriter failed.");
                return;
            }
            QNDDS_CSharp.M.SquareDataWriter dw = (QNDDS_CSharp.M.SquareDataWriter)(rawDw);
            QNDDS_CSharp.M.Square data = new QNDDS_CSharp.M.Square();
            while (true)
            {
                // 修改数据
                
                rtn = dw.write(data, InstanceHandle_t.HANDLE_NIL_NATIVE);
                if (rtn != ReturnCode_t.RETCODE_OK)
                {
                    System.Console.WriteLine("Write data failed.");
                    return ;
                }
                Thread.Sleep(1000);
            }
            // 释放DDS资源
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
