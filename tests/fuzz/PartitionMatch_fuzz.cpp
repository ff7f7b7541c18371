// Untrusted partition names (remote partitions reach the matcher on a receive
// thread): two name lists cut from the input are matched, and on short names
// the bounded matcher must agree with the recursive algorithm.
//
// Input: names separated by '\n'; a line "--" ends the first list.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "FnMatchReference.h"
#include "PartitionMatch.h"

namespace {

void check(bool ok)
{
    if (!ok) __builtin_trap();
}

struct List {
    DDS_StringSeq seq;
    explicit List(const std::vector<std::string>& names)
    {
        DDS_StringSeq_ensure_length(&seq, 0, (DDS_ULong)names.size());
        for (const std::string& t : names) {
            DDS_String s = const_cast<DDS_String>(t.c_str());
            DDS_StringSeq_append(&seq, &s);
        }
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::string text(reinterpret_cast<const char*>(data), size);
    std::vector<std::string> lists[2];
    int which = 0;
    size_t start = 0;
    while (start <= text.size()) {
        size_t nl = text.find('\n', start);
        if (nl == std::string::npos) nl = text.size();
        std::string name(text.substr(start, nl - start).c_str());
        if (name == "--" && which == 0)
            which = 1;
        else if (lists[which].size() < 64)
            lists[which].push_back(name);
        start = nl + 1;
    }
    List a(lists[0]);
    List b(lists[1]);
    QN_INT32 r = PartitionMatch(&a.seq, &b.seq);
    check(r == 0 || r == 1);
    for (const std::string& x : lists[0])
        for (const std::string& y : lists[1]) {
            (void)PatternOrStringTest(x.c_str());
            QN_INT32 m = QNFnMatch(x.c_str(), y.c_str());
            if (x.size() <= 12 && y.size() <= 12) check(m == fnmatchref::match(x.c_str(), y.c_str()));
        }
    return 0;
}
