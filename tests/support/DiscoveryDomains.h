#pragma once
// Domain ids of the tests in which participants discover each other: one per
// test, so that parallel tests never hear one another's announcements.
#include "QNDDSBasicTypes.h"

namespace omktest {

enum DiscoveryDomain : QN_UINT32 {
    kDomainScreening = 201,
    kDomainLease = 202,
    kDomainTwoInOneProcess = 203,
    kDomainSigkill = 204,
    kDomainSampleExchange = 205,
    // The tests of EndToEndProcesses_net_test run one after another, each
    // reaping its peer first. Ids above 232 put the ports past 65535.
    kDomainEndToEndProcesses = 231,
};

}  // namespace omktest
