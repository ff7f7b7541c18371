#pragma once
// The thirteen builtin kernel types: their type supports, known to every
// model without registration, and their bindings to DDS builtin types.
#include <cstdint>
#include <map>
#include <string>

#include "OMKKernel/OMKKernel.h"
#include "Object.h"
#include "QNBuiltinTypesTypeSupport.h"

// The enumeration type: any enumeration value, held as signed 32-bit.
enum EmptyEnum : int32_t {};

template <typename T>
void* baseTypeCreate();
template <typename T>
void baseTypeDestroy(void* object);
template <typename T>
int baseTypeInitialize(void* object);
template <typename T>
int baseTypeFinalize(void* object);
template <typename T>
int baseTypeCopy(void* destination, const void* source);
template <typename T>
int baseTypeSerialize(OMKSerializer* serializer, const void* object);
template <typename T>
int baseTypeDeserialize(OMKDeserializer* deserializer, void* object);

void* stdStringCreate();
void stdStringDestroy(void* object);
int stdStringInitialize(void* object);
int stdStringFinalize(void* object);
int stdStringCopy(void* destination, const void* source);
int stdStringDataSerialize(OMKSerializer* serializer, const void* object);
int stdStringDataDeserialize(OMKDeserializer* deserializer, void* object);

// A DDS builtin type registered without its key: the same type name and the
// same bytes on the wire, but one instance for all values. Keyed, every
// distinct value would be an instance that the writer and each reader keep
// for ever and every take walks.
class CKeylessTypeSupport : public DDS::TypeSupport {
public:
    CKeylessTypeSupport(const char* typeName, const QNDDSTypePlugin* keyed);

    const DDS_Char* get_type_name() override;
    DDS_ReturnCode_t register_type(DDS::DomainParticipant* participant, const DDS_Char* type_name) override;
    DDS_ReturnCode_t unregister_type(DDS::DomainParticipant* participant, const DDS_Char* type_name) override;
    DDS_Boolean has_key() { return DDS_BOOLEAN_FALSE; }
    QNDDSTypePlugin* plugin() { return &m_plugin; }

private:
    const char* m_typeName;
    QNDDSTypePlugin m_plugin;
};

#define OMK_BASE_TYPE_BINDING(N)                                                                       \
    int N##DDSWrite(DDS::DataWriter* writer, const void* pointer, uint32_t size, const OMKUuid* dest, \
                    const OMKTimeval* timestamp);                                                      \
    int N##DDSDataAvailable(DDS::DataReader* reader, OMKHandle input);                                 \
    void N##TypeInfo(TypeSupport& support);

OMK_BASE_TYPE_BINDING(bool_)
OMK_BASE_TYPE_BINDING(int8_)
OMK_BASE_TYPE_BINDING(uint8_)
OMK_BASE_TYPE_BINDING(int16_)
OMK_BASE_TYPE_BINDING(uint16_)
OMK_BASE_TYPE_BINDING(int32_)
OMK_BASE_TYPE_BINDING(uint32_)
OMK_BASE_TYPE_BINDING(int64_)
OMK_BASE_TYPE_BINDING(uint64_)
OMK_BASE_TYPE_BINDING(real32_)
OMK_BASE_TYPE_BINDING(real64_)
OMK_BASE_TYPE_BINDING(stdString)
OMK_BASE_TYPE_BINDING(enum)

#undef OMK_BASE_TYPE_BINDING

// The thirteen entries under their UUID texts, in a new map.
std::map<std::string, TypeSupport> buildBaseTypeSupports();

// Built when the library is loaded and never changed: read without a lock.
// Never destroyed: inputs and outputs of a model the program never closed
// hold its entries while the process exits.
extern const std::map<std::string, TypeSupport>& baseTypeSupports;
