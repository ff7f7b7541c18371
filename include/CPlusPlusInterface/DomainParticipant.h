#ifndef QNDDS_CPP_DOMAINPARTICIPANT_H
#define QNDDS_CPP_DOMAINPARTICIPANT_H
// The participant's interface class; an entity without a domain parent.
#include "QNDDSCppWrapper.h"

namespace DDS {

class DomainParticipant : public Entity {
public:
    virtual ~DomainParticipant() {}
};

}  // namespace DDS

#endif  // QNDDS_CPP_DOMAINPARTICIPANT_H
