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
    kDomainProcessesList = 208,
    kDomainRestart = 209,
    kDomainIgnoreAcrossProcesses = 210,
    kDomainGatewayKinds = 211,
    kDomainPrematchAcrossProcesses = 212,
    kDomainSilentProbe = 213,
    kDomainProbeStop = 214,
};

}  // namespace omktest
