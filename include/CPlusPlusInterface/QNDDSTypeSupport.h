#ifndef QNDDS_CPP_TYPESUPPORT_H
#define QNDDS_CPP_TYPESUPPORT_H
// The type support of one sample type: registers the type's plugin with a
// participant under a name.
#include "QNDDSCEntity.h"

#ifndef __cplusplus
/* The type support of the generated C type T: registers T's plugin under T's
 * flattened name (or the name given), and the record of its three functions. */
#define DDSTypeSupport(TTypeSupport, T)                                                                        \
    const DDS_Char* TTypeSupport##_get_type_name(void);                                                        \
    DDS_ReturnCode_t TTypeSupport##_register_type(DDS_DomainParticipant* participant, const DDS_Char* type_name); \
    DDS_ReturnCode_t TTypeSupport##_unregister_type(DDS_DomainParticipant* participant,                        \
                                                    const DDS_Char* type_name);                                \
    extern DDS_TypeSupport TTypeSupport##_instance
#endif

#ifdef __cplusplus
#include "QNDDSCppWrapper.h"
#include "QNDDSTypePlugin.h"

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

// The type support of a generated type T: a singleton that registers T's
// plugin record. Usable inside the type's namespace; QNDDSTypeSupport.cpp
// defines it with DDSTypeSupportImpl(TS, T, NAME).
#define DDSTypeSupport(TS, T)                                                                       \
    ::QNDDSTypePlugin* T##PluginNew();                                                             \
    class TS : public ::DDS::TypeSupport {                                                         \
    public:                                                                                        \
        virtual const DDS_Char* get_type_name();                                                   \
        virtual DDS_ReturnCode_t register_type(::DDS::DomainParticipant* participant,              \
                                               const DDS_Char* type_name);                         \
        virtual DDS_ReturnCode_t unregister_type(::DDS::DomainParticipant* participant,            \
                                                 const DDS_Char* type_name);                       \
        virtual DDS_Boolean has_key();                                                             \
        static TS* get_instance();                                                                 \
        static void finalize_instance();                                                           \
        static TS* m_instance;                                                                     \
                                                                                                   \
    protected:                                                                                     \
        TS() {}                                                                                    \
        virtual ~TS() {}                                                                           \
    }

#endif  // __cplusplus

#endif  // QNDDS_CPP_TYPESUPPORT_H
