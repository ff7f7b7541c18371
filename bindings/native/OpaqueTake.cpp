#include "OpaqueTake.h"

#include <string.h>

#include "QNSequenceErased.h"

namespace {

bool append(OpaqueBatch& b, const OpaqueSample* s, const DDS_SampleInfo& info)
{
    const size_t at = (b.bytes.size() + 7) & ~static_cast<size_t>(7);
    const QN_UINT32 len = info.valid_data && s != nullptr ? s->length : 0;
    if (at + len > 0x7FFFFFF0u) {
        return false;
    }
    b.bytes.resize(at + len);
    if (len != 0) {
        memcpy(b.bytes.data() + at, s->data, len);
    }
    const QN_INT32 flags = (s != nullptr && s->little ? OpaqueBatch::kFlagLittle : 0) |
                           (info.valid_data ? OpaqueBatch::kFlagValid : 0) |
                           (info.instance_handle.valid ? OpaqueBatch::kFlagInstance : 0) |
                           (info.publication_handle.valid ? OpaqueBatch::kFlagPublication : 0);
    const QN_INT32 m[OpaqueBatch::kMetaInts] = {static_cast<QN_INT32>(at),
                                                static_cast<QN_INT32>(len),
                                                flags,
                                                static_cast<QN_INT32>(info.sample_state),
                                                static_cast<QN_INT32>(info.view_state),
                                                static_cast<QN_INT32>(info.instance_state),
                                                static_cast<QN_INT32>(info.source_timestamp.sec),
                                                static_cast<QN_INT32>(info.source_timestamp.nanosec)};
    b.meta.insert(b.meta.end(), m, m + OpaqueBatch::kMetaInts);
    const QN_INT8* ih = reinterpret_cast<const QN_INT8*>(info.instance_handle.value);
    const QN_INT8* ph = reinterpret_cast<const QN_INT8*>(info.publication_handle.value);
    b.handles.insert(b.handles.end(), ih, ih + 16);
    b.handles.insert(b.handles.end(), ph, ph + 16);
    return true;
}

}  // namespace

DDS_ReturnCode_t OpaqueTake(DDS::DataReader* impl, int max, DDS_ULong sampleMask, DDS_ULong viewMask,
                            DDS_ULong instanceMask, OpaqueBatch& batch)
{
    batch.bytes.clear();
    batch.meta.clear();
    batch.handles.clear();
    if (impl == nullptr || max <= 0) {
        return DDS_RETCODE_BAD_PARAMETER;
    }
    DDS::SampleInfoSeq infos;
    DataReaderReadOrTakeParams p = {};
    p.sampleInfos = &infos;
    p.dataSeq_has_ownership = DDS_BOOLEAN_TRUE;  // an empty owning sequence: the reader lends
    p.dataSize = sizeof(OpaqueSample);
    p.maxSamples = max == 0x7FFFFFFF ? -1 : max;
    p.sampleMask = sampleMask;
    p.viewMask = viewMask;
    p.instanceMask = instanceMask;
    p.isTake = DDS_BOOLEAN_TRUE;
    DDS_ReturnCode_t rc = impl->read_or_take_untype(p);
    if (rc != DDS_RETCODE_OK) {
        return rc;
    }
    if (!p.isLoan || infos.length() < p.dataCount) {
        return DDS_RETCODE_ERROR;
    }
    bool fits = true;
    const int n = static_cast<int>(p.dataCount);
    for (int i = 0; i < n && fits; ++i) {
        fits = append(batch, static_cast<const OpaqueSample*>(p.dataPtrArray[i]), infos[static_cast<DDS_ULong>(i)]);
    }
    rc = impl->return_loan_untype(p.dataPtrArray, static_cast<DDS_Long>(p.dataCount), &infos);
    QNSeqErasedUnloan(&infos);
    if (rc != DDS_RETCODE_OK) {
        return rc;
    }
    return fits ? DDS_RETCODE_OK : DDS_RETCODE_OUT_OF_RESOURCES;
}

DDS_ReturnCode_t OpaqueTypeSupport::register_type(DDS::DomainParticipant* participant, const DDS_Char* type_name)
{
    if (participant == nullptr) {
        return DDS_RETCODE_BAD_PARAMETER;
    }
    return participant->register_type(type_name != nullptr ? type_name : m_name->c_str(), &m_type->plugin);
}

DDS_ReturnCode_t OpaqueTypeSupport::unregister_type(DDS::DomainParticipant* participant, const DDS_Char* type_name)
{
    if (participant == nullptr) {
        return DDS_RETCODE_BAD_PARAMETER;
    }
    return participant->unregister_type(type_name != nullptr ? type_name : m_name->c_str());
}
