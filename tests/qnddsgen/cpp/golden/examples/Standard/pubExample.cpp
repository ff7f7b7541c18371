#include "DomainParticipantFactory.h"
#include "DomainParticipant.h"
#include "DefaultQos.h"
#include "Publisher.h"
#include "DataWriter.h"
#include "$fileName$TypeSupport.h"
#include "$fileName$DataWriter.h"
#include "$fileName$.h"
#include "QNSleep.h"
#include <stdio.h>
#include <string.h>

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
    // 创建发布者
    DDS::Publisher *publisher = participant->create_publisher(
        DDS::PUBLISHER_QOS_DEFAULT,
        NULL,
        DDS::STATUS_MASK_NONE);
    if (publisher == NULL)
    {
        printf("create publisher failed.\n");
        getchar();
        return -1;
    }
    // 创建数据写者 
    DDS::DataWriterQos writerQos;
    publisher->get_default_datawriter_qos(writerQos);
    //TODO 在这里修改数据写者Qos
    writerQos.history.depth = 5;
    DDS::DataWriter *writer = publisher->create_datawriter(
        topic,
        writerQos,
        NULL,
        DDS::STATUS_MASK_NONE);
    // 转化为类型相关的数据写者
    $exampleName$DataWriter *exampleWriter = dynamic_cast<$exampleName$DataWriter*> (writer);
    if (exampleWriter == NULL)
    {
        printf("create datawriter failed.\n");
        getchar();
        return -1;
    }
    // 创建数据样本
    $exampleName$ data;
    $exampleName$Initialize(&data);
    //仅对有key的数据调用以下函数
    DDS::InstanceHandle_t handle = exampleWriter->register_instance(data);
    //发送数据
    while (true)
    {
        //TODO 在此处修改样本值 
        rtn = exampleWriter->write(data, handle);
        if (rtn != DDS::RETCODE_OK)
        {
            printf("write data failed.");
            QNSleep(1000);
            continue;
        }
        printf("send a data\n");
        QNSleep(1000);
    }
    $exampleName$Finalize(&data);
    //回收DDS资源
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