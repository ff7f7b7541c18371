#ifndef QNDDS_CPP_PUBLISHER_H
#define QNDDS_CPP_PUBLISHER_H
// The publisher's interface class.
#include "QNDDSCppWrapper.h"

namespace DDS {

class Publisher : public DomainEntity {
public:
    virtual ~Publisher() {}
};

}  // namespace DDS

#endif  // QNDDS_CPP_PUBLISHER_H
