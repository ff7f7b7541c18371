#include "DomainParticipantFactory.h"
#include "DomainParticipant.h"
#include "DefaultQos.h"
#include "Publisher.h"
#include "DataWriter.h"
#include "$fileName$TypeSupport.h"
#include "$fileName$DataWriter.h"
#include "$fileName$.h"
#include "QNSleep.h"
#include "QNDDSCppSimpleInterface.h"

#include <stdio.h>
#include <string.h>

int main()
{
    // 设置域号
    DDS::DomainId_t domainId = 1;
    // 获取参与者工厂实例
    DDS::DomainParticipantFactory* factory = DDS::DDSIF::Init(
        NULL,"ExampleApp");
    if (factory == NULL)
    {
        printf("DDSIF::Initialize failed.\n");
        getchar();
        return -1;
    }
    // 创建域参与者
    DDS::DomainParticipant *participant = DDS::DDSIF::CreateDP(    domainId,
    "udp_dp");
    if (participant == NULL)
    {
        printf("DDSIF::CreateDP failed.\n");
        getchar();
        return -1;
    }
    // 创建数据写者 
    DDS::DataWriter *writer = DDS::DDSIF::PubTopic(
        participant,
        "example",
        $exampleName$TypeSupport::get_instance(),
        "DataWriterReliability",
        NULL);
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
        DDS::ReturnCode_t rtn = exampleWriter->write(data, handle);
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
    DDS::DDSIF::Finalize();
    return 0;
}