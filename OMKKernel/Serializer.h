#pragma once
// The serializer and deserializer objects behind the type supports' encode
// and decode functions: the base data stream in a chosen byte order.
#include <cstdint>
#include <string>
#include <vector>

#include "OMKKernel/OMKKernel.h"
#include "QNBase/QNByteArray.h"
#include "QNBase/QNDataStream.h"

struct _OMKSerializer : public base::CDataStream {
    explicit _OMKSerializer(bool littleEndian);
    ~_OMKSerializer() override;
};

struct _OMKDeserializer : public base::CDataStream {
    // Reads the caller's bytes in place: they must outlive the object.
    _OMKDeserializer(const char* buffer, uint32_t length, bool littleEndian, bool placementNew);
    _OMKDeserializer(const base::CByteArray& bytes, bool littleEndian, bool placementNew);
    ~_OMKDeserializer() override;

    // Destroys the strings constructed in the caller's memory, which stays the caller's.
    void release();

    bool placementNew;
    std::vector<std::string*> objects;  // in construction order
};
