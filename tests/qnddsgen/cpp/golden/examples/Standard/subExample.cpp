/*
 * Subscribes to the topic "example" in domain 1 and prints each valid sample as it arrives. main
 * builds the chain in the order the DDS calls need: factory, participant, registered type, topic,
 * subscriber, then the reader with its listener. Each step uses the object made before it, so a
 * failure prints a message where there is one, waits for a key and ends with -1. After setup main
 * only sleeps; the work happens in the listener callback, which takes samples from the reader and
 * hands their buffers back.
 */
#include "DomainParticipantFactory.h"
#include "DomainParticipant.h"
#include "DefaultQos.h"
#include "Subscriber.h"
#include "DataReader.h"
#include "Topic.h"
#include "DataReaderListener.h"
#include "$fileName$.h"
#include "$fileName$DataReader.h"
#include "$fileName$TypeSupport.h"
#include <stdio.h>
#include <string.h>

// 继承DataReaderListener实现自定义的数据读者回调接口
class  Mylistener : public DDS::DataReaderListener
{
     // 数据到达回调函数
    void on_data_available(DDS::DataReader *the_reader)
    {
        printf("received data : \n");
        // 转化为类型安全的数据读者接口
        $exampleName$DataReader *exampleReader = dynamic_cast<$exampleName$DataReader*> (the_reader);
        $exampleName$Seq dataValues;
        DDS::SampleInfoSeq sampleInfos;
        DDS::ReturnCode_t rtn;
        // dynamic_cast on a pointer gives NULL when the reader is of another type, so this must be
        // tested before take is called.
        if (exampleReader == NULL)
        {
            printf("datareader error\n");
            return;
        }
        // take removes the samples from the reader, so they are not delivered again. Both
        // sequences are passed in empty, which lets the reader lend its own buffers. One call
        // yields 100 samples at most.
        rtn = exampleReader->take(
            dataValues,
            sampleInfos,
            100,
            DDS::ANY_SAMPLE_STATE,
            DDS::ANY_VIEW_STATE,
            DDS::ANY_INSTANCE_STATE);
        if (rtn != DDS::RETCODE_OK)
        {
            printf("take failed.\n");
            return;
        }
        for (unsigned int i = 0; i < sampleInfos.length(); i++)
        {
            // 在使用数据之前，应检查数据的有效性
            if (!sampleInfos[i].valid_data)
            {
                // A sample without valid data only reports a change of instance state, so its
                // dataValues entry must not be printed. Skipping with continue still reaches
                // return_loan below.
                continue;
            }
            // TODO 在此处添加对数据的处理逻辑
            $exampleName$PrintData(&dataValues[i]);
        }
        // Gives the lent buffers back to the reader; dataValues and sampleInfos must not be used
        // after this.
        exampleReader->return_loan(dataValues, sampleInfos);
        return;
    }
};
int main()
{
    // 设置域号
    DDS::DomainId_t domainId = 1;
    // 获取参与者工厂实例
    DDS::DomainParticipantFactory* factory = DDS::DomainParticipantFactory::get_instance();
    if (factory == NULL)
    {
        getchar();
        return -1;
    }
    // 域参与者
    DDS::DomainParticipantQos dpQos;
    factory->get_default_participant_qos(dpQos);
    // TODO 在这里修改DomainParticipantQos

    // 创建域参与者
    DDS::DomainParticipant *participant = factory->create_participant(
        domainId,
        dpQos,
        NULL,
        DDS::STATUS_MASK_NONE);
    if (participant == NULL)
    {
        printf("create participant failed.\n");
        getchar();
        return -1;
    }
    // 注册数据类型
    const DDS_Char* typeName = $exampleName$TypeSupport::get_instance()->get_type_name();
    // The topic below is created with the same typeName, so registration has to succeed first.
    DDS::ReturnCode_t rtn = $exampleName$TypeSupport::get_instance()->register_type(
        participant,
        typeName);
    if (rtn != DDS::RETCODE_OK)
    {
        printf("register type failed.\n");
        getchar();
        return -1;
    }
    // 创建主题
    DDS::Topic *topic = participant->create_topic(
        "example",
        typeName,
        DDS::TOPIC_QOS_DEFAULT,
        NULL,
        DDS::STATUS_MASK_NONE);
    if (topic == NULL)
    {
        printf("create topic failed.\n");
        getchar();
        return -1;
    }
    // 创建订阅者
    DDS::Subscriber *subscriber = participant->create_subscriber(
        DDS::SUBSCRIBER_QOS_DEFAULT,
        NULL,
        DDS::STATUS_MASK_NONE);
    if (subscriber == NULL)
    {
        printf("create subscriber failed.\n");
        getchar();
        return -1;
    }
    // 监听器
    Mylistener *listener = new Mylistener;
    // 创建数据读者
    DDS::DataReaderQos readerQos;
    // The defaults are loaded before depth is set to 5; the other way round they would overwrite
    // it.
    subscriber->get_default_datareader_qos(readerQos);
    // TODO 在此处修改数据读者QoS
    readerQos.history.depth = 5;
    DDS::DataReader *reader = subscriber->create_datareader(
        topic,
        readerQos,
        listener,
        DDS::STATUS_MASK_ALL);
    // A NULL reader also casts to NULL, so the one test below covers both a failed creation and a
    // wrong type.
    $exampleName$DataReader *exampleReader = dynamic_cast<$exampleName$DataReader*> (reader);
    if(exampleReader == NULL)
    {
        printf("create datareader failed.\n");
        getchar();
        return -1;
    }
    // Keeps the process alive while the listener receives data.
    while(true)
    {
        QNSleep(1000);
    }
    //回收DDS资源
    exampleReader->set_listener(NULL,  DDS::STATUS_MASK_NONE);
    delete listener;
    listener = NULL;
    if(participant->delete_contained_entities() != DDS::RETCODE_OK)
    {
        printf("DomainParticipant delete contained entities failed");
        getchar();
        return -1;
    }
    if(DDS::DomainParticipantFactory::get_instance()->delete_participant(participant) != DDS::RETCODE_OK)
    {
        printf("DomainParticipantFactory delete DomainParticipant failed");
        getchar();
        return -1;
    }
    if(DDS::DomainParticipantFactory::get_instance()->finalize_instance() != DDS::RETCODE_OK)
    {
        printf("DomainParticipantFactory finalize instance failed");
        getchar();
        return -1;
    }
    return 0;
}
