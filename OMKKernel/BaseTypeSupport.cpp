// The builtin kernel types: object and serialization functions, the DDS
// write and data-available functions, and the table built at load.
#include "BaseTypeSupport.h"

#include <cstring>
#include <new>
#include <type_traits>

#include "DomainParticipant.h"
#include "QNDDSDataReader.h"
#include "QNDDSDataWriter.h"
#include "SampleInfo.h"

template <typename T>
void* baseTypeCreate()
{
    return new (std::nothrow) T();
}

template <typename T>
void baseTypeDestroy(void* object)
{
    delete static_cast<T*>(object);
}

template <typename T>
int baseTypeInitialize(void* object)
{
    if (object != nullptr)
        *static_cast<T*>(object) = T();
    return OMK_RETCODE_OK;
}

template <typename T>
int baseTypeFinalize(void* object)
{
    return baseTypeInitialize<T>(object);
}

template <typename T>
int baseTypeCopy(void* destination, const void* source)
{
    if (destination != nullptr && source != nullptr)
        *static_cast<T*>(destination) = *static_cast<const T*>(source);
    return OMK_RETCODE_OK;
}

template <typename T>
int baseTypeSerialize(OMKSerializer* serializer, const void* object)
{
    if (serializer == nullptr || object == nullptr)
        return OMK_RETCODE_BAD_PARAMETER;
    return omkSerializerPutUntype(serializer, static_cast<const uint8_t*>(object), sizeof(T)) == OMK_RETCODE_OK
               ? OMK_RETCODE_OK
               : OMK_RETCODE_ERROR;
}

template <typename T>
int baseTypeDeserialize(OMKDeserializer* deserializer, void* object)
{
    if (deserializer == nullptr || object == nullptr)
        return OMK_RETCODE_BAD_PARAMETER;
    if constexpr (std::is_same<T, bool>::value) {
        // A byte that is not 0 is true: a bool never holds another value.
        uint8_t byte = 0;
        if (omkDeserializerGetUntype(deserializer, &byte, 1) != OMK_RETCODE_OK)
            return OMK_RETCODE_ERROR;
        *static_cast<bool*>(object) = byte != 0;
        return OMK_RETCODE_OK;
    }
    return omkDeserializerGetUntype(deserializer, static_cast<uint8_t*>(object), sizeof(T)) == OMK_RETCODE_OK
               ? OMK_RETCODE_OK
               : OMK_RETCODE_ERROR;
}

void* stdStringCreate()
{
    return new (std::nothrow) std::string();
}

void stdStringDestroy(void* object)
{
    delete static_cast<std::string*>(object);
}

int stdStringInitialize(void* object)
{
    if (object != nullptr)
        static_cast<std::string*>(object)->clear();
    return OMK_RETCODE_OK;
}

int stdStringFinalize(void* object)
{
    return stdStringInitialize(object);
}

int stdStringCopy(void* destination, const void* source)
{
    if (destination == nullptr || source == nullptr)
        return OMK_RETCODE_OK;
    try {
        *static_cast<std::string*>(destination) = *static_cast<const std::string*>(source);
    } catch (const std::exception&) {
        return OMK_RETCODE_OUT_OF_RESOURCES;
    }
    return OMK_RETCODE_OK;
}

int stdStringDataSerialize(OMKSerializer* serializer, const void* object)
{
    if (serializer == nullptr || object == nullptr)
        return OMK_RETCODE_BAD_PARAMETER;
    return omkSerializerPutStdString(serializer, static_cast<const std::string*>(object)) == OMK_RETCODE_OK
               ? OMK_RETCODE_OK
               : OMK_RETCODE_ERROR;
}

int stdStringDataDeserialize(OMKDeserializer* deserializer, void* object)
{
    if (deserializer == nullptr || object == nullptr)
        return OMK_RETCODE_BAD_PARAMETER;
    return omkDeserializerGetStdString(deserializer, static_cast<std::string*>(object)) == OMK_RETCODE_OK
               ? OMK_RETCODE_OK
               : OMK_RETCODE_ERROR;
}

CKeylessTypeSupport::CKeylessTypeSupport(const char* typeName, const QNDDSTypePlugin* keyed)
    : m_typeName(typeName), m_plugin(*keyed)
{
    m_plugin.m_hasKeyFunc = [](const void*) -> DDS_Boolean { return DDS_BOOLEAN_FALSE; };
}

const DDS_Char* CKeylessTypeSupport::get_type_name()
{
    return m_typeName;
}

DDS_ReturnCode_t CKeylessTypeSupport::register_type(DDS::DomainParticipant* participant, const DDS_Char* type_name)
{
    if (participant == nullptr)
        return DDS_RETCODE_BAD_PARAMETER;
    return participant->register_type(type_name != nullptr ? type_name : m_typeName, &m_plugin);
}

DDS_ReturnCode_t CKeylessTypeSupport::unregister_type(DDS::DomainParticipant* participant, const DDS_Char* type_name)
{
    if (participant == nullptr)
        return DDS_RETCODE_BAD_PARAMETER;
    return participant->unregister_type(type_name != nullptr ? type_name : m_typeName);
}

namespace {

// One per DDS type for the whole process. Never destroyed: participants
// may hold its plugin record until the very end.
template <QNDDSTypePlugin* (*Plugin)(), const char** Name>
CKeylessTypeSupport* keyless()
{
    static CKeylessTypeSupport* instance = new CKeylessTypeSupport(*Name, Plugin());
    return instance;
}

// The DDS time, or false when the kernel time does not fit it: the DDS
// seconds are 32-bit, and wrapping them would forge the source time.
bool toDdsTime(const OMKTimeval* timestamp, DDS_Time_t& t)
{
    t.sec = 0;
    t.nanosec = 0;
    if (timestamp == nullptr)
        return true;
    if (timestamp->sec < 0 || timestamp->sec > INT32_MAX || timestamp->nanosec >= 1000000000u)
        return false;
    t.sec = DDS_Long(timestamp->sec);
    t.nanosec = DDS_ULong(timestamp->nanosec);
    return true;
}

// The in-memory value V of a kernel sample as the DDS sample type W.
template <typename V, typename W>
struct Sample {
    static W from(const void* pointer)
    {
        V v;
        std::memcpy(&v, pointer, sizeof(V));
        return W(v);
    }
};
// A byte that is not 0 is true; no bool is read from arbitrary memory.
template <>
struct Sample<bool, bool> {
    static bool from(const void* pointer) { return *static_cast<const unsigned char*>(pointer) != 0; }
};
template <>
struct Sample<EmptyEnum, int> {
    static int from(const void* pointer)
    {
        int32_t v;
        std::memcpy(&v, pointer, sizeof(v));
        return v;
    }
};
template <>
struct Sample<std::string, char*> {
    static char* from(const void* pointer) { return const_cast<char*>(static_cast<const std::string*>(pointer)->c_str()); }
};

template <typename V, typename W>
int ddsWrite(DDS::DataWriter* writer, const void* pointer, uint32_t size, const OMKUuid* dest,
             const OMKTimeval* timestamp)
{
    if (writer == nullptr || pointer == nullptr || size != sizeof(V))
        return DDS_RETCODE_BAD_PARAMETER;
    auto* typed = dynamic_cast<DDS::QNDDSDataWriter<W>*>(writer);
    if (typed == nullptr)
        return DDS_RETCODE_UNSUPPORTED;
    const W value = Sample<V, W>::from(pointer);
    DDS_Time_t t;
    if (!toDdsTime(timestamp, t))
        return DDS_RETCODE_BAD_PARAMETER;
    if (omkUuidIsValid(dest)) {
        DDS_InstanceHandle_t dst;
        std::memcpy(dst.value, dest->Data, sizeof(dst.value));
        dst.valid = 1;
        return typed->write_w_dst(value, DDS_HANDLE_NIL_NATIVE, t, dst);
    }
    return typed->write_w_timestamp(value, DDS_HANDLE_NIL_NATIVE, t);
}

// Hands the sample at element to the input as the kernel's value type V.
template <typename V, typename W>
struct Deliver {
    static void to(OMKHandle input, const DDS_SampleInfo& info, const W& element)
    {
        omkDataAvailable(input, &info, &element, sizeof(V));
    }
};
template <>
struct Deliver<EmptyEnum, int> {
    static void to(OMKHandle input, const DDS_SampleInfo& info, const int& element)
    {
        const int32_t value = element;
        omkDataAvailable(input, &info, &value, sizeof(EmptyEnum));
    }
};
template <>
struct Deliver<std::string, char*> {
    static void to(OMKHandle input, const DDS_SampleInfo& info, char* const& element)
    {
        // One string per receive thread: its storage is reused, so a
        // steady stream of texts allocates nothing.
        thread_local std::string text;
        try {
            text.assign(element != nullptr ? element : "");
        } catch (const std::exception&) {
            return;
        }
        omkDataAvailable(input, &info, &text, sizeof(std::string));
        text.clear();
    }
};

template <typename V, typename W, typename TSeq>
int ddsDataAvailable(DDS::DataReader* reader, OMKHandle input)
{
    if (reader == nullptr)
        return DDS_RETCODE_BAD_PARAMETER;
    auto* typed = dynamic_cast<DDS::QNDDSDataReader<W, TSeq>*>(reader);
    if (typed == nullptr)
        return DDS_RETCODE_UNSUPPORTED;
    TSeq data;
    DDS_SampleInfoSeq infos;
    const DDS_ReturnCode_t rc = typed->take(data, infos, 2147483647, 0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu);
    if (rc != DDS_RETCODE_OK)
        return rc;
    const DDS_ULong n = data.length() < infos.length() ? data.length() : infos.length();
    for (DDS_ULong i = 0; i < n; ++i) {
        if (infos[i].valid_data)
            Deliver<V, W>::to(input, infos[i], data[i]);
    }
    typed->return_loan(data, infos);
    return DDS_RETCODE_OK;
}

struct Row {
    const char* uuid;
    const char* name;
    const char* unicode;
};

template <typename V>
void fillObjectFunctions(TypeSupport& s)
{
    s.size = sizeof(V);
    s.fnCreate = baseTypeCreate<V>;
    s.fnDestroy = baseTypeDestroy<V>;
    s.fnInitialize = baseTypeInitialize<V>;
    s.fnFinalize = baseTypeFinalize<V>;
    s.fnCopy = baseTypeCopy<V>;
    s.fnSerialize = baseTypeSerialize<V>;
    s.fnDeserialize = baseTypeDeserialize<V>;
}

void fillRow(TypeSupport& s, const Row& row)
{
    s.info.uuid = row.uuid;
    s.info.name = row.name;
    s.info.note = "base type";
    s.info.version = "1.0.0";
    s.alias.clear();
    s.unicode = row.unicode;
}

}  // namespace

// The string object's size is part of every compiled model's samples.
static_assert(sizeof(std::string) == 32, "the builtin string sample is 32 bytes");
static_assert(sizeof(EmptyEnum) == 4, "the builtin enumeration sample is 4 bytes");

#define OMK_BASE_TYPE(N, NAME, V, W, TSeq, DDST, T)                                                                     \
    int N##DDSWrite(DDS::DataWriter* writer, const void* pointer, uint32_t size, const OMKUuid* dest,             \
                    const OMKTimeval* timestamp)                                                                 \
    {                                                                                                            \
        return ddsWrite<V, W>(writer, pointer, size, dest, timestamp);                                           \
    }                                                                                                            \
    int N##DDSDataAvailable(DDS::DataReader* reader, OMKHandle input)                                            \
    {                                                                                                            \
        return ddsDataAvailable<V, W, TSeq>(reader, input);                                                      \
    }                                                                                                            \
    void N##TypeInfo(TypeSupport& support)                                                                       \
    {                                                                                                            \
        fillRow(support, Row{OMK_UUID_##T, NAME, OMK_UNICODE_##T});                                               \
        fillObjects_##N(support);                                                                                \
        support.ddsSupport.typeSupport = keyless<DDS::DDS_##DDST##PluginNew, &DDS::DDS_##DDST##_TYPENAME>();     \
        support.ddsSupport.ddsDataWrite = N##DDSWrite;                                                           \
        support.ddsSupport.ddsDataAvailable = N##DDSDataAvailable;                                               \
    }

namespace {
#define OMK_VALUE_OBJECTS(N, V) \
    void fillObjects_##N(TypeSupport& s) { fillObjectFunctions<V>(s); }
OMK_VALUE_OBJECTS(bool_, bool)
OMK_VALUE_OBJECTS(int8_, char)
OMK_VALUE_OBJECTS(uint8_, unsigned char)
OMK_VALUE_OBJECTS(int16_, short)
OMK_VALUE_OBJECTS(uint16_, unsigned short)
OMK_VALUE_OBJECTS(int32_, int)
OMK_VALUE_OBJECTS(uint32_, unsigned int)
OMK_VALUE_OBJECTS(int64_, long long)
OMK_VALUE_OBJECTS(uint64_, unsigned long long)
OMK_VALUE_OBJECTS(real32_, float)
OMK_VALUE_OBJECTS(real64_, double)
OMK_VALUE_OBJECTS(enum, EmptyEnum)
#undef OMK_VALUE_OBJECTS
void fillObjects_stdString(TypeSupport& s)
{
    s.size = sizeof(std::string);
    s.fnCreate = stdStringCreate;
    s.fnDestroy = stdStringDestroy;
    s.fnInitialize = stdStringInitialize;
    s.fnFinalize = stdStringFinalize;
    s.fnCopy = stdStringCopy;
    s.fnSerialize = stdStringDataSerialize;
    s.fnDeserialize = stdStringDataDeserialize;
}
}  // namespace

OMK_BASE_TYPE(bool_, "bool", bool, bool, DDS_BooleanSeq, Boolean, BOOL)
OMK_BASE_TYPE(int8_, "int8", char, char, DDS_CharSeq, Char, INT8)
OMK_BASE_TYPE(uint8_, "uint8", unsigned char, unsigned char, DDS_OctetSeq, Octet, UINT8)
OMK_BASE_TYPE(int16_, "int16", short, short, DDS_ShortSeq, Short, INT16)
OMK_BASE_TYPE(uint16_, "uint16", unsigned short, unsigned short, DDS_UShortSeq, UShort, UINT16)
OMK_BASE_TYPE(int32_, "int32", int, int, DDS_LongSeq, Long, INT32)
OMK_BASE_TYPE(uint32_, "uint32", unsigned int, unsigned int, DDS_ULongSeq, ULong, UINT32)
OMK_BASE_TYPE(int64_, "int64", long long, long long, DDS_LongLongSeq, LongLong, INT64)
OMK_BASE_TYPE(uint64_, "uint64", unsigned long long, unsigned long long, DDS_ULongLongSeq, ULongLong, UINT64)
OMK_BASE_TYPE(real32_, "real32", float, float, DDS_FloatSeq, Float, REAL32)
OMK_BASE_TYPE(real64_, "real64", double, double, DDS_DoubleSeq, Double, REAL64)
OMK_BASE_TYPE(stdString, "string", std::string, char*, DDS_StringSeq, String, STRING)
OMK_BASE_TYPE(enum, "enum", EmptyEnum, int, DDS_LongSeq, Long, ENUM)

#undef OMK_BASE_TYPE

std::map<std::string, TypeSupport> buildBaseTypeSupports()
{
    typedef void (*Filler)(TypeSupport&);
    static const struct {
        const char* const* uuid;
        Filler fill;
    } kOrder[] = {
        {&OMK_UUID_BOOL, bool_TypeInfo},     {&OMK_UUID_INT8, int8_TypeInfo},     {&OMK_UUID_UINT8, uint8_TypeInfo},
        {&OMK_UUID_INT16, int16_TypeInfo},   {&OMK_UUID_UINT16, uint16_TypeInfo}, {&OMK_UUID_INT32, int32_TypeInfo},
        {&OMK_UUID_UINT32, uint32_TypeInfo}, {&OMK_UUID_INT64, int64_TypeInfo},   {&OMK_UUID_UINT64, uint64_TypeInfo},
        {&OMK_UUID_REAL32, real32_TypeInfo}, {&OMK_UUID_REAL64, real64_TypeInfo}, {&OMK_UUID_STRING, stdStringTypeInfo},
        {&OMK_UUID_ENUM, enumTypeInfo},
    };
    std::map<std::string, TypeSupport> supports;
    for (const auto& entry : kOrder)
        entry.fill(supports[*entry.uuid]);
    return supports;
}

const std::map<std::string, TypeSupport>& baseTypeSupports = *new std::map<std::string, TypeSupport>(
    buildBaseTypeSupports());

// The template families, for the twelve value types.
#define OMK_BASE_TYPE_INSTANTIATE(V)                                          \
    template void* baseTypeCreate<V>();                                       \
    template void baseTypeDestroy<V>(void*);                                  \
    template int baseTypeInitialize<V>(void*);                                \
    template int baseTypeFinalize<V>(void*);                                  \
    template int baseTypeCopy<V>(void*, const void*);                         \
    template int baseTypeSerialize<V>(OMKSerializer*, const void*);           \
    template int baseTypeDeserialize<V>(OMKDeserializer*, void*);
OMK_BASE_TYPE_INSTANTIATE(bool)
OMK_BASE_TYPE_INSTANTIATE(char)
OMK_BASE_TYPE_INSTANTIATE(unsigned char)
OMK_BASE_TYPE_INSTANTIATE(short)
OMK_BASE_TYPE_INSTANTIATE(unsigned short)
OMK_BASE_TYPE_INSTANTIATE(int)
OMK_BASE_TYPE_INSTANTIATE(unsigned int)
OMK_BASE_TYPE_INSTANTIATE(long long)
OMK_BASE_TYPE_INSTANTIATE(unsigned long long)
OMK_BASE_TYPE_INSTANTIATE(float)
OMK_BASE_TYPE_INSTANTIATE(double)
OMK_BASE_TYPE_INSTANTIATE(EmptyEnum)
#undef OMK_BASE_TYPE_INSTANTIATE
