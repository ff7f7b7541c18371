// Untrusted expression parameters: each text is classified by its first
// token; the result is 0 or 3 and every stored value is well formed.
//
// Input: parameter texts separated by '\n' (at most 100).
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "ContentFilteredTopicImpl.h"
#include "QuietDdsLog.h"

namespace {

const bool g_quiet = fuzzsupport::quietDdsLog();

void check(bool ok)
{
    if (!ok) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    (void)g_quiet;
    std::string text(reinterpret_cast<const char*>(data), size);
    std::vector<std::string> parts;
    size_t start = 0;
    while (start <= text.size() && parts.size() < 100) {
        size_t nl = text.find('\n', start);
        if (nl == std::string::npos) nl = text.size();
        parts.push_back(std::string(text.substr(start, nl - start).c_str()));
        start = nl + 1;
    }
    DDS_StringSeq seq;
    for (const std::string& p : parts) {
        DDS_String s = const_cast<char*>(p.c_str());
        DDS_StringSeq_append_autosize(&seq, &s);
    }
    AstValueMap map;
    QN_INT32 r = ContentFilteredTopicSetExpressionParamtersIntoValueMap(&map, &seq);
    check(r == 0 || r == 3);
    for (AstValueMap::iterator it = map.begin(); it != map.end(); ++it) {
        check(it->first[0] == ':');
        const AstValue* v = it->second;
        if (v->m_valType == DDS_TK_STRING) {
            check(v->m_stringValue != nullptr && strlen(v->m_stringValue) == v->m_stringLength);
        } else {
            check(v->m_valType == DDS_TK_DOUBLE || v->m_valType == DDS_TK_CHAR);
        }
    }
    AstValueMapClear(&map);
    return 0;
}
