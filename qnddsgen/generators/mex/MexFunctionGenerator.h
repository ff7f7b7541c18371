#pragma once
// Per struct, the MATLAB conversion functions («T»Mex.cpp) and the MATLAB
// class file («T».m), written while the struct is generated.
#include <functional>
#include <map>
#include <set>
#include <string>

#include "CodeGenerator.h"

class MexFunctionGenerator : public CodeGenerator
{
public:
    explicit MexFunctionGenerator(GenerationContext& context);

    bool generateStruct(StructInfo* s) override;

    // Every slot occurrence replaced, left to right, never inside an inserted value.
    static std::string fillTemplate(const std::string& text, const std::string& slot, const std::string& value);

    // Referenced struct name -> its C++ type name, in ascending name order.
    using StructSet = std::map<std::string, std::string>;

    void emitMembersToMatlab(const StructInfo* s, StructSet& referenced);
    void emitMembersToC(const StructInfo* s, StructSet& referenced);
    void emitMemberReleases(const StructInfo* s);
    // Warns once per member that the conversions leave out.
    void leaveOut(const StructInfo* s, const MemberInfo& m);

private:
    std::string frame(const char* text, const StructInfo* s) const;
    // What `emit` writes to the body, taken back out of it.
    std::string membersText(const std::function<void()>& emit);
    static std::string pStructUsed(const std::string& head, const std::string& members);

    std::set<const MemberInfo*> m_leftOut;
    CodeWriter m_head;
    CodeWriter m_body;
    CodeWriter m_class;
};

void installMexGenerators();
