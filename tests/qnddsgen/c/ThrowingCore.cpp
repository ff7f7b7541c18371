// Core functions that throw once when the C test asks: the C interface must
// keep the exception in and answer its failure value.
#include <new>

#include "DataWriterImpl.h"
#include "DomainParticipantOperations.h"

extern "C" {

int g_coreThrowsOnce = 0;

PublisherImpl* __real_DomainParticipantCreatePublisher(DomainParticipantImpl* self, const DDS_PublisherQos* qos,
                                                       PublisherListenerImpl* listener, DDS_StatusKindMask mask);
DDS_ReturnCode_t __real_DataWriterWrite(DataWriterImpl* writer, const void* sample,
                                        const DDS_InstanceHandle_t* handle);

PublisherImpl* __wrap_DomainParticipantCreatePublisher(DomainParticipantImpl* self, const DDS_PublisherQos* qos,
                                                       PublisherListenerImpl* listener, DDS_StatusKindMask mask)
{
    if (g_coreThrowsOnce) {
        g_coreThrowsOnce = 0;
        throw std::bad_alloc();
    }
    return __real_DomainParticipantCreatePublisher(self, qos, listener, mask);
}

DDS_ReturnCode_t __wrap_DataWriterWrite(DataWriterImpl* writer, const void* sample, const DDS_InstanceHandle_t* handle)
{
    if (g_coreThrowsOnce) {
        g_coreThrowsOnce = 0;
        throw std::bad_alloc();
    }
    return __real_DataWriterWrite(writer, sample, handle);
}

}  // extern "C"
