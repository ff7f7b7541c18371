#ifndef QNDDS_CPP_QNDDSDATAREADER_H
#define QNDDS_CPP_QNDDSDATAREADER_H
// The typed reader of samples of type T held in sequences TSeq, and a
// listener that takes every sample and hands each valid one to a callback.
// A read or take into an empty owning sequence (maximum 0) lends the
// reader's samples until return_loan; otherwise they are copied.
#include "DataReaderReadOrTakeParams.h"
#include "QNDDSCEntity.h"

QNDDS_BEGIN_C
/* Gives lent samples back to the reader behind `reader`. */
typedef DDS_ReturnCode_t (*QNDDSReturnLoanFunc)(void* reader, void** data, DDS_Long count,
                                                DDS_SampleInfoSeq* infos);
/* The sequence side of a read or take, one for the C and C++ typed readers
 * (`data_values` has the common sequence layout): the request's inputs from
 * the data sequence, then the result into it: an empty owning sequence lends
 * the reader's samples, any other gets them copied. A loan the sequence
 * cannot take is given back at once. */
QNDDS_API void QNDDSReadOrTakeParamsFromSeq(DataReaderReadOrTakeParams* params, const void* data_values,
                                            DDS_ULong element_size);
QNDDS_API DDS_ReturnCode_t QNDDSReadOrTakeSeqResult(DataReaderReadOrTakeParams* params, void* data_values,
                                                    DDS_ReturnCode_t result, QNDDSReturnLoanFunc give_back,
                                                    void* reader);
/* Gives back what the two sequences were lent and unloans them; nothing to
 * do when both own their buffers. */
QNDDS_API DDS_ReturnCode_t QNDDSSeqReturnLoan(void* data_values, DDS_SampleInfoSeq* sample_infos,
                                              QNDDSReturnLoanFunc give_back, void* reader);

/* What the typed C readers call: the reader's topic must be of `type`, else
 * BAD_PARAMETER and nothing is taken or changed. */
QNDDS_API DDS_ReturnCode_t QNDDSDataReaderTake(DDS_DataReader* reader, const DDS_TypeSupport* type,
                                               void* data_values, DDS_ULong element_size,
                                               DDS_SampleInfoSeq* sample_infos, DDS_Long max_samples,
                                               DDS_SampleStateMask sample_states, DDS_ViewStateMask view_states,
                                               DDS_InstanceStateMask instance_states);
QNDDS_API DDS_ReturnCode_t QNDDSDataReaderReturnLoan(DDS_DataReader* reader, const DDS_TypeSupport* type,
                                                     void* data_values, DDS_SampleInfoSeq* sample_infos);
QNDDS_API DDS_ReturnCode_t QNDDSDataReaderSetListener(DDS_DataReader* reader, const DDS_TypeSupport* type,
                                                      DDS_DataReaderListener* listener, DDS_StatusKindMask mask);
QNDDS_END_C

#ifndef __cplusplus
/* The typed C reader of T in sequences TSeq: a DDS_DataReader under another name. */
#define QNDDSUserDataReader(TDataReader, TSeq, T)                                                              \
    DDS_ReturnCode_t TDataReader##_take(TDataReader* self, TSeq* data_values, DDS_SampleInfoSeq* sample_infos, \
                                        DDS_Long max_samples, DDS_SampleStateMask sample_states,               \
                                        DDS_ViewStateMask view_states, DDS_InstanceStateMask instance_states); \
    DDS_ReturnCode_t TDataReader##_return_loan(TDataReader* self, TSeq* data_values,                          \
                                               DDS_SampleInfoSeq* sample_infos);                              \
    DDS_ReturnCode_t TDataReader##_set_listener(TDataReader* self, DDS_DataReaderListener* listener,          \
                                                DDS_StatusKindMask mask)
#endif

#ifdef __cplusplus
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
        return QNDDSSeqReturnLoan(&data, &infos, giveBack, get_impl());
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
        // The sequence's own element type: the table's T may be another
        // spelling of it (bool for DDS_Boolean, long long for DDS_LongLong).
        typedef typename std::remove_pointer<decltype(data.get_contiguous_buffer())>::type Element;
        static_assert(sizeof(Element) == sizeof(T), "T must be the sequence's element type");
        QNDDSReadOrTakeParamsFromSeq(&p, &data, sizeof(T));
        if (get_impl() == nullptr) {
            return DDS_RETCODE_ERROR;
        }
        DDS_ReturnCode_t rc = get_impl()->read_or_take_untype(p);
        return QNDDSReadOrTakeSeqResult(&p, &data, rc, giveBack, get_impl());
    }

    static DDS_ReturnCode_t giveBack(void* impl, void** data, DDS_Long count, DDS_SampleInfoSeq* infos)
    {
        return static_cast<DataReader*>(impl)->return_loan_untype(data, count, infos);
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

#endif  // __cplusplus

#endif  // QNDDS_CPP_QNDDSDATAREADER_H
