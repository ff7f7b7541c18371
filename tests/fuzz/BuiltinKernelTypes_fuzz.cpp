// Untrusted bytes through the thirteen builtin kernel types: their decode
// functions over the kernel deserializer (both byte orders, with and
// without strings built in the caller's memory) and the DDS type plugins
// their inputs receive with. Nothing may crash, read outside the bytes or
// hold a value its type cannot have; a decoded value encodes, copies and
// decodes again to itself.
//
// Input: [type][flags][split] body...
//   type: one of the thirteen, in the table's order; flags bit 0: little
//   endian, bit 1: strings built in place; the DDS plugin reads the body cut
//   into two blocks at split.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <type_traits>
#include <vector>

#include "CDRSerializer.h"
#include "FuzzChain.h"
#include "OMKKernel/BaseTypeSupport.h"
#include "OMKKernel/Serializer.h"
#include "QuietDdsLog.h"

namespace {

const bool g_quiet = fuzzsupport::quietDdsLog();

void check(bool ok)
{
    if (!ok) __builtin_trap();
}

const TypeSupport& supportAt(uint8_t index)
{
    auto it = baseTypeSupports.begin();
    std::advance(it, index % baseTypeSupports.size());
    return it->second;
}

bool isString(const TypeSupport& s)
{
    return s.info.uuid == OMK_UUID_STRING;
}

// The object's bytes as a value type holds them (a string by its text).
std::string valueOf(const TypeSupport& s, const void* object)
{
    if (isString(s)) return *static_cast<const std::string*>(object);
    return std::string(static_cast<const char*>(object), s.size);
}

void kernelPath(const TypeSupport& s, const char* body, uint32_t n, bool little, bool placement)
{
    typedef std::aligned_storage<sizeof(std::string), alignof(std::string)>::type Raw;
    Raw raw;
    const bool inPlace = placement && isString(s);
    void* object = inPlace ? static_cast<void*>(&raw) : s.fnCreate();
    check(object != nullptr);
    std::string decoded;
    bool ok = false;
    {
        _OMKDeserializer d(body, n, little, inPlace);
        ok = s.fnDeserialize(&d, object) == OMK_RETCODE_OK;
        if (ok) decoded = valueOf(s, object);
        if (ok && s.info.uuid == OMK_UUID_BOOL) {
            // A bool holds 0 or 1 whatever byte came.
            const unsigned char b = *static_cast<const unsigned char*>(object);
            check(b == 0 || b == 1);
        }
        if (ok) {
            void* copy = s.fnCreate();
            check(copy != nullptr);
            check(s.fnCopy(copy, object) == OMK_RETCODE_OK);
            check(valueOf(s, copy) == decoded);
            _OMKSerializer out(little);
            check(s.fnSerialize(&out, copy) == OMK_RETCODE_OK);
            const base::CByteArray bytes = out.data();
            void* again = s.fnCreate();
            check(again != nullptr);
            {
                _OMKDeserializer back(bytes.constData(), uint32_t(bytes.size()), little, false);
                check(s.fnDeserialize(&back, again) == OMK_RETCODE_OK);
            }
            check(valueOf(s, again) == decoded);
            s.fnDestroy(again);
            s.fnDestroy(copy);
        }
        // the strings built in place go with the deserializer
    }
    if (!inPlace) {
        check(s.fnFinalize(object) == OMK_RETCODE_OK);
        s.fnDestroy(object);
    }
}

void ddsPath(const TypeSupport& s, const uint8_t* body, size_t n, bool little, uint8_t split)
{
    CKeylessTypeSupport* keyless = dynamic_cast<CKeylessTypeSupport*>(s.ddsSupport.typeSupport);
    check(keyless != nullptr);
    QNDDSTypePlugin* plugin = keyless->plugin();
    fuzzsupport::Chain chain(body, n, split % (n + 1));
    CDRDeserializer cdr;
    CDRDeserializerInitial(&cdr, chain.first(), little);
    void* sample = plugin->m_createSampleFunc(nullptr, 1, plugin->m_typeSupport);
    check(sample != nullptr);
    plugin->m_deserializeFunc(sample, &cdr, nullptr, plugin->m_typeSupport);
    check(chain.intact());
    plugin->m_destroySampleFunc(nullptr, sample, plugin->m_typeSupport);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    (void)g_quiet;
    if (size < 3 || size > (1u << 20)) return 0;
    const TypeSupport& s = supportAt(data[0]);
    const bool little = (data[1] & 1) != 0, placement = (data[1] & 2) != 0;
    // an exact copy: nothing beyond the body is there to read
    const std::vector<char> body(data + 3, data + size);
    kernelPath(s, body.data(), uint32_t(body.size()), little, placement);
    ddsPath(s, data + 3, size - 3, little, data[2]);
    return 0;
}
