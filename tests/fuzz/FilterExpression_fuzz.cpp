// Untrusted filter expressions (remote readers announce theirs): the parser
// must end on any text with a tree or a clean failure, never deeper than its
// bound, and a parsed tree must free without leaks.
//
// Input: the expression text (cut at its first NUL).
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "FilterExpressionYacc.h"

namespace {

void check(bool ok)
{
    if (!ok) __builtin_trap();
}

// Depth of the tree, walked with an explicit stack.
size_t depth(const AstNode* root)
{
    struct Item {
        const AstNode* n;
        size_t d;
    };
    std::vector<Item> stack{{root, 1}};
    size_t best = 0;
    while (!stack.empty()) {
        Item it = stack.back();
        stack.pop_back();
        if (it.n == nullptr) continue;
        best = it.d > best ? it.d : best;
        if (it.n->m_valueType >= AND_TYPE_ASTNODE) {
            stack.push_back({it.n->m_left, it.d + 1});
            stack.push_back({it.n->m_right, it.d + 1});
        }
    }
    return best;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::string text(reinterpret_cast<const char*>(data), size);
    text = text.c_str();
    QNDDSCFT_BUFFER_STATE b = qnddscft_scan_string(text.c_str());
    check(b != nullptr);
    qnddscft_switch_to_buffer(b);
    AstNode* root = nullptr;
    int r = qnddscftparse(b, &root);
    check(r == 0 || r == 1 || r == 2);
    check((r == 0) == (root != nullptr));
    if (root != nullptr) check(depth(root) <= QNDDSCFT_MAX_DEPTH + 1);
    AstTreeFree(root);
    qnddscft_delete_buffer(b);
    qnddscftlex_destroy();
    return 0;
}
