/*
 * Builds two makefiles and two configuration files from templates, filling in source names,
 * macros, include paths and libraries. The constructor picks the C or C++ value set by the
 * configured language, and both paths end in write(), which adds the sources of included IDL
 * files, loads the templates, replaces the placeholders and writes the results. Callers therefore
 * need only construct the object and then ask succeeded(). The configuration and its record of
 * output files are read during construction, so both must be complete by then.
 */
#include "MakefileProject.h"

#include "GeneratorConfig.h"
#include "MakefileTexts.h"
#include "TextUtil.h"

namespace {

std::string joined(const std::vector<std::string>& items)
{
    // The separator goes in only once out holds text, so "a.c" and "b.c" give "a.c b.c", and an
    // empty list gives an empty string.
    std::string out;
    for (const std::string& s : items)
        out += (out.empty() ? "" : " ") + s;
    return out;
}

}  // namespace

MakefileProject::MakefileProject() : SolutionMaker(".")
{
    // The comparison is exact: for another language no value set is built, no file is written and
    // succeeded() stays true.
    const std::string language = GeneratorConfig::instance().language();
    if (language == "C")
        writeCMakefiles();
    else if (language == "C++")
        writeCppMakefiles();
}

MakefileProject::~MakefileProject() = default;

// All work is done on construction.
void MakefileProject::generate() {}

void MakefileProject::writeCMakefiles()
{
    const std::string x = GeneratorConfig::instance().idlName();
    Values v;
    // No C generator writes interface code: an IDL with interfaces gets the
    // type files and the two examples, as without.
    for (int p = 0; p < 2; ++p) {
        // Both programs get the same type sources; only list 3 differs, as each has its own
        // example source.
        v.lists[p][0] = {x + ".c", x + "DataReader.c", x + "DataWriter.c"};
        v.lists[p][1] = {x + "TypeSupport.c"};
    }
    v.lists[0][2] = {x + "_publication.c"};
    v.lists[1][2] = {x + "_subscription.c"};
    // In C, interfaces change only the include paths and libraries, not the source lists.
    bool rpc = GeneratorConfig::instance().hasInterfaces();
    v.macros[0] = "DEBUG _QNDDSCINTERFACE";
    v.macros[1] = "NDEBUG RELEASE _QNDDSCINTERFACE";
    if (rpc) {
        v.includes[0] = "${QNDDS_HOME}/include/QNDDSCoreInterface ${QNDDS_HOME}/include/CInterface "
                        "${QNDDS_HOME}/include/QNDDSRPCInterface";
        v.includes[1] = "$(QNDDS_HOME)/include/QNDDSCoreInterface $(QNDDS_HOME)/include/CInterface "
                        "$(QNDDS_HOME)/include/QNDDSRPCInterface";
        v.libraries[0] = "QNDDSCzd QNDDSRPCzd pthread dl";
        v.libraries[1] = "QNDDSCz QNDDSRPCz pthread dl";
    } else {
        v.includes[0] = v.includes[1] = "$(QNDDS_HOME)/include/QNDDSCoreInterface $(QNDDS_HOME)/include/CInterface";
        v.libraries[0] = "QNDDSCzd pthread dl";
        v.libraries[1] = "QNDDSCz pthread dl";
    }
    write(v);
}

void MakefileProject::writeCppMakefiles()
{
    const std::string x = GeneratorConfig::instance().idlName();
    bool rpc = GeneratorConfig::instance().hasInterfaces();
    Values v;
    for (int p = 0; p < 2; ++p)
        v.lists[p][1] = {x + "TypeSupport.cpp"};
    // With interfaces, list 3 stays empty and the client or service sources all sit in list 1, so
    // $cpp3$ is replaced by an empty text.
    if (rpc) {
        v.lists[0][0] = {x + ".cpp", x + "Client.cpp", x + "RPC.cpp", x + "_clientMain.cpp"};
        v.lists[1][0] = {x + ".cpp", x + "Service.cpp", x + "RPC.cpp", x + "_serviceMain.cpp"};
    } else {
        v.lists[0][0] = v.lists[1][0] = {x + ".cpp"};
        v.lists[0][2] = {x + "_publication.cpp"};
        v.lists[1][2] = {x + "_subscription.cpp"};
    }
    v.macros[0] = "DEBUG _QNDDSCPPINTERFACE";
    v.macros[1] = "NDEBUG RELEASE _QNDDSCPPINTERFACE";
    if (rpc) {
        v.includes[0] = v.includes[1] = "${QNDDS_HOME}/include/QNDDSCoreInterface "
                                        "${QNDDS_HOME}/include/CPlusPlusInterface "
                                        "${QNDDS_HOME}/include/QNDDSRPCInterface";
        v.libraries[0] = "QNDDSCppzd QNDDSRPCzd pthread dl";
        v.libraries[1] = "QNDDSCppz QNDDSRPCz pthread dl";
    } else {
        v.includes[0] = v.includes[1] =
            "$(QNDDS_HOME)/include/QNDDSCoreInterface $(QNDDS_HOME)/include/CPlusPlusInterface";
        v.libraries[0] = "QNDDSCppzd pthread dl";
        v.libraries[1] = "QNDDSCppz pthread dl";
    }
    write(v);
}

void MakefileProject::write(const Values& given)
{
    GeneratorConfig& cfg = GeneratorConfig::instance();
    const std::string x = cfg.idlName();
    Values v = given;
    // The sources of included IDL files go first: the IDL name alone would
    // leave their types unresolved at link time.
    bool rpc = cfg.hasInterfaces() && cfg.language() == "C++";
    for (int p = 0; p < 2; ++p) {
        std::vector<std::string> listed;
        for (auto& l : v.lists[p])
            listed.insert(listed.end(), l.begin(), l.end());
        // Roles 1 and 2 are the publication and subscription programs, 3 and 4 the client and
        // service. The language test matters: a C run with interfaces still lists the two
        // examples, so it must take roles 1 and 2.
        int role = p == 0 ? (rpc ? 3 : 1) : (rpc ? 4 : 2);
        // Names already in one of the three lists are left out, so a source is not added twice:
        // with X.cpp listed and A.cpp and X.cpp recorded, only A.cpp is added.
        std::vector<std::string> extra = sourcesBesides(listed, {role});
        v.lists[p][0].insert(v.lists[p][0].begin(), extra.begin(), extra.end());
    }

    // Each template is asked for twice. If the first call saves the built-in text, the second can
    // read that file back, which loadProjectTemplate() does not report as a user's template.
    loadProjectTemplate(m_publication, "template/Makefile", kMakefileTemplate);
    loadProjectTemplate(m_subscription, "template/Makefile", kMakefileTemplate);
    loadProjectTemplate(m_debug, "template/template.mak", kConfigurationTemplate);
    loadProjectTemplate(m_release, "template/template.mak", kConfigurationTemplate);

    CodeWriter* makefiles[2] = {&m_publication, &m_subscription};
    const char* targets[2] = {"_publication", "_subscription"};
    for (int p = 0; p < 2; ++p) {
        std::string text = makefiles[p]->text();
        replaceAll(text, "$targetname$", x + targets[p]);
        replaceAll(text, "$cpp1$", joined(v.lists[p][0]));
        replaceAll(text, "$cpp2$", joined(v.lists[p][1]));
        replaceAll(text, "$cpp3$", joined(v.lists[p][2]));
        makefiles[p]->setText(text);
    }
    CodeWriter* configurations[2] = {&m_debug, &m_release};
    for (int c = 0; c < 2; ++c) {
        std::string text = configurations[c]->text();
        replaceAll(text, "$BINARYDIR$", c == 0 ? "Debug" : "Release");
        replaceAll(text, "$PREPROCESSOR_MACROS$", v.macros[c]);
        replaceAll(text, "$INCLUDE_DIRS$", v.includes[c]);
        // Both configurations keep -ggdb, so release binaries carry debug information too; only
        // the optimisation level differs.
        replaceAll(text, "$CFLAGS$", c == 0 ? "-ggdb -ffunction-sections -O0" : "-ggdb -ffunction-sections -O3");
        replaceAll(text, "$LIBRARY_NAMES$", v.libraries[c]);
        configurations[c]->setText(text);
    }
    const std::string out = cfg.outputDir();
    writeFile(out + "/pubMakefile", m_publication.text());
    writeFile(out + "/subMakefile", m_subscription.text());
    writeFile(out + "/debug.mak", m_debug.text());
    writeFile(out + "/release.mak", m_release.text());
}
