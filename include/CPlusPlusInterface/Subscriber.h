#ifndef QNDDS_CPP_SUBSCRIBER_H
#define QNDDS_CPP_SUBSCRIBER_H
// The subscriber's interface class.
#include "QNDDSCppWrapper.h"

namespace DDS {

class Subscriber : public DomainEntity {
public:
    virtual ~Subscriber() {}
};

}  // namespace DDS

#endif  // QNDDS_CPP_SUBSCRIBER_H
