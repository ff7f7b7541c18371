#include "QNTelecom/Datagram/RawDataTransfer.h"

#include <stdexcept>

#include "QNBase/QNGlobal.h"
#include "QNBase/QNLogging.h"
#include "QNTelecom/DDS/DomainObject.h"

namespace net {

namespace {
const char kCategory[] = "CRawDataTransfer";
}  // namespace

CRawDataTransfer::CRawDataTransfer(unsigned domainId) : d(new CDomainBase)
{
    if (!d->initialize(base::qnFormatString("RawDataTransfer:%u", domainId), domainId, "DatagramQosConfig")) {
        delete d;
        throw std::runtime_error("cannot initial CRawDataTransfer");
    }
}

CRawDataTransfer::~CRawDataTransfer()
{
    delete d;
}

DDS::DataWriter* CRawDataTransfer::publish(const std::string& topicName, const QosPolicy& qos,
                                           DDS::TypeSupport* typeSupport, DDS::DataWriterListener* listener)
{
    if (topicName.empty() || typeSupport == nullptr || listener == nullptr) {
        QN_LOG_CAT(base::WARN, kCategory) << "发布主题错误，参数异常";
        return nullptr;
    }
    return d->publish(topicName, qos, typeSupport, listener);
}

DDS::DataReader* CRawDataTransfer::subscribe(const std::string& topicName, const QosPolicy& qos,
                                             DDS::TypeSupport* typeSupport, DDS::DataReaderListener* listener)
{
    if (topicName.empty() || typeSupport == nullptr || listener == nullptr) {
        QN_LOG_CAT(base::WARN, kCategory) << "订阅主题错误，参数异常";
        return nullptr;
    }
    return d->subscribe(topicName, qos, typeSupport, listener);
}

DDS::DataWriterListener* CRawDataTransfer::unpublish(DDS::DataWriter* writer)
{
    return d->unpublish(writer);
}

DDS::DataReaderListener* CRawDataTransfer::unsubscribe(DDS::DataReader* reader)
{
    return d->unsubscribe(reader);
}

}  // namespace net
