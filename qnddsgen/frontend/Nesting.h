#pragma once
// How deep generated code lets a sample hold samples. Following a present
// @shared member, or entering an element of a sequence whose element type can
// hold itself, is one level; a sample of more than `kNestingLimit` such
// levels is refused by every target's readers and writers, and copied,
// printed and finalised no deeper, so no input makes the code recurse
// without bound.
#include "TypeInfo.h"

namespace nesting {

constexpr int kNestingLimit = 64;

// The struct or union a reference stands for, through typedefs and forward
// declarations; a reference of any other kind is returned as it is.
TypeRef structOrUnion(const TypeRef& t);

// True when a sample of `t` can hold further samples through @shared members
// or sequences of a recursive type: its functions count the levels.
bool holdsSamples(const TypeRef& t);

// True when the struct or union `t` can hold a sample of itself.
bool recursive(const TypeRef& t);

// True when every element of the sequence `s` is one level deeper.
bool recursiveElements(const SequenceInfo* s);
// The same for a reference: a sequence, through typedefs, of such elements.
bool recursiveSequence(const TypeRef& t);

}  // namespace nesting
