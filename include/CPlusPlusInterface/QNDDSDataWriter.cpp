/* Included by every generated C writer source: the definitions behind
 * QNDDSUserDataWriter. Macros only; the work is the library's. */
#ifndef QNDDS_C_DATAWRITER_TEMPLATE
#define QNDDS_C_DATAWRITER_TEMPLATE
#include "QNDDSDataWriter.h"

#ifndef __cplusplus
/* T's type support record identifies T's plugin; the macro ends in a
 * declaration so that the generated line's semicolon closes it. */
#define QNDDSDataWriterImpl(TDataWriter, T)                                                                    \
    extern DDS_TypeSupport T##TypeSupport_instance;                                                            \
    DDS_InstanceHandle_t TDataWriter##_register_instance(TDataWriter* self, const T* instance_data)           \
    {                                                                                                          \
        return QNDDSDataWriterRegisterInstance((DDS_DataWriter*)self, &T##TypeSupport_instance, instance_data); \
    }                                                                                                          \
    DDS_ReturnCode_t TDataWriter##_write(TDataWriter* self, const T* instance_data,                           \
                                         const DDS_InstanceHandle_t* handle)                                   \
    {                                                                                                          \
        return QNDDSDataWriterWrite((DDS_DataWriter*)self, &T##TypeSupport_instance, instance_data, handle);   \
    }                                                                                                          \
    extern DDS_TypeSupport T##TypeSupport_instance
#endif

#endif /* QNDDS_C_DATAWRITER_TEMPLATE */
