#ifndef QNDDS_CPP_TYPESUPPORT_H
#define QNDDS_CPP_TYPESUPPORT_H
// The type support of one sample type: registers the type's plugin with a
// participant under a name.
#include "QNDDSCppWrapper.h"

namespace DDS {

class TypeSupport {
public:
    virtual ~TypeSupport() {}
    virtual const DDS_Char* get_type_name() = 0;
    virtual DDS_ReturnCode_t register_type(DomainParticipant* participant, const DDS_Char* type_name) = 0;
    virtual DDS_ReturnCode_t unregister_type(DomainParticipant* participant, const DDS_Char* type_name) = 0;

protected:
    TypeSupport() {}
};

}  // namespace DDS

#endif  // QNDDS_CPP_TYPESUPPORT_H
