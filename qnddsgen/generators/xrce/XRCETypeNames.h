#pragma once
// Names of the XRCE-C target: fixed-width C types for members, the client
// runtime's "DDS_XRCE_...Seq" types for sequences.
#include <string>

#include "TypeInfo.h"

// The name used in declarations, casts and function names; module parts
// always joined with "_".
std::string xrceTypeName(const TypeRef& type);
// The sequence type holding the elements, not yet flattened.
std::string xrceSequenceName(const SequenceInfo* sequence);
// The member part of an access path such as sample->a, for names of locals.
std::string cPlainMemberName(const std::string& accessPath);
