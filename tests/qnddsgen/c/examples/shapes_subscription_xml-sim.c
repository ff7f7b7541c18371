/*
 * Subscribes to the topic "example" in domain 1 and prints each valid M_Shape sample that arrives.
 * main creates the factory, the participant and the reader in that order, since each step needs
 * the one before, and then waits for a key. Meanwhile data reaches the listener callback, which
 * takes up to 100 samples at a time, prints them and gives the loan back.
 */
#include "DomainParticipantFactory.h"
#include "DomainParticipant.h"
#include "DefaultQos.h"
#include "Subscriber.h"
#include "DataReader.h"
#include "Topic.h"
#include "DataReaderListener.h"
#include "shapes.h"
#include "shapesDataReader.h"
#include "shapesTypeSupport.h"
#include <stdio.h>
#include <string.h>

/* 实现数据读者回调接口 */
void MyListener_on_data_available(DDS_DataReader *theReader)
{
    M_ShapeSeq dataValues;
    M_Shape *sample; 
    DDS_SampleInfoSeq sampleInfos;
    DDS_SampleInfo *info;
    DDS_ReturnCode_t ret;
    unsigned int i;
    /* 转化为类型安全接口 */
    M_ShapeDataReader *exampleReader = (M_ShapeDataReader*)theReader; 
    M_ShapeSeq_initialize(&dataValues);
    DDS_SampleInfoSeq_initialize(&sampleInfos);
    if (exampleReader == NULL)
    {
        printf("datareader error\n");
        return;
    }
    printf("received data\n");
    ret = M_ShapeDataReader_take(
        exampleReader,
        &dataValues,
        &sampleInfos,
        100,
        DDS_ANY_SAMPLE_STATE,
        DDS_ANY_VIEW_STATE,
        DDS_ANY_INSTANCE_STATE);
    if (DDS_RETCODE_OK != ret)
    {
        printf("take failed.\n");
        return ;
    }
    /* 处理数据 */
    for (i = 0; i < sampleInfos._length; i++)
    {
        info = DDS_SampleInfoSeq_get_reference(&sampleInfos, i);
        /* 判断是否为有效的负载数据 */
        if(!info->valid_data)
        {
            /* An entry without valid data reports a change of the instance, such as a dispose, and
               has no payload to print. */
            continue;
        }
        sample = M_ShapeSeq_get_reference(&dataValues, i); 
        /* TODO 在此处添加对数据的处理逻辑 */
        M_ShapePrintData(sample);
    }
    /* Has to follow the last use of sample, which points into the loaned buffers. */
    M_ShapeDataReader_return_loan(exampleReader, &dataValues, &sampleInfos);
    return;
}

#include "QNDDSCSimpleInterface.h"

int main()
{
    DDS_DomainParticipantFactory* factory;
    DDS_DomainParticipant* participant;
    DDS_DataReader *reader;
    DDS_DataReaderListener readerListener;
    M_ShapeDataReader *exampleReader;
    /*域*/
    DDS_DomainId_t domainId = 1;
     /* 获取域参与者工厂实例 */
    factory = DDS_Init(
        NULL, "ExampleApp");
    if (factory == NULL)
    {
        getchar();
        return -1;
    }
    /* 域参与者 */
    participant = DDS_CreateDP(
        domainId,
        "udp_dp");
    if (participant == NULL)
    {
        printf("create participant failed.\n");
        getchar();
        return -1;
    }
    /*设置监听器*/
    DDS_DataReaderListener_initial(&readerListener);
    /* Set before DDS_SubTopic, which receives the listener. */
    readerListener.on_data_available = MyListener_on_data_available;
    /*创建数据读者*/
    reader = DDS_SubTopic(
    participant,
    "example",
    &M_ShapeTypeSupport_instance, 
    "DataReaderReliability",
    &readerListener);
    exampleReader = (M_ShapeDataReader*)(reader); 
    if (exampleReader == NULL)
    {
        printf("create datareader failed.\n");
        getchar();
        return -1;
    }
    /* Keeps main, and with it the local readerListener, alive while callbacks can arrive. */
    getchar();
    /*回收DDS资源*/
    DDS_Finalize();
    return 0;
}
