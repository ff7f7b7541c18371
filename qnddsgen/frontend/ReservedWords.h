#pragma once
// Words the generated code of a target language cannot use as a name.
#include <string>

// True when `name` is a reserved word of the target `language` (as stored:
// "C", "C++", "JAVA", "C#", "XRCE-C", "MEX").
bool isReservedWord(const std::string& language, const std::string& name);

// True when the generated code of `language` names a type or namespace of its
// own `name` without qualification (Java: java.lang, java.io and binding
// classes; C#: System and binding types, and the members every generated
// class has): an IDL type or module of that name would stand in for it there.
bool isTargetTypeName(const std::string& language, const std::string& name);
// True when the class the generated code of `language` makes of a struct or
// union has a member of that name already, or names a type so inside it; a
// union case (`unionCase`) also meets the discriminator's field.
bool isTargetMemberName(const std::string& language, const std::string& name, bool unionCase);
