#pragma once
// A DDS domain per domain id for model data: any registered type is
// published and subscribed by topic name.
#include <string>

#include "QNTelecom/DDS/TelecomPublic.h"

namespace DDS {
class DataReader;
class DataReaderListener;
class DataWriter;
class DataWriterListener;
class TypeSupport;
}  // namespace DDS

namespace net {

class CDomainBase;

class CRawDataTransfer {
public:
    // Throws std::runtime_error when the domain "RawDataTransfer:<id>" cannot be started.
    explicit CRawDataTransfer(unsigned domainId);
    ~CRawDataTransfer();
    CRawDataTransfer(const CRawDataTransfer&) = delete;
    CRawDataTransfer& operator=(const CRawDataTransfer&) = delete;

    // An empty topic name, or a null type support or listener, is refused.
    DDS::DataWriter* publish(const std::string& topicName, const QosPolicy& qos, DDS::TypeSupport* typeSupport,
                             DDS::DataWriterListener* listener);
    DDS::DataReader* subscribe(const std::string& topicName, const QosPolicy& qos, DDS::TypeSupport* typeSupport,
                               DDS::DataReaderListener* listener);
    DDS::DataWriterListener* unpublish(DDS::DataWriter* writer);
    DDS::DataReaderListener* unsubscribe(DDS::DataReader* reader);

private:
    CDomainBase* d;
};

}  // namespace net
