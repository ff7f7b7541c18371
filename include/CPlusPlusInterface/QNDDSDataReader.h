#ifndef QNDDS_CPP_QNDDSDATAREADER_H
#define QNDDS_CPP_QNDDSDATAREADER_H
// The typed reader of samples of type T held in sequences TSeq, and a
// listener that takes every sample and hands each valid one to a callback.
// A read or take into an empty owning sequence (maximum 0) lends the
// reader's samples until return_loan; otherwise they are copied.
#include <stdio.h>

#include <new>
#include <type_traits>

#include "DataReader.h"
#include "PublicationBuiltinTopicData.h"
#include "SubscriptionBuiltinTopicData.h"

namespace DDS {

template <class T, class TSeq>
class QNDDSDataReader : public DataReader {
public:
    DDS_ReturnCode_t read(TSeq& data, DDS_SampleInfoSeq& infos, DDS_Long max_samples, DDS_SampleStateMask sample_mask,
                          DDS_ViewStateMask view_mask, DDS_InstanceStateMask instance_mask)
    {
        return select(data, infos, max_samples, nullptr, false, sample_mask, view_mask, instance_mask, false, nullptr);
    }
    DDS_ReturnCode_t take(TSeq& data, DDS_SampleInfoSeq& infos, DDS_Long max_samples, DDS_SampleStateMask sample_mask,
                          DDS_ViewStateMask view_mask, DDS_InstanceStateMask instance_mask)
    {
        return select(data, infos, max_samples, nullptr, false, sample_mask, view_mask, instance_mask, true, nullptr);
    }
    DDS_ReturnCode_t read_next_sample(T& sample, DDS_SampleInfo& info)
    {
        return get_impl()->read_or_take_next_sample_untype(reinterpret_cast<char*>(&sample), &info, false);
    }
    DDS_ReturnCode_t take_next_sample(T& sample, DDS_SampleInfo& info)
    {
        return get_impl()->read_or_take_next_sample_untype(reinterpret_cast<char*>(&sample), &info, true);
    }
    DDS_ReturnCode_t read_instance(TSeq& data, DDS_SampleInfoSeq& infos, DDS_Long max_samples,
                                   const DDS_InstanceHandle_t& handle, DDS_SampleStateMask sample_mask,
                                   DDS_ViewStateMask view_mask, DDS_InstanceStateMask instance_mask)
    {
        return select(data, infos, max_samples, &handle, false, sample_mask, view_mask, instance_mask, false, nullptr);
    }
    DDS_ReturnCode_t take_instance(TSeq& data, DDS_SampleInfoSeq& infos, DDS_Long max_samples,
                                   const DDS_InstanceHandle_t& handle, DDS_SampleStateMask sample_mask,
                                   DDS_ViewStateMask view_mask, DDS_InstanceStateMask instance_mask)
    {
        return select(data, infos, max_samples, &handle, false, sample_mask, view_mask, instance_mask, true, nullptr);
    }
    DDS_ReturnCode_t read_next_instance(TSeq& data, DDS_SampleInfoSeq& infos, DDS_Long max_samples,
                                        const DDS_InstanceHandle_t& previous_handle, DDS_SampleStateMask sample_mask,
                                        DDS_ViewStateMask view_mask, DDS_InstanceStateMask instance_mask)
    {
        return select(data, infos, max_samples, &previous_handle, true, sample_mask, view_mask, instance_mask, false,
                      nullptr);
    }
    DDS_ReturnCode_t take_next_instance(TSeq& data, DDS_SampleInfoSeq& infos, DDS_Long max_samples,
                                        const DDS_InstanceHandle_t& previous_handle, DDS_SampleStateMask sample_mask,
                                        DDS_ViewStateMask view_mask, DDS_InstanceStateMask instance_mask)
    {
        return select(data, infos, max_samples, &previous_handle, true, sample_mask, view_mask, instance_mask, true,
                      nullptr);
    }
    DDS_ReturnCode_t read_next_instance_w_condition(TSeq& data, DDS_SampleInfoSeq& infos, DDS_Long max_samples,
                                                    const DDS_InstanceHandle_t& previous_handle,
                                                    ReadCondition* condition)
    {
        return select(data, infos, max_samples, &previous_handle, true, ANY_SAMPLE_STATE, ANY_VIEW_STATE,
                      ANY_INSTANCE_STATE, false, condition);
    }
    DDS_ReturnCode_t take_next_instance_w_condition(TSeq& data, DDS_SampleInfoSeq& infos, DDS_Long max_samples,
                                                    const DDS_InstanceHandle_t& previous_handle,
                                                    ReadCondition* condition)
    {
        return select(data, infos, max_samples, &previous_handle, true, ANY_SAMPLE_STATE, ANY_VIEW_STATE,
                      ANY_INSTANCE_STATE, true, condition);
    }
    DDS_ReturnCode_t read_w_condition(TSeq& data, DDS_SampleInfoSeq& infos, DDS_Long max_samples,
                                      ReadCondition* condition)
    {
        return select(data, infos, max_samples, nullptr, false, ANY_SAMPLE_STATE, ANY_VIEW_STATE, ANY_INSTANCE_STATE,
                      false, condition);
    }
    DDS_ReturnCode_t take_w_condition(TSeq& data, DDS_SampleInfoSeq& infos, DDS_Long max_samples,
                                      ReadCondition* condition)
    {
        return select(data, infos, max_samples, nullptr, false, ANY_SAMPLE_STATE, ANY_VIEW_STATE, ANY_INSTANCE_STATE,
                      true, condition);
    }

    // Gives lent samples back; sequences that lent nothing need no core call.
    DDS_ReturnCode_t return_loan(TSeq& data, DDS_SampleInfoSeq& infos)
    {
        if (data.has_ownership() && infos.has_ownership()) {
            return DDS_RETCODE_OK;
        }
        if (get_impl() == nullptr) {
            return DDS_RETCODE_ERROR;
        }
        DDS_ReturnCode_t rc = get_impl()->return_loan_untype(reinterpret_cast<void**>(data.get_discontiguous_buffer()),
                                                             static_cast<DDS_Long>(data.maximum()), &infos);
        if (rc != DDS_RETCODE_OK) {
            return rc;
        }
        if (!data.unloan()) {
            return DDS_RETCODE_ERROR;
        }
        if (!infos.unloan()) {
            return DDS_RETCODE_ERROR;
        }
        return DDS_RETCODE_OK;
    }
    DDS_ReturnCode_t return_recv_buffer(DDS_SampleInfo& info) { return get_impl()->return_recv_buffer_untype(&info); }
    DDS_ReturnCode_t loan_recv_buffer(DDS_SampleInfo& info) { return get_impl()->loan_recv_buffer_untype(&info); }
    DDS_ReturnCode_t get_key_value(T& key_holder, const DDS_InstanceHandle_t& handle)
    {
        return get_impl()->get_key_value_untype(&key_holder, &handle);
    }
    DDS_InstanceHandle_t lookup_instance(T& sample) { return get_impl()->lookup_instance_untype(&sample); }

    // The type plugin's reader factory; null when memory runs out.
    static QNDDSDataReader<T, TSeq>* createI(DataReader* impl, void* /*type_support*/)
    {
        return new (std::nothrow) QNDDSDataReader<T, TSeq>(impl);
    }
    static DDS_ReturnCode_t destroyI(QNDDSDataReader<T, TSeq>* reader, void* /*type_support*/)
    {
        delete reader;
        return DDS_RETCODE_OK;
    }

protected:
    explicit QNDDSDataReader(DataReader* impl) : DataReader(impl) {}
    virtual ~QNDDSDataReader() {}

private:
    DDS_ReturnCode_t select(TSeq& data, DDS_SampleInfoSeq& infos, DDS_Long max_samples,
                            const DDS_InstanceHandle_t* handle, bool next, DDS_SampleStateMask sample_mask,
                            DDS_ViewStateMask view_mask, DDS_InstanceStateMask instance_mask, bool take,
                            ReadCondition* condition)
    {
        DataReaderReadOrTakeParams p;
        p.sampleInfos = &infos;
        p.maxSamples = max_samples;
        p.handle = handle;
        p.isNext = next;
        p.sampleMask = sample_mask;
        p.viewMask = view_mask;
        p.instanceMask = instance_mask;
        p.isTake = take;
        p.userCondition = condition;
        p.readCondition = nullptr;
        return readOrTake(data, p);
    }

    DDS_ReturnCode_t readOrTake(TSeq& data, DataReaderReadOrTakeParams& p)
    {
        p.isLoan = DDS_BOOLEAN_FALSE;
        p.dataPtrArray = nullptr;
        p.dataCount = 0;
        p.dataSeqLen = static_cast<DDS_Long>(data.length());
        p.dataSeqMaxLen = static_cast<DDS_Long>(data.maximum());
        p.dataSeq_has_ownership = data.has_ownership();
        p.dataSeqBuffer = reinterpret_cast<QN_INT8*>(data.get_contiguous_buffer());
        p.dataSize = sizeof(T);
        p.dataSeqBufferType = 0;
        if (get_impl() == nullptr) {
            return DDS_RETCODE_ERROR;
        }
        DDS_ReturnCode_t rc = get_impl()->read_or_take_untype(p);
        if (rc == DDS_RETCODE_NO_DATA) {
            data.length(0);
            p.sampleInfos->length(0);
            return DDS_RETCODE_NO_DATA;
        }
        if (rc != DDS_RETCODE_OK) {
            return rc;
        }
        if (p.isLoan) {
            // The sequence's own element type: the table's T may be another
            // spelling of it (bool for DDS_Boolean, long long for DDS_LongLong).
            typedef typename std::remove_pointer<decltype(data.get_contiguous_buffer())>::type Element;
            static_assert(sizeof(Element) == sizeof(T), "T must be the sequence's element type");
            if (!data.loan_discontiguous(reinterpret_cast<Element**>(p.dataPtrArray), p.dataCount, p.dataCount)) {
                get_impl()->return_loan_untype(p.dataPtrArray, static_cast<DDS_Long>(p.dataCount), p.sampleInfos);
                return DDS_RETCODE_ERROR;
            }
            return DDS_RETCODE_OK;
        }
        bool dataSet = data.length(p.dataCount);
        bool infoSet = p.sampleInfos->length(p.dataCount);
        return dataSet && infoSet ? DDS_RETCODE_OK : DDS_RETCODE_ERROR;
    }
};

// Takes everything on each data-available call, calls on_process_sample for
// every sample that carries data, then gives the whole loan back.
template <class T, class TSeq, class TDataReader>
class SimpleDataReaderListener : public DataReaderListener {
public:
    virtual void on_data_available(DataReader* reader)
    {
        TDataReader* typed = dynamic_cast<TDataReader*>(reader);
        if (typed == nullptr) {
            // Another type's reader: its samples must not be read as T.
            printf("take failed(%d).\n", static_cast<int>(DDS_RETCODE_BAD_PARAMETER));
            return;
        }
        TSeq data;
        DDS_SampleInfoSeq infos;
        DDS_ReturnCode_t rc = typed->take(data, infos, -1, ANY_SAMPLE_STATE, ANY_VIEW_STATE, ANY_INSTANCE_STATE);
        if (rc != RETCODE_OK) {
            printf("take failed(%d).\n", static_cast<int>(rc));
            return;
        }
        for (DDS_ULong i = 0; i < infos.length(); ++i) {
            if (infos[i].valid_data) {
                on_process_sample(reader, data[i], infos[i]);
            }
        }
        typed->return_loan(data, infos);
    }
    virtual void on_process_sample(DataReader* reader, const T& /*sample*/, const DDS_SampleInfo& /*info*/)
    {
        printf("data received on reader(%p)\n", static_cast<void*>(reader));
    }
};

typedef QNDDSDataReader<bool, DDS_BooleanSeq> BooleanDataReader;
typedef QNDDSDataReader<char, DDS_CharSeq> CharDataReader;
typedef QNDDSDataReader<unsigned char, DDS_OctetSeq> OctetDataReader;
typedef QNDDSDataReader<short, DDS_ShortSeq> ShortDataReader;
typedef QNDDSDataReader<unsigned short, DDS_UShortSeq> UShortDataReader;
typedef QNDDSDataReader<int, DDS_LongSeq> LongDataReader;
typedef QNDDSDataReader<unsigned int, DDS_ULongSeq> ULongDataReader;
typedef QNDDSDataReader<long long, DDS_LongLongSeq> LongLongDataReader;
typedef QNDDSDataReader<unsigned long long, DDS_ULongLongSeq> ULongLongDataReader;
typedef QNDDSDataReader<float, DDS_FloatSeq> FloatDataReader;
typedef QNDDSDataReader<double, DDS_DoubleSeq> DoubleDataReader;
typedef QNDDSDataReader<char*, DDS_StringSeq> StringDataReader;
typedef QNDDSDataReader<DDS_Bytes, DDS_BytesSeq> BytesDataReader;
typedef QNDDSDataReader<DDS_ParticipantBuiltinTopicData, DDS_ParticipantBuiltinTopicDataSeq>
    ParticipantBuiltinTopicDataDataReader;
typedef QNDDSDataReader<DDS_PublicationBuiltinTopicData, DDS_PublicationBuiltinTopicDataSeq>
    PublicationBuiltinTopicDataDataReader;
typedef QNDDSDataReader<DDS_SubscriptionBuiltinTopicData, DDS_SubscriptionBuiltinTopicDataSeq>
    SubscriptionBuiltinTopicDataDataReader;

}  // namespace DDS

#endif  // QNDDS_CPP_QNDDSDATAREADER_H
