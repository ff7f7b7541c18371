#include "opsClient.h"

int main()
{
    /*
    //用户可选择是否手动配置Qos
    DataReaderQos readerQos;
    DDS_DefaultDataReaderQosInitial(&readerQos);
    readerQos.reliability.kind = RELIABLE_RELIABILITY_QOS;
    readerQos.durability.kind = TRANSIENT_LOCAL_DURABILITY_QOS;
    readerQos.history.kind = KEEP_ALL_HISTORY_QOS;
    DataWriterQos  writerQos;
    DDS_DefaultDataWriterQosInitial(&writerQos);
    writerQos.reliability.kind = RELIABLE_RELIABILITY_QOS;
    writerQos.durability.kind = TRANSIENT_LOCAL_DURABILITY_QOS;
    writerQos.history.kind = KEEP_ALL_HISTORY_QOS;
    //TODO 在这里修改Qos等配置
    */

    return 0;
}
