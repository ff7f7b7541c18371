// The typed writer and reader templates over implementation objects that
// stand in for the core: what each typed member hands down, how a take
// lends or copies into the caller's sequences, how loans come back, and the
// simple listener.
#include <gtest/gtest.h>

#include <stdio.h>
#include <string.h>

#include <vector>

#include "QNDDSDataReader.h"
#include "QNDDSDataWriter.h"

namespace {

// Records the untyped calls a typed writer makes.
struct RecordingWriterImpl : DDS::DataWriter {
    // Has no implementation behind it; the overrides below answer in its place.
    RecordingWriterImpl() : DDS::DataWriter(nullptr) {}
    ~RecordingWriterImpl() {}
    // Addresses as they were handed down, not copies. They are good for comparing while the test's
    // own sample, timestamp and handle are alive.
    const void* sample = nullptr;
    const DDS_Time_t* ts = nullptr;
    const DDS_InstanceHandle_t* dst = nullptr;
    int writes = 0;
    int registers = 0;
    int disposes = 0;
    DDS_ReturnCode_t write_untype_w_dst(const void* s, const DDS_InstanceHandle_t&, const DDS_Time_t* t,
                                        const DDS_InstanceHandle_t* d) override
    {
        sample = s;
        ts = t;
        dst = d;
        ++writes;
        // A code other than OK, so a test can tell that the typed layer passes the result on and
        // does not make up its own.
        return DDS_RETCODE_NOT_ENABLED;
    }
    DDS_InstanceHandle_t register_instance_untype(const void* s, const DDS_Time_t* t) override
    {
        sample = s;
        ts = t;
        ++registers;
        DDS_InstanceHandle_t h = DDS_HANDLE_NIL_NATIVE;
        // Marks the handle as valid, so the typed register call can be seen to return this one.
        h.valid = 1;
        return h;
    }
    DDS_ReturnCode_t dispose_untype(const void* s, const DDS_InstanceHandle_t&, const DDS_Time_t* t) override
    {
        sample = s;
        ts = t;
        ++disposes;
        return DDS_RETCODE_OK;
    }
};

typedef DDS::QNDDSDataWriter<DDS_Bytes> BytesWriter;

TEST(QNDDSTypedWriter, EveryMemberReachesItsUntypedOperation)
{
    RecordingWriterImpl impl;
    // The implementation lives on the stack, so destroying the typed writer must release the
    // wrapper alone.
    BytesWriter* w = BytesWriter::createI(&impl, nullptr);
    ASSERT_NE(nullptr, w);
    EXPECT_EQ(&impl, w->get_impl());
    DDS_Bytes s;
    DDS_Time_t t = {5, 6};
    DDS_InstanceHandle_t dst = DDS_HANDLE_NIL_NATIVE;
    dst.value[3] = 9;
    // The two flags say which optional pointers must arrive; the others must be null. Lambdas
    // without captures convert to plain function pointers, which lets each row pick one overload.
    struct Case {
        const char* name;
        DDS_ReturnCode_t (*call)(BytesWriter*, DDS_Bytes&, DDS_Time_t&, DDS_InstanceHandle_t&);
        bool ts;
        bool dst;
    } cases[] = {
        {"write", [](BytesWriter* x, DDS_Bytes& s, DDS_Time_t&, DDS_InstanceHandle_t&) {
             return x->write(s, DDS_HANDLE_NIL_NATIVE);
         }, false, false},
        {"write_w_timestamp", [](BytesWriter* x, DDS_Bytes& s, DDS_Time_t& t, DDS_InstanceHandle_t&) {
             return x->write_w_timestamp(s, DDS_HANDLE_NIL_NATIVE, t);
         }, true, false},
        {"write_w_dst with timestamp", [](BytesWriter* x, DDS_Bytes& s, DDS_Time_t& t, DDS_InstanceHandle_t& d) {
             return x->write_w_dst(s, DDS_HANDLE_NIL_NATIVE, t, d);
         }, true, true},
        {"write_w_dst", [](BytesWriter* x, DDS_Bytes& s, DDS_Time_t&, DDS_InstanceHandle_t& d) {
             return x->write_w_dst(s, DDS_HANDLE_NIL_NATIVE, d);
         }, false, true},
    };
    for (const Case& c : cases) {
        // Cleared for each row, so a call that never reached the implementation cannot pass on the
        // pointer left by the row before.
        impl.sample = nullptr;
        EXPECT_EQ(DDS_RETCODE_NOT_ENABLED, c.call(w, s, t, dst)) << c.name;
        EXPECT_EQ(&s, impl.sample) << c.name;
        // Compares addresses: the caller's timestamp is passed down as it is, and null stands for
        // a call made without one.
        EXPECT_EQ(c.ts ? &t : nullptr, impl.ts) << c.name;
        EXPECT_EQ(c.dst ? &dst : nullptr, impl.dst) << c.name;
    }
    EXPECT_EQ(4, impl.writes);
    EXPECT_TRUE(w->register_instance(s).valid);
    EXPECT_EQ(nullptr, impl.ts);
    w->register_instance_w_timestamp(s, t);
    EXPECT_EQ(&t, impl.ts);
    EXPECT_EQ(DDS_RETCODE_OK, w->dispose(s, DDS_HANDLE_NIL_NATIVE));
    // The timestamped register call before left &t here, so null proves that the plain dispose
    // passed none.
    EXPECT_EQ(nullptr, impl.ts);
    EXPECT_EQ(DDS_RETCODE_OK, w->dispose_w_timestamp(s, DDS_HANDLE_NIL_NATIVE, t));
    EXPECT_EQ(&t, impl.ts);
    EXPECT_EQ(2, impl.registers);
    EXPECT_EQ(2, impl.disposes);
    EXPECT_EQ(DDS_RETCODE_OK, BytesWriter::destroyI(w, nullptr));
    EXPECT_EQ(DDS_RETCODE_OK, BytesWriter::destroyI(nullptr, nullptr));
}

// Lends or copies its samples the way the core's read and take do.
struct FakeReaderImpl : DDS::DataReader {
    FakeReaderImpl() : DDS::DataReader(nullptr) {}
    // infoPtrs holds the addresses of elements of infos, so infos must not grow or shrink while a
    // loan is out.
    std::vector<DDS_KeyedString*> samples;
    std::vector<DDS_SampleInfo> infos;
    // This array and infoPtrs back the loan itself: the caller's sequences point into them until
    // the loan is returned.
    std::vector<void*> ptrs;
    std::vector<DDS_SampleInfo*> infoPtrs;
    // Copied on entry, before the answer is filled in, so it shows the request just as the typed
    // reader built it.
    DataReaderReadOrTakeParams last;
    int readCalls = 0;
    int returnCalls = 0;
    // Picks the count first, then the way of delivery: a caller's maximum of 0 means lend,
    // anything else means copy into the caller's buffer.
    DDS_ReturnCode_t read_or_take_untype(DataReaderReadOrTakeParams& p) override
    {
        ++readCalls;
        last = p;
        if (samples.empty()) {
            return DDS_RETCODE_NO_DATA;
        }
        DDS_ULong n = (DDS_ULong)samples.size();
        // A negative limit means no limit: -1 leaves all 12 samples, while 3 cuts them to 3.
        if (p.maxSamples >= 0 && (DDS_ULong)p.maxSamples < n) n = (DDS_ULong)p.maxSamples;
        if (p.dataSeqMaxLen == 0) {
            ptrs.assign(samples.begin(), samples.begin() + n);
            infoPtrs.clear();
            for (DDS_ULong i = 0; i < n; ++i) infoPtrs.push_back(&infos[i]);
            // The infos are lent here, but the data pointers are only reported in p. The typed
            // reader still has to lend those itself, and that step can fail on its own.
            if (!DDS_SampleInfoSeq_loan_discontiguous(p.sampleInfos, infoPtrs.data(), n, n)) {
                return DDS_RETCODE_PRECONDITION_NOT_MET;
            }
            // Leaves a mark in the info sequence, from which return_loan_untype can later tell
            // whose loan it is and which pointer array belongs to it.
            DDS_SampleInfoSeq_set_reader_and_data_ptr(p.sampleInfos, this, ptrs.data());
            p.isLoan = DDS_BOOLEAN_TRUE;
            p.dataPtrArray = ptrs.data();
            p.dataCount = n;
            return DDS_RETCODE_OK;
        }
        // The caller's room is a second limit: 12 samples into a maximum of 10 gives 10.
        if ((DDS_ULong)p.dataSeqMaxLen < n) n = (DDS_ULong)p.dataSeqMaxLen;
        for (DDS_ULong i = 0; i < n; ++i) {
            // The buffer is untyped at this level, so element i is found by stepping dataSize
            // bytes at a time. Only the key pointer is copied; the text stays in the fixture.
            DDS_KeyedString* dst = reinterpret_cast<DDS_KeyedString*>(p.dataSeqBuffer + i * p.dataSize);
            dst->key = samples[i]->key;
            // The length grows one step at a time inside the existing maximum, so element i exists
            // before it is assigned.
            DDS_SampleInfoSeq_ensure_length(p.sampleInfos, i + 1, p.sampleInfos->maximum());
            *DDS_SampleInfoSeq_get_reference(p.sampleInfos, i) = infos[i];
        }
        p.dataCount = n;
        return DDS_RETCODE_OK;
    }
    DDS_ReturnCode_t return_loan_untype(void** data, DDS_Long, DDS_SampleInfoSeq* seq) override
    {
        ++returnCalls;
        void* reader = nullptr;
        void* dataPtr = nullptr;
        DDS_SampleInfoSeq_get_reader_and_data_ptr(seq, &reader, &dataPtr);
        // Both marks must match those set when lending; a loan from another reader or another
        // array is refused.
        return reader == this && dataPtr == data ? DDS_RETCODE_OK : DDS_RETCODE_PRECONDITION_NOT_MET;
    }
};

typedef DDS::QNDDSDataReader<DDS_KeyedString, DDS_KeyedStringSeq> KsReader;

// Twelve samples with keys k0 to k11. Infos 1, 4, 7 and 10 are marked as having no valid data,
// which leaves 8 that do.
struct TypedReaderFixture : ::testing::Test {
    FakeReaderImpl impl;
    KsReader* reader = nullptr;
    // Fixed arrays, so the pointers collected in impl.samples and in the keys stay good for the
    // whole test.
    DDS_KeyedString stored[12];
    char names[12][16];
    void SetUp() override
    {
        reader = KsReader::createI(&impl, nullptr);
        ASSERT_NE(nullptr, reader);
        for (int i = 0; i < 12; ++i) {
            snprintf(names[i], sizeof(names[i]), "k%d", i);
            stored[i].value = nullptr;
            stored[i].key = names[i];
            impl.samples.push_back(&stored[i]);
            DDS_SampleInfo info;
            memset(&info, 0, sizeof(info));
            info.valid_data = (i % 3) != 1;
            impl.infos.push_back(info);
        }
    }
    void TearDown() override { KsReader::destroyI(reader, nullptr); }
};

TEST_F(TypedReaderFixture, TakeIntoEmptySequencesLendsAndReturnLoanRestoresThem)
{
    DDS_KeyedStringSeq data;
    DDS_SampleInfoSeq infos;
    ASSERT_EQ(DDS_RETCODE_OK,
              reader->take(data, infos, -1, DDS::ANY_SAMPLE_STATE, DDS::ANY_VIEW_STATE, DDS::ANY_INSTANCE_STATE));
    EXPECT_TRUE(impl.last.isTake);
    EXPECT_EQ(-1, impl.last.maxSamples);
    // A plain take names no instance, which the implementation sees as a null handle.
    EXPECT_EQ(nullptr, impl.last.handle);
    EXPECT_EQ(sizeof(DDS_KeyedString), impl.last.dataSize);
    EXPECT_EQ(0u, impl.last.dataSeqBufferType);
    EXPECT_FALSE(data.has_ownership());
    EXPECT_FALSE(infos.has_ownership());
    ASSERT_EQ(12u, data.length());
    EXPECT_EQ(12u, infos.length());
    for (DDS_ULong i = 0; i < data.length(); ++i) {
        EXPECT_EQ(&stored[i], &data[i]) << i; // the lent samples themselves, no copy
    }
    // Ends both loans and gives ownership back with length and maximum 0, so the same two
    // sequences can be lent to again.
    EXPECT_EQ(DDS_RETCODE_OK, reader->return_loan(data, infos));
    EXPECT_EQ(1, impl.returnCalls);
    EXPECT_TRUE(data.has_ownership());
    EXPECT_TRUE(infos.has_ownership());
    EXPECT_EQ(0u, data.length());
    EXPECT_EQ(0u, data.maximum());
    EXPECT_EQ(0u, infos.length());
}

TEST_F(TypedReaderFixture, TakeIntoOwningSequencesCopiesUpToTheirMaximum)
{
    // Owning sequences with room for 10 while 12 samples wait, so the copy has to stop at k9.
    DDS_KeyedStringSeq data(10);
    DDS_SampleInfoSeq infos(10);
    ASSERT_EQ(DDS_RETCODE_OK,
              reader->take(data, infos, -1, DDS::ANY_SAMPLE_STATE, DDS::ANY_VIEW_STATE, DDS::ANY_INSTANCE_STATE));
    EXPECT_EQ(10, impl.last.dataSeqMaxLen);
    EXPECT_TRUE(impl.last.dataSeq_has_ownership);
    EXPECT_EQ(10u, data.length());
    EXPECT_EQ(10u, infos.length());
    EXPECT_TRUE(data.has_ownership());
    EXPECT_STREQ("k9", data[9].key);
    // Nothing was lent: no core call.
    EXPECT_EQ(DDS_RETCODE_OK, reader->return_loan(data, infos));
    EXPECT_EQ(0, impl.returnCalls);
    // Returning is harmless for sequences that own their memory: the copied samples stay.
    EXPECT_EQ(10u, data.length());
}

TEST_F(TypedReaderFixture, NoDataLeavesBothLengthsZero)
{
    DDS_KeyedStringSeq data(4);
    DDS_SampleInfoSeq infos(4);
    // Fills three elements first, so the zero lengths checked at the end come from a reset and not
    // from sequences that were empty all along.
    ASSERT_EQ(DDS_RETCODE_OK,
              reader->read(data, infos, 3, DDS::ANY_SAMPLE_STATE, DDS::ANY_VIEW_STATE, DDS::ANY_INSTANCE_STATE));
    EXPECT_FALSE(impl.last.isTake);
    EXPECT_EQ(3u, data.length());
    impl.samples.clear();
    EXPECT_EQ(DDS_RETCODE_NO_DATA,
              reader->take(data, infos, -1, DDS::ANY_SAMPLE_STATE, DDS::ANY_VIEW_STATE, DDS::ANY_INSTANCE_STATE));
    EXPECT_EQ(0u, data.length());
    EXPECT_EQ(0u, infos.length());
}

TEST_F(TypedReaderFixture, FailedLendingGivesTheLoanBackAndReportsError)
{
    DDS_KeyedString own[1] = {};
    DDS_KeyedStringSeq data;
    ASSERT_TRUE(data.loan_contiguous(own, 0, 0)); // not owning: refuses the next loan
    DDS_SampleInfoSeq infos;
    // The fake has already lent the infos when the data sequence refuses, so the typed reader must
    // return that loan before it reports the error.
    EXPECT_EQ(DDS_RETCODE_ERROR,
              reader->take(data, infos, -1, DDS::ANY_SAMPLE_STATE, DDS::ANY_VIEW_STATE, DDS::ANY_INSTANCE_STATE));
    EXPECT_EQ(1, impl.returnCalls);
    // The loan of own was made by the test and is still in place, so the test ends it.
    data.unloan();
    infos.unloan();
}

TEST_F(TypedReaderFixture, InstanceAndConditionFormsFillTheRequest)
{
    DDS_KeyedStringSeq data;
    DDS_SampleInfoSeq infos;
    DDS_InstanceHandle_t h = DDS_HANDLE_NIL_NATIVE;
    h.valid = 1;
    // The flags name the request fields that must be set; the others must be null or false. The
    // handle is compared by address, so it must be passed down by reference.
    struct Case {
        DDS_ReturnCode_t (*call)(KsReader*, DDS_KeyedStringSeq&, DDS_SampleInfoSeq&, const DDS_InstanceHandle_t&,
                                 DDS::ReadCondition*);
        bool take, handle, next, condition;
    } cases[] = {
        {[](KsReader* r, DDS_KeyedStringSeq& d, DDS_SampleInfoSeq& i, const DDS_InstanceHandle_t& h, DDS::ReadCondition*) {
             return r->read_instance(d, i, 1, h, 1, 2, 4);
         }, false, true, false, false},
        {[](KsReader* r, DDS_KeyedStringSeq& d, DDS_SampleInfoSeq& i, const DDS_InstanceHandle_t& h, DDS::ReadCondition*) {
             return r->take_next_instance(d, i, 1, h, 1, 2, 4);
         }, true, true, true, false},
        {[](KsReader* r, DDS_KeyedStringSeq& d, DDS_SampleInfoSeq& i, const DDS_InstanceHandle_t&, DDS::ReadCondition* c) {
             return r->take_w_condition(d, i, 1, c);
         }, true, false, false, true},
        {[](KsReader* r, DDS_KeyedStringSeq& d, DDS_SampleInfoSeq& i, const DDS_InstanceHandle_t& h, DDS::ReadCondition* c) {
             return r->read_next_instance_w_condition(d, i, 1, h, c);
         }, false, true, true, true},
    };
    DDS::ReadCondition* cond = reinterpret_cast<DDS::ReadCondition*>(&h);  // only its address is passed on
    int i = 0;
    for (const Case& c : cases) {
        ASSERT_EQ(DDS_RETCODE_OK, c.call(reader, data, infos, h, cond)) << i;
        EXPECT_EQ(c.take, (bool)impl.last.isTake) << i;
        EXPECT_EQ(c.handle ? &h : nullptr, impl.last.handle) << i;
        EXPECT_EQ(c.next, (bool)impl.last.isNext) << i;
        EXPECT_EQ(c.condition ? (void*)cond : nullptr, impl.last.userCondition) << i;
        // The condition forms are given no masks, so just the other rows are compared with the 1
        // and 4 they passed.
        if (!c.condition) {
            EXPECT_EQ(1u, impl.last.sampleMask) << i;
            EXPECT_EQ(4u, impl.last.instanceMask) << i;
        }
        // Needed in each round: the next take lends only when both sequences are empty again.
        EXPECT_EQ(DDS_RETCODE_OK, reader->return_loan(data, infos)) << i;
        ++i;
    }
}

// Keeps addresses only, because the loan has already gone back when on_data_available returns.
struct CountingListener : DDS::SimpleDataReaderListener<DDS_KeyedString, DDS_KeyedStringSeq, KsReader> {
    std::vector<const DDS_KeyedString*> seen;
    void on_process_sample(DDS::DataReader*, const DDS_KeyedString& s, const DDS_SampleInfo&) override
    {
        seen.push_back(&s);
    }
};

TEST_F(TypedReaderFixture, SimpleListenerSkipsSamplesWithoutDataAndReturnsTheWholeLoan)
{
    CountingListener l;
    l.on_data_available(reader);
    ASSERT_EQ(8u, l.seen.size()); // every third info carries no data
    EXPECT_EQ(&stored[0], l.seen[0]);
    // Sample 1 has no valid data, so the second one processed is sample 2.
    EXPECT_EQ(&stored[2], l.seen[1]);
    // One unlimited take and one return cover the whole batch, including the four samples that
    // were skipped.
    EXPECT_EQ(1, impl.readCalls);
    EXPECT_TRUE(impl.last.isTake);
    EXPECT_EQ(-1, impl.last.maxSamples);
    EXPECT_EQ(0xFFFFFFFFu, impl.last.sampleMask);
    EXPECT_EQ(1, impl.returnCalls);
}

TEST_F(TypedReaderFixture, SimpleListenerLeavesAnotherTypesReaderAlone)
{
    FakeReaderImpl otherImpl;
    DDS::QNDDSDataReader<DDS_Bytes, DDS_BytesSeq>* other =
        DDS::QNDDSDataReader<DDS_Bytes, DDS_BytesSeq>::createI(&otherImpl, nullptr);
    CountingListener l;
    testing::internal::CaptureStdout();
    // The listener expects keyed strings and is given a bytes reader. The type mismatch must be
    // found before anything is read, which the read count of 0 confirms; the number in the message
    // is the return code.
    l.on_data_available(other);
    EXPECT_EQ("take failed(3).\n", testing::internal::GetCapturedStdout());
    EXPECT_EQ(0, otherImpl.readCalls);
    EXPECT_TRUE(l.seen.empty());
    DDS::QNDDSDataReader<DDS_Bytes, DDS_BytesSeq>::destroyI(other, nullptr);
}

TEST(QNDDSTypedReader, HeldReaderWithoutImplementationAnswersTheFixedResults)
{
    // A reader without an implementation can still be created. Its untyped calls then answer with
    // ERROR or the nil handle and do not follow the null pointer.
    KsReader* r = KsReader::createI(nullptr, nullptr);
    ASSERT_NE(nullptr, r);
    DataReaderReadOrTakeParams p;
    memset(&p, 0, sizeof(p));
    EXPECT_EQ(DDS_RETCODE_ERROR, r->read_or_take_untype(p));
    EXPECT_EQ(DDS_RETCODE_ERROR, r->return_loan_untype(nullptr, 0, nullptr));
    EXPECT_EQ(DDS_RETCODE_ERROR, r->get_key_value_untype(nullptr, nullptr));
    EXPECT_TRUE(DDS_HANDLE_NIL_NATIVE == r->lookup_instance_untype(nullptr));
    EXPECT_EQ(nullptr, r->get_impl());
    DDS_KeyedStringSeq data;
    DDS_SampleInfoSeq infos;
    // The typed take goes through the same untyped call, so it ends in the same error.
    EXPECT_EQ(DDS_RETCODE_ERROR, r->take(data, infos, -1, DDS::ANY_SAMPLE_STATE, DDS::ANY_VIEW_STATE,
                                         DDS::ANY_INSTANCE_STATE));
    EXPECT_EQ(DDS_RETCODE_OK, KsReader::destroyI(r, nullptr));
    EXPECT_EQ(DDS_RETCODE_OK, KsReader::destroyI(nullptr, nullptr));
}

}  // namespace
