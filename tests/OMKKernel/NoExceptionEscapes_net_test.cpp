// A data write whose DDS write throws std::bad_alloc, in a model joined in
// local mode: the write gives its failure value and the model goes on.
#include <gtest/gtest.h>

#include <exception>
#include <new>
#include <string>

#include "JoinTestSupport.h"
#include "KernelLogTestSupport.h"
#include "OMKKernel/BaseTypeSupport.h"
#include "OMKKernel/OMKKernel.h"

namespace {

// Every call throws before touching its arguments, so neither sample reaches DDS and the exception
// has to be caught somewhere between here and omkDataWrite.
int throwingWrite(DDS::DataWriter*, const void*, uint32_t, const OMKUuid*, const OMKTimeval*)
{
    throw std::bad_alloc();
}

[[noreturn]] void terminated()
{
    std::fputs("std::terminate ran\n", stderr);
    // _Exit runs no exit handlers and raises no signal, so an escaped exception shows as exit
    // status 99 and not as an abort.
    std::_Exit(99);
}

}  // namespace

TEST(NoExceptionEscapes, ADataWriteWhoseDdsWriteThrowsGivesTheFailureValue)
{
    std::set_terminate(terminated);
    kerneltest::TempDir dir("escapes_write");
    jointest::TaskElement task;
    task.passive = false;
    const std::string config = jointest::writeConfig(dir.path, "local", task, jointest::localDesign(7));
    const TypeSupport& int32 = baseTypeSupports.at(OMK_UUID_INT32);
    // The builtin int32 under a name of its own, its DDS write throwing.
    OMKTypeSupport ts = {{"5e1f0000-0000-4000-8000-000000000032", "ThrowingInt32", "", "1"},
                         int32.size,
                         "throwing",
                         "000000000000000000000000000000aa",
                         int32.fnCreate,
                         int32.fnDestroy,
                         int32.fnInitialize,
                         int32.fnFinalize,
                         int32.fnCopy,
                         int32.fnSerialize,
                         int32.fnDeserialize};
    // A copy, because baseTypeSupports is shared by the whole process: only this model's binding
    // gets the throwing write, while the builtin int32 keeps its own.
    OMKDDSTypeSupport binding = int32.ddsSupport;
    binding.ddsDataWrite = throwingWrite;

    const OMKTypeInfo info = {"3f2504e0-4f89-11d3-9a0c-0305e82c3301", "Escapes", nullptr, nullptr};
    const OMKHandle model = omkCreateObject(&info, config.c_str(), "1.0", nullptr);
    ASSERT_NE(model, OMK_INVALID_HANDLE);
    omkObjectRegisterTypeSupport(model, &ts);
    // The binding goes under the same uuid as the type support above; the output and input below
    // name their type by that uuid.
    omkObjectRegisterDDSTypeSupport(model, ts.info.uuid, &binding);
    const OMKHandle out = omkObjectRegisterOutputFunction(model, "out", ts.info.uuid);
    const OMKHandle in = omkObjectRegisterInputFunction(model, "in", ts.info.uuid, nullptr);
    ASSERT_NE(out, OMK_INVALID_HANDLE);
    ASSERT_NE(in, OMK_INVALID_HANDLE);
    // The model has to be joined first, since the write is meant to get as far as the DDS binding.
    ASSERT_EQ(omkObjectJoin(model), 0);
    const int32_t value = 9;
    // 3 is the failure value. The variable's value, 9, plays no part, as throwingWrite never reads
    // the sample.
    EXPECT_EQ(omkDataWrite(out, &value, sizeof value), 3);
    EXPECT_EQ(omkDataWrite(out, &value, sizeof value), 3);  // and again: the model goes on
    // A zero wait that still gives 0 shows that the two failed writes did not end the joined
    // model.
    EXPECT_EQ(omkObjectWait(model, 0), 0);
    omkObjectExit(model, 0);
    EXPECT_EQ(omkCloseHandle(model), 0);
}
