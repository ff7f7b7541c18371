#ifndef QNDDS_CPP_QNBUILTINTYPESTYPESUPPORT_H
#define QNDDS_CPP_QNBUILTINTYPESTYPESUPPORT_H
// The builtin sample types' names, plugin records (one per type for the
// whole process, with the typed writer and reader factories) and their type
// supports, which register a type with a participant.
#include "QNDDSTypePlugin.h"
#include "QNDDSTypeSupport.h"

namespace DDS {

#define QNDDS_BUILTIN_TYPE_PLUGIN_DECL(T)                                                          \
    extern const char* DDS_##T##_TYPENAME;                                                         \
    QNDDSTypePlugin* DDS_##T##PluginNew();                                                         \
    class T##TypeSupport : public TypeSupport {                                                    \
    public:                                                                                        \
        virtual const DDS_Char* get_type_name();                                                   \
        virtual DDS_ReturnCode_t register_type(DomainParticipant* participant, const DDS_Char* type_name); \
        virtual DDS_ReturnCode_t unregister_type(DomainParticipant* participant, const DDS_Char* type_name); \
        virtual DDS_Boolean has_key();                                                             \
        static T##TypeSupport* get_instance();                                                     \
        static void finalize_instance();                                                           \
        static T##TypeSupport* m_instance;                                                         \
                                                                                                   \
    protected:                                                                                     \
        T##TypeSupport() {}                                                                        \
        virtual ~T##TypeSupport() {}                                                               \
    };

QNDDS_BUILTIN_TYPE_PLUGIN_DECL(Boolean)
QNDDS_BUILTIN_TYPE_PLUGIN_DECL(Octet)
QNDDS_BUILTIN_TYPE_PLUGIN_DECL(Char)
QNDDS_BUILTIN_TYPE_PLUGIN_DECL(Short)
QNDDS_BUILTIN_TYPE_PLUGIN_DECL(UShort)
QNDDS_BUILTIN_TYPE_PLUGIN_DECL(Long)
QNDDS_BUILTIN_TYPE_PLUGIN_DECL(ULong)
QNDDS_BUILTIN_TYPE_PLUGIN_DECL(LongLong)
QNDDS_BUILTIN_TYPE_PLUGIN_DECL(ULongLong)
QNDDS_BUILTIN_TYPE_PLUGIN_DECL(Float)
QNDDS_BUILTIN_TYPE_PLUGIN_DECL(Double)
QNDDS_BUILTIN_TYPE_PLUGIN_DECL(String)
QNDDS_BUILTIN_TYPE_PLUGIN_DECL(KeyedString)
QNDDS_BUILTIN_TYPE_PLUGIN_DECL(Bytes)
QNDDS_BUILTIN_TYPE_PLUGIN_DECL(KeyedBytes)
QNDDS_BUILTIN_TYPE_PLUGIN_DECL(ZeroCopyBytes)

#undef QNDDS_BUILTIN_TYPE_PLUGIN_DECL

}  // namespace DDS

#endif  // QNDDS_CPP_QNBUILTINTYPESTYPESUPPORT_H
