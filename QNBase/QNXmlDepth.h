#pragma once
// The nesting depth of an XML text, measured before a parser that recurses
// once per level (RapidXML) reads it.

namespace base {

// The first element of the zero-terminated text that opens deeper than
// maxDepth, or null.
const char* qnXmlFirstTooDeep(const char* text, int maxDepth);

}  // namespace base
