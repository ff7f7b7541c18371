#ifndef QNDDS_CPP_QNBUILTINTYPESTYPESUPPORT_H
#define QNDDS_CPP_QNBUILTINTYPESTYPESUPPORT_H
// The builtin sample types' names and plugin records: one record per type
// for the whole process, with the typed writer and reader factories.
#include "QNDDSTypePlugin.h"

namespace DDS {

#define QNDDS_BUILTIN_TYPE_PLUGIN_DECL(T)                                                          \
    extern const char* DDS_##T##_TYPENAME;                                                         \
    QNDDSTypePlugin* DDS_##T##PluginNew();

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
