#include "calcService.h"

class MyCalcService :public CalcService
{
public:
    // TODO 在此实现service类中的纯虚函数
    MyCalcService(ServiceParams &SerParams) :CalcService(SerParams)
    {

    };
    virtual ~MyCalcService()
    {

    };
    virtual DDS_Long add(DDS_Long a, DDS_Double& b, std::string& c)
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

    ServiceParams CalcSerParams; 
    //CalcSerParams.datareader_qos(readerQos);
    //CalcSerParams.datawriter_qos(writerQos);
    MyCalcService *Calcservice = new MyCalcService(CalcSerParams); 

    while (true)
    {
        QNSleep(3000);
    }
    delete Calcservice; 

    return 0;
}
