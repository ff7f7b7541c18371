#pragma once
// Small writing helpers the member emitters of the C++ source share.
#include <string>
#include <vector>

#include "CSourceCodec.h"
#include "CodeWriter.h"
#include "TypeInfo.h"

namespace cppsrc {

// "head" (when given) and "{", one level deeper; one level back and "}".
using ccodec::close;
using ccodec::open;
// A braced block of `lines` at the writer's level.
void failBlock(CodeWriter& w, const std::vector<std::string>& lines);
// The element count of all dimensions, unsigned decimal.
std::string count(const std::vector<std::int64_t>& dims);
// `function` with "(void)p;" opening its body for each parameter p the body
// never names, so that the text compiles with -Wextra.
std::string markUnused(const std::string& function, const std::vector<std::string>& params);
// The C++ type name, a forward declaration standing for its struct.
std::string realType(const TypeRef& type);

}  // namespace cppsrc
