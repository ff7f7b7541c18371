#pragma once
// The participant factory of a test: built quietly in the test's own folder
// (the logger writes its file there).
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "DomainParticipantFactoryImpl.h"
#include "TestSupport.h"

namespace omktest {

inline DomainParticipantFactoryImpl* StartQuietFactory(const std::string& tag)
{
    static std::string dir = makeTempDir(tag);
    // The folder goes when the process that made it ends with every test
    // passed; a failed run keeps its log.
    static const pid_t owner = getpid();
    static const bool cleanup = [] {
        return std::atexit([] {
            if (getpid() == owner && ::testing::UnitTest::GetInstance()->Passed()) {
                std::error_code ec;
                std::filesystem::remove_all(dir, ec);
            }
        }) == 0;
    }();
    (void)cleanup;
    if (chdir(dir.c_str()) != 0) {
        return nullptr;
    }
    DDS_DomainParticipantFactoryQos q;
    DDS_DefaultDomainParticipantFactoryQosInitial(&q);
    q.dds_log.console_mask = 0;
    DomainParticipantFactoryImpl* f = DomainParticipantFactoryGetInstanceWQos(&q);
    DDS_DomainParticipantFactoryQosDestroy(&q);
    return f;
}

// Runs f under the participant's lock and gives back its result; the
// listener calls f raises are made once the lock is let go, as discovery's are.
template <typename F>
auto UnderParticipantLock(DomainParticipantImpl* dp, F f) -> decltype(f())
{
    ListenerCallScope calls(dp);
    QNThreadMutexAcquire(&dp->m_dpRscLock);
    auto r = f();
    QNThreadMutexRelease(&dp->m_dpRscLock);
    return r;
}


}  // namespace omktest
