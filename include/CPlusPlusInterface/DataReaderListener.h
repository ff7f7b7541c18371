#ifndef QNDDS_CPP_DATAREADERLISTENER_H
#define QNDDS_CPP_DATAREADERLISTENER_H
// What a reader reports to the application; every operation does nothing
// unless overridden.
#include "QNDDSCEntity.h"

QNDDS_BEGIN_C
/* C form: every callback empty, no user object. */
QNDDS_API void DDS_DataReaderListener_initial(DDS_DataReaderListener* self);
QNDDS_END_C

#ifdef __cplusplus
#include "QNDDSCppWrapper.h"

namespace DDS {

class DataReaderListener : public Listener {
public:
    virtual ~DataReaderListener() {}
    virtual void on_requested_deadline_missed(DataReader* /*reader*/, const DDS_RequestedDeadlineMissedStatus& /*status*/) {}
    virtual void on_data_available(DataReader* /*reader*/) {}
    virtual void on_data_arrived(DataReader* /*reader*/, void* /*sample*/, const DDS_SampleInfo& /*info*/) {}
    virtual void on_sample_rejected(DataReader* /*reader*/, const DDS_SampleRejectedStatus& /*status*/) {}
    virtual void on_liveliness_changed(DataReader* /*reader*/, const DDS_LivelinessChangedStatus& /*status*/) {}
    virtual void on_requested_incompatible_qos(DataReader* /*reader*/, const DDS_RequestedIncompatibleQosStatus& /*status*/) {}
    virtual void on_subscription_matched(DataReader* /*reader*/, const DDS_SubscriptionMatchedStatus& /*status*/) {}
    virtual void on_sample_lost(DataReader* /*reader*/, const DDS_SampleLostStatus& /*status*/) {}
};

}  // namespace DDS

#endif  // __cplusplus

#endif  // QNDDS_CPP_DATAREADERLISTENER_H
