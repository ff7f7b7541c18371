#include "twoService.h"

class MyAService :public AService
{
public:
    // TODO 在此实现service类中的纯虚函数
    MyAService(ServiceParams &SerParams) :AService(SerParams)
    {

    };
    virtual ~MyAService()
    {

    };
    virtual void ping()
    {
        // TODO 在此实现具体操作
    };
protected:

};

class MyBService :public BService
{
public:
    // TODO 在此实现service类中的纯虚函数
    MyBService(ServiceParams &SerParams) :BService(SerParams)
    {

    };
    virtual ~MyBService()
    {

    };
    virtual DDS_Long count(const std::string& key)
    {
        // TODO 在此实现具体操作
        return DDS_Long();
    };
protected:

};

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

    ServiceParams ASerParams; 
    //ASerParams.datareader_qos(readerQos);
    //ASerParams.datawriter_qos(writerQos);
    MyAService *Aservice = new MyAService(ASerParams); 

    ServiceParams BSerParams; 
    //BSerParams.datareader_qos(readerQos);
    //BSerParams.datawriter_qos(writerQos);
    MyBService *Bservice = new MyBService(BSerParams); 

    while (true)
    {
        QNSleep(3000);
    }
    delete Aservice; 

    delete Bservice; 

    return 0;
}
