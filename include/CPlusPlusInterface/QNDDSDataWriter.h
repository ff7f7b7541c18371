#ifndef QNDDS_CPP_QNDDSDATAWRITER_H
#define QNDDS_CPP_QNDDSDATAWRITER_H
// The typed writer of samples of type T: every member passes the address of
// the caller's sample to one untyped operation of the implementation object.
#include "QNDDSCEntity.h"

QNDDS_BEGIN_C
/* What the typed C writers call: the writer's topic must be of `type`, else
 * BAD_PARAMETER (nil handle) and nothing is written. */
QNDDS_API DDS_InstanceHandle_t QNDDSDataWriterRegisterInstance(DDS_DataWriter* writer, const DDS_TypeSupport* type,
                                                               const void* instance_data);
QNDDS_API DDS_ReturnCode_t QNDDSDataWriterWrite(DDS_DataWriter* writer, const DDS_TypeSupport* type,
                                                const void* instance_data, const DDS_InstanceHandle_t* handle);
QNDDS_END_C

#ifndef __cplusplus
/* The typed C writer of T: a DDS_DataWriter under another name. */
#define QNDDSUserDataWriter(TDataWriter, T)                                                                    \
    DDS_InstanceHandle_t TDataWriter##_register_instance(TDataWriter* self, const T* instance_data);          \
    DDS_ReturnCode_t TDataWriter##_write(TDataWriter* self, const T* instance_data,                           \
                                         const DDS_InstanceHandle_t* handle)
#endif

#ifdef __cplusplus
#include <new>

#include "DataWriter.h"

namespace DDS {

template <class T>
class QNDDSDataWriter : public DataWriter {
public:
    DDS_InstanceHandle_t register_instance(const T& instance_data)
    {
        return m_impl->register_instance_untype(&instance_data, nullptr);
    }
    DDS_InstanceHandle_t register_instance_w_timestamp(const T& instance_data, const DDS_Time_t& timestamp)
    {
        return m_impl->register_instance_untype(&instance_data, &timestamp);
    }
    DDS_ReturnCode_t unregister_instance(const T& instance_data, const DDS_InstanceHandle_t& handle)
    {
        return m_impl->unregister_instance_untype(&instance_data, handle, nullptr);
    }
    DDS_ReturnCode_t unregister_instance_w_timestamp(const T& instance_data, const DDS_InstanceHandle_t& handle,
                                                     const DDS_Time_t& timestamp)
    {
        return m_impl->unregister_instance_untype(&instance_data, handle, &timestamp);
    }
    DDS_ReturnCode_t get_key_value(T& key_holder, const DDS_InstanceHandle_t& handle)
    {
        return m_impl->get_key_value_untype(&key_holder, handle);
    }
    DDS_InstanceHandle_t lookup_instance(const T& key_holder) { return m_impl->lookup_instance_untype(&key_holder); }
    DDS_ReturnCode_t write(const T& instance_data, const DDS_InstanceHandle_t& handle)
    {
        return m_impl->write_untype_w_dst(&instance_data, handle, nullptr, nullptr);
    }
    DDS_ReturnCode_t write_w_timestamp(const T& instance_data, const DDS_InstanceHandle_t& handle,
                                       const DDS_Time_t& timestamp)
    {
        return m_impl->write_untype_w_dst(&instance_data, handle, &timestamp, nullptr);
    }
    DDS_ReturnCode_t write_w_dst(const T& instance_data, const DDS_InstanceHandle_t& handle,
                                 const DDS_Time_t& timestamp, const DDS_InstanceHandle_t& dst_handle)
    {
        return m_impl->write_untype_w_dst(&instance_data, handle, &timestamp, &dst_handle);
    }
    DDS_ReturnCode_t write_w_dst(const T& instance_data, const DDS_InstanceHandle_t& handle,
                                 const DDS_InstanceHandle_t& dst_handle)
    {
        return m_impl->write_untype_w_dst(&instance_data, handle, nullptr, &dst_handle);
    }
    DDS_ReturnCode_t dispose(const T& instance_data, const DDS_InstanceHandle_t& instance_handle)
    {
        return m_impl->dispose_untype(&instance_data, instance_handle, nullptr);
    }
    DDS_ReturnCode_t dispose_w_timestamp(const T& instance_data, const DDS_InstanceHandle_t& instance_handle,
                                         const DDS_Time_t& timestamp)
    {
        return m_impl->dispose_untype(&instance_data, instance_handle, &timestamp);
    }

    // The type plugin's writer factory; null when memory runs out.
    static QNDDSDataWriter<T>* createI(DataWriter* impl, void* /*type_support*/)
    {
        return new (std::nothrow) QNDDSDataWriter<T>(impl);
    }
    static DDS_ReturnCode_t destroyI(QNDDSDataWriter<T>* writer, void* /*type_support*/)
    {
        delete writer;
        return DDS_RETCODE_OK;
    }

protected:
    explicit QNDDSDataWriter(DataWriter* impl) : DataWriter(impl) {}
};

typedef QNDDSDataWriter<bool> BooleanDataWriter;
typedef QNDDSDataWriter<char> CharDataWriter;
typedef QNDDSDataWriter<unsigned char> OctetDataWriter;
typedef QNDDSDataWriter<short> ShortDataWriter;
typedef QNDDSDataWriter<unsigned short> UShortDataWriter;
typedef QNDDSDataWriter<int> LongDataWriter;
typedef QNDDSDataWriter<unsigned int> ULongDataWriter;
typedef QNDDSDataWriter<long long> LongLongDataWriter;
typedef QNDDSDataWriter<unsigned long long> ULongLongDataWriter;
typedef QNDDSDataWriter<float> FloatDataWriter;
typedef QNDDSDataWriter<double> DoubleDataWriter;
typedef QNDDSDataWriter<char*> StringDataWriter;
typedef QNDDSDataWriter<DDS_Bytes> BytesDataWriter;
typedef QNDDSDataWriter<DDS_ZeroCopyBytes> ZeroCopyBytesDataWriter;

}  // namespace DDS

#endif  // __cplusplus

#endif  // QNDDS_CPP_QNDDSDATAWRITER_H
