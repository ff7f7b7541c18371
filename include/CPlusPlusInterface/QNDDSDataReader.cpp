/* Included by every generated C reader source: the definitions behind
 * QNDDSUserDataReader. Macros only; the work is the library's. */
#ifndef QNDDS_C_DATAREADER_TEMPLATE
#define QNDDS_C_DATAREADER_TEMPLATE
#include "QNDDSDataReader.h"

#ifndef __cplusplus
/* T's type support record identifies T's plugin; the macro ends in a
 * declaration so that the generated line's semicolon closes it. */
#define QNDDSDataReaderImpl(TDataReader, TSeq, T)                                                              \
    extern DDS_TypeSupport T##TypeSupport_instance;                                                            \
    DDS_ReturnCode_t TDataReader##_take(TDataReader* self, TSeq* data_values, DDS_SampleInfoSeq* sample_infos, \
                                        DDS_Long max_samples, DDS_SampleStateMask sample_states,               \
                                        DDS_ViewStateMask view_states, DDS_InstanceStateMask instance_states)  \
    {                                                                                                          \
        return QNDDSDataReaderTake((DDS_DataReader*)self, &T##TypeSupport_instance, data_values, sizeof(T),    \
                                   sample_infos, max_samples, sample_states, view_states, instance_states);   \
    }                                                                                                          \
    DDS_ReturnCode_t TDataReader##_return_loan(TDataReader* self, TSeq* data_values,                          \
                                               DDS_SampleInfoSeq* sample_infos)                               \
    {                                                                                                          \
        return QNDDSDataReaderReturnLoan((DDS_DataReader*)self, &T##TypeSupport_instance, data_values,         \
                                         sample_infos);                                                       \
    }                                                                                                          \
    DDS_ReturnCode_t TDataReader##_set_listener(TDataReader* self, DDS_DataReaderListener* listener,          \
                                                DDS_StatusKindMask mask)                                       \
    {                                                                                                          \
        return QNDDSDataReaderSetListener((DDS_DataReader*)self, &T##TypeSupport_instance, listener, mask);    \
    }                                                                                                          \
    extern DDS_TypeSupport T##TypeSupport_instance
#endif

#endif /* QNDDS_C_DATAREADER_TEMPLATE */
