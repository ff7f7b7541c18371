// What the typed C readers and writers of generated code call, and the
// sequence side of a read or take that the C and C++ typed readers share.
#include <string.h>

#include "DataReaderImpl.h"
#include "DataReaderImplRead.h"
#include "DataWriterImpl.h"
#include "QNDDSCEntityGuard.h"
#include "QNDDSDataReader.h"
#include "QNDDSDataWriter.h"
#include "QNLog.h"
#include "QNSequenceErased.h"
#include "TopicImpl.h"

namespace {

// A type's plugin carries the type's own support record, so a topic is of
// that type exactly when its registered plugin does.
bool topicIsOfType(const TopicImpl* topic, const DDS_TypeSupport* type)
{
    // Compares the address of the support record and not the type name, so two separate records of
    // the same name count as different types. The null tests run from left to right and protect
    // the reads after them; a topic without type information matches no type.
    return topic != nullptr && type != nullptr && topic->m_typeInfo != nullptr &&
           topic->m_typeInfo->m_typeSupport == static_cast<const void*>(type);
}

// Logs the refusal of an endpoint ("reader" or "writer") of another type.
bool endpointIsOfType(const void* endpoint, const TopicImpl* topic, const DDS_TypeSupport* type,
                      const char* kind, const char* operation)
{
    // A null endpoint fails here even if its topic were to match, and is logged like an endpoint
    // of the wrong type.
    if (endpoint != nullptr && topicIsOfType(topic, type)) {
        return true;
    }
    // For a write on the wrong writer the text reads "write: writer(address) is no writer of type
    // Name". The name is fetched only if the type and its function pointer are there, otherwise
    // "(none)" is printed.
    QNDDS_LOG(QNLOG_ERROR, "%s: %s(%p) is no %s of type %s.", operation, kind, endpoint, kind,
              type != nullptr && type->get_type_name != nullptr ? type->get_type_name() : "(none)");
    return false;
}

bool readerIsOfType(DataReaderImpl* reader, const DDS_TypeSupport* type, const char* operation)
{
    // The topic is read only when the reader is not null, so callers need no null test of their
    // own.
    return endpointIsOfType(reader, reader != nullptr ? reader->m_relatedTopic : nullptr, type, "reader", operation);
}

bool writerIsOfType(DataWriterImpl* writer, const DDS_TypeSupport* type, const char* operation)
{
    return endpointIsOfType(writer, writer != nullptr ? writer->topic : nullptr, type, "writer", operation);
}

// Gives the core's return function the QNDDSReturnLoanFunc form. The reader arrives as void*, so
// the cast holds only when the caller passed a DataReaderImpl, as the C entries below do.
DDS_ReturnCode_t giveBackToCore(void* reader, void** data, DDS_Long count, DDS_SampleInfoSeq* infos)
{
    return DataReaderImplReturnLoan(static_cast<DataReaderImpl*>(reader), data, count, infos);
}

}  // namespace

extern "C" {

// Copies the state of the caller's sequence into the request: length, maximum, ownership and
// buffer. The sample infos, masks, sample limit and take flag are not set here and remain the
// caller's task.
void QNDDSReadOrTakeParamsFromSeq(DataReaderReadOrTakeParams* params, const void* data_values, DDS_ULong element_size)
{
    // The three result fields get defined values before the core runs, so the result step never
    // reads leftovers.
    params->isLoan = DDS_BOOLEAN_FALSE;
    params->dataPtrArray = nullptr;
    params->dataCount = 0;
    params->dataSeqLen = static_cast<DDS_Long>(QNSeqErasedGetLength(data_values));
    params->dataSeqMaxLen = static_cast<DDS_Long>(QNSeqErasedGetMaximum(data_values));
    params->dataSeq_has_ownership = QNSeqErasedHasOwnership(data_values);
    params->dataSeqBuffer = static_cast<QN_INT8*>(QNSeqErasedGetContiguousBuffer(data_values));
    // The buffer is handed over as plain bytes, so the element size has to go with it. With
    // 24-byte elements, element 3 starts at byte 72.
    params->dataSize = element_size;
    params->dataSeqBufferType = 0;
}

// Turns the outcome of a read or take into the state of the two sequences. On NO_DATA both are
// emptied; on other failures they are left as they are.
DDS_ReturnCode_t QNDDSReadOrTakeSeqResult(DataReaderReadOrTakeParams* params, void* data_values,
                                          DDS_ReturnCode_t result, QNDDSReturnLoanFunc give_back, void* reader)
{
    if (result == DDS_RETCODE_NO_DATA) {
        // Without this, a caller that loops over the length after NO_DATA would process samples of
        // an earlier call again.
        QNSeqErasedSetLength(data_values, 0);
        QNSeqErasedSetLength(params->sampleInfos, 0);
        return DDS_RETCODE_NO_DATA;
    }
    if (result != DDS_RETCODE_OK) {
        return result;
    }
    if (params->isLoan) {
        // The count is passed as both length and maximum: 3 loaned samples give length 3 and
        // maximum 3. QNDDSSeqReturnLoan later takes the number to give back from the maximum.
        if (!QNSeqErasedLoanDiscontiguous(data_values, params->dataPtrArray, params->dataCount, params->dataCount)) {
            // If the sequence cannot take the loan, the application has no way to return it, so
            // the samples go back at once and the call reports ERROR.
            give_back(reader, params->dataPtrArray, static_cast<DDS_Long>(params->dataCount), params->sampleInfos);
            return DDS_RETCODE_ERROR;
        }
        return DDS_RETCODE_OK;
    }
    // Without a loan the samples are expected in the caller's own buffer, so only the lengths
    // remain to be set. Both calls run before either result is tested, so a failure of the first
    // does not skip the second.
    bool dataSet = QNSeqErasedSetLength(data_values, params->dataCount);
    bool infoSet = QNSeqErasedSetLength(params->sampleInfos, params->dataCount);
    return dataSet && infoSet ? DDS_RETCODE_OK : DDS_RETCODE_ERROR;
}

DDS_ReturnCode_t QNDDSSeqReturnLoan(void* data_values, DDS_SampleInfoSeq* sample_infos, QNDDSReturnLoanFunc give_back,
                                    void* reader)
{
    // When both sequences own their memory nothing is on loan, so calling this after a take that
    // copied is harmless and gives OK.
    if (QNSeqErasedHasOwnership(data_values) && QNSeqErasedHasOwnership(sample_infos)) {
        return DDS_RETCODE_OK;
    }
    // The buffer and the maximum must be read before the unloan below, which detaches them. The
    // maximum is used because the application may have shortened the length since the take.
    DDS_ReturnCode_t rc = give_back(reader, QNSeqErasedGetDiscontiguousBuffer(data_values),
                                    static_cast<DDS_Long>(QNSeqErasedGetMaximum(data_values)), sample_infos);
    // If the samples are not accepted back, both sequences stay on loan and the pointers are not
    // lost.
    if (rc != DDS_RETCODE_OK) {
        return rc;
    }
    if (!QNSeqErasedUnloan(data_values) || !QNSeqErasedUnloan(sample_infos)) {
        return DDS_RETCODE_ERROR;
    }
    return DDS_RETCODE_OK;
}

// Refuses with the nil handle, since there is no return code to tell a wrong type from a failure
// inside the core.
DDS_InstanceHandle_t QNDDSDataWriterRegisterInstance(DDS_DataWriter* writer, const DDS_TypeSupport* type,
                                                     const void* instance_data)
{
    QNDDS_C_TRY
    {
        if (!writerIsOfType(writer, type, "register_instance")) {
            return DDS_HANDLE_NIL_NATIVE;
        }
        return DataWriterRegisterInstance(writer, instance_data);
    }
    QNDDS_C_CATCH(DDS_HANDLE_NIL_NATIVE)
}

// The sample is an untyped pointer, so the type test is what keeps a sample from being handled by
// another type's plugin. A wrong type gives BAD_PARAMETER, an exception gives ERROR.
DDS_ReturnCode_t QNDDSDataWriterWrite(DDS_DataWriter* writer, const DDS_TypeSupport* type, const void* instance_data,
                                      const DDS_InstanceHandle_t* handle)
{
    QNDDS_C_TRY
    {
        if (!writerIsOfType(writer, type, "write")) {
            return DDS_RETCODE_BAD_PARAMETER;
        }
        return DataWriterWrite(writer, instance_data, handle);
    }
    QNDDS_C_CATCH(DDS_RETCODE_ERROR)
}

// Builds a request, lets the core fill it, then applies the outcome to the two sequences.
DDS_ReturnCode_t QNDDSDataReaderTake(DDS_DataReader* reader, const DDS_TypeSupport* type, void* data_values,
                                     DDS_ULong element_size, DDS_SampleInfoSeq* sample_infos, DDS_Long max_samples,
                                     DDS_SampleStateMask sample_states, DDS_ViewStateMask view_states,
                                     DDS_InstanceStateMask instance_states)
{
    // The request is zeroed before its fields are set, so fields not named here are zero. The
    // sample infos must be in place before the result step, which sets their length. The take flag
    // asks the core to remove the samples instead of leaving them to be read again.
    QNDDS_C_TRY
    {
        if (data_values == nullptr || sample_infos == nullptr || !readerIsOfType(reader, type, "take")) {
            return DDS_RETCODE_BAD_PARAMETER;
        }
        DataReaderReadOrTakeParams params;
        memset(&params, 0, sizeof params);
        params.sampleInfos = sample_infos;
        params.maxSamples = max_samples;
        params.sampleMask = sample_states;
        params.viewMask = view_states;
        params.instanceMask = instance_states;
        params.isTake = DDS_BOOLEAN_TRUE;
        QNDDSReadOrTakeParamsFromSeq(&params, data_values, element_size);
        DDS_ReturnCode_t rc = DataReaderImplReadOrTake(reader, &params);
        return QNDDSReadOrTakeSeqResult(&params, data_values, rc, giveBackToCore, reader);
    }
    QNDDS_C_CATCH(DDS_RETCODE_ERROR)
}

DDS_ReturnCode_t QNDDSDataReaderReturnLoan(DDS_DataReader* reader, const DDS_TypeSupport* type, void* data_values,
                                           DDS_SampleInfoSeq* sample_infos)
{
    // The null tests come first because the return step queries both sequences at once, before it
    // calls the core.
    QNDDS_C_TRY
    {
        if (data_values == nullptr || sample_infos == nullptr || !readerIsOfType(reader, type, "return_loan")) {
            return DDS_RETCODE_BAD_PARAMETER;
        }
        return QNDDSSeqReturnLoan(data_values, sample_infos, giveBackToCore, reader);
    }
    QNDDS_C_CATCH(DDS_RETCODE_ERROR)
}

DDS_ReturnCode_t QNDDSDataReaderSetListener(DDS_DataReader* reader, const DDS_TypeSupport* type,
                                            DDS_DataReaderListener* listener, DDS_StatusKindMask mask)
{
    // The type test also covers a null reader, so the core setter is reached only with a reader
    // whose topic has this type.
    QNDDS_C_TRY
    {
        if (!readerIsOfType(reader, type, "set_listener")) {
            return DDS_RETCODE_BAD_PARAMETER;
        }
        return DataReaderImplSetListener(reader, listener, mask);
    }
    QNDDS_C_CATCH(DDS_RETCODE_ERROR)
}

}  // extern "C"
