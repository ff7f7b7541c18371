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
        if (exampleReader == NULL)
        {
            printf("datareader error\n");
            return;
        }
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
                continue;
            }
            // TODO 在此处添加对数据的处理逻辑
            $exampleName$PrintData(&dataValues[i]);
        }
        exampleReader->return_loan(dataValues, sampleInfos);
        return;
    }
};
#include "QNDDSCppSimpleInterface.h"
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
    // 监听器
     Mylistener *listener = new Mylistener;
    // 创建数据读者 
    DDS::DataReader *exampleReader = DDS::DDSIF::SubTopic(
        participant,
        "example",
        $exampleName$TypeSupport::get_instance(),
        "DataReaderReliability",
        listener);
    if (exampleReader == NULL)
    {
        printf("DDSIF::SubscribeTopic failed.\n");
        getchar();
        return -1;
    }
    while(true)
    {
        QNSleep(1000);
    }
    //回收DDS资源
    DDS::DDSIF::Finalize();
    return 0;
}