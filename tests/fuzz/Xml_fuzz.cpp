// Untrusted text through the XML reader and writer: the parse works in place
// on an exact copy of the input, so nothing may be read or written outside it.
// Every line number is asked, the tree is written, the text reparsed and
// written again, and everything is freed.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "QNXMLParser.h"

namespace {

void check(bool ok)
{
    if (!ok) __builtin_trap();
}

void askLines(QNXMLElement* x)
{
    // depth-first over the whole tree without recursion
    QNXMLElement* top = x;
    while (x) {
        (void)QNXMLGetTagLineNumber(x);
        (void)QNXMLGetTagLineCount(x);
        (void)QNXMLAttr(x, "name");
        if (x->child) {
            x = x->child;
            continue;
        }
        while (x && x != top && !x->ordered) x = x->parent;
        if (!x || x == top) break;
        x = x->ordered;
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::vector<char> buf(data, data + size);
    QNXMLElement* root = QNXMLParseString(buf.empty() ? nullptr : buf.data(), buf.size());
    check(root != nullptr);
    const char* err = QNXMLError(root);
    check(strlen(err) < 128);
    askLines(root);
    (void)QNXMLGet(root, "a", 0, "b", -1, NULL);
    (void)QNXMLPi(root, "pi");
    char* text = QNXMLElementToXML(root);
    check(text != nullptr);
    size_t n = strlen(text);
    if (n) {
        std::vector<char> again(text, text + n);
        QNXMLElement* back = QNXMLParseString(again.data(), again.size());
        askLines(back);
        char* text2 = QNXMLElementToXML(back);
        check(text2 != nullptr);
        free(text2);
        QNXMLFree(back);
    }
    free(text);
    QNXMLFree(root);
    return 0;
}
