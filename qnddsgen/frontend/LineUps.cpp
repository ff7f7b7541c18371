/*
 * Keeps one process-wide table of generator slots per target language. The table starts with names
 * only; installGenerator then puts factories into the slots by name, and the two queries read it.
 * Resetting discards installed factories, so they must be installed again afterwards.
 */
#include "LineUps.h"

namespace {

GeneratorSlot slot(const char* name, bool generateOnly = false)
{
    GeneratorSlot s;
    s.name = name;
    s.generateOnly = generateOnly;
    return s;
}

std::map<std::string, LanguageLineUp> defaultTable()
{
    std::map<std::string, LanguageLineUp> t;
    // The four lists follow the field order of LanguageLineUp: per file, per file with interfaces,
    // examples, examples with interfaces.
    t["C++"] = {{slot("CppHeaderGenerator"), slot("CppSourceGenerator"), slot("CppTypeSupportGenerator")},
                {slot("CppRPCGenerator")},
                {slot("CppPublicationMainGenerator", true), slot("CppSubscriptionMainGenerator", true)},
                {slot("CppRPCClientMainGenerator"), slot("CppRPCServiceMainGenerator")}};
    // The last list repeats the plain examples because it replaces them when the IDL declares
    // interfaces; left empty, such an IDL would get no examples.
    t["C"] = {{slot("CHeaderGenerator"), slot("CSourceGenerator"), slot("CTypeSupportGenerator")},
              {},
              {slot("CPublicationMainGenerator", true), slot("CSubscriptionMainGenerator", true)},
              {slot("CPublicationMainGenerator", true), slot("CSubscriptionMainGenerator", true)}};
    t["JAVA"] = {{slot("JavaGenerator"), slot("JavaSeqGenerator"), slot("JavaTypeSupportGenerator"),
                  slot("JavaReaderAndWriterGenerator")},
                 {slot("JavaRPCGenerator")},
                 {slot("JavaPublicationMainGenerator", true), slot("JavaSubscriptionMainGenerator", true)},
                 {slot("JavaRPCClientMainGenerator"), slot("JavaRPCServiceMainGenerator")}};
    t["C#"] = {{slot("CSharpGenerator"), slot("CSharpSeqGenerator"), slot("CSharpTypeSupportGenerator"),
                slot("CSharpReaderAndWriterGenerator")},
               {},
               {slot("CSharpPublicationMainGenerator", true), slot("CSharpSubscriptionMainGenerator", true)},
               {slot("CSharpPublicationMainGenerator", true), slot("CSharpSubscriptionMainGenerator", true)}};
    t["XRCE-C"] = {{slot("XRCECHeaderGenerator"), slot("XRCECSourceGenerator")}, {}, {}, {}};
    // Shares three names with C++, so installing CppHeaderGenerator, for instance, fills a slot in
    // both languages.
    t["MEX"] = {{slot("CppHeaderGenerator"), slot("CppSourceGenerator"), slot("CppTypeSupportGenerator"),
                 slot("MexFunctionGenerator")},
                {},
                {},
                {}};
    return t;
}

}  // namespace

// Built on the first call, so it can be used during static initialisation too. The reference is to
// the live table, and changes through it are seen by all callers.
std::map<std::string, LanguageLineUp>& lineUps()
{
    static std::map<std::string, LanguageLineUp> table = defaultTable();
    return table;
}

void resetLineUps() { lineUps() = defaultTable(); }

// A name found nowhere changes nothing, and a second call for a name replaces its factory.
void installGenerator(const std::string& name,
                      const std::function<std::unique_ptr<CodeGenerator>(GenerationContext&)>& make)
{
    // The inner list holds pointers; copies of the vectors would take the factory and be thrown
    // away.
    for (auto& l : lineUps())
        for (auto* list : {&l.second.perFile, &l.second.perFileWithInterfaces, &l.second.examples,
                           &l.second.examplesWithInterfaces})
            for (auto& s : *list)
                if (s.name == name)
                    s.make = make;
}

bool languageAvailable(const std::string& language)
{
    // Uses find because operator[] would add an empty entry for an unknown language.
    auto it = lineUps().find(language);
    if (it == lineUps().end())
        return false;
    for (auto& s : it->second.perFile)
        if (s.make)
            return true;
    return false;
}

// Looks at whether slots are listed, not whether they are filled, so the answer does not depend on
// what has been installed.
bool languageWritesRpc(const std::string& language)
{
    auto it = lineUps().find(language);
    return it == lineUps().end() || !it->second.perFileWithInterfaces.empty();
}
