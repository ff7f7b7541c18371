// The Visual Studio solutions and projects qnddsgen writes with -p WIN...:
// whole texts against golden files, the settings each kind spells out, and
// the listed files against the files the run wrote.
#include <gtest/gtest.h>

#include "ProjectSupport.h"
#include "VisualStudio201XGenerator.h"
#include "Win32VS2008Generator.h"

namespace {

using namespace projecttest;

// Runs the generator on IDL files and checks the solutions and projects it leaves in the run's out
// folder; two of the tests drive the writer classes directly instead. A run hands back its exit
// status, its printed text and its folder, and the checks then read the written files by name as
// plain text. Two helpers pull attribute values and element texts out of the XML, so one file's
// contents can be held against another's or against the folder. The tests share only constants and
// helpers, so their order does not matter.
const char* const kKinds[] = {"WIN32VS2008",   "WIN32VS2010",   "WIN32VS2012",  "WIN32VS2013",
                              "WIN32VS2015",   "WIN64VS2010",   "WIN64VS2012",  "WIN64VS2013",
                              "WIN64VS2015",   "WIN32VS2012XP", "WIN32VS2013XP", "WIN32VS2015XP"};

// Picks the solution and project files out of a folder by the end of their names. Whole endings
// are compared because path::extension() would give just ".filters" for "p.vcxproj.filters". No
// listed ending is the end of another, so a name is added at most once. The result is sorted since
// directory_iterator promises no order.
std::vector<std::string> projectFiles(const std::string& out)
{
    std::vector<std::string> files;
    for (auto& e : fs::directory_iterator(out)) {
        std::string n = e.path().filename().string();
        for (const char* ext : {".sln", ".vcproj", ".vcxproj", ".vcxproj.filters", ".vcxproj.user"})
            if (n.size() > std::string(ext).size() && n.compare(n.size() - std::string(ext).size(), std::string::npos, ext) == 0)
                files.push_back(n);
    }
    std::sort(files.begin(), files.end());
    return files;
}

// The values of `attribute` in the start tags of `element`, in text order.
std::vector<std::string> attributeValues(const std::string& xml, const std::string& element, const std::string& attribute)
{
    std::vector<std::string> out;
    // The trailing blank keeps longer element names out: looking for "File" must not stop at
    // "<Files>" or "<Filter ". It also passes over tags without attributes, which could not hold
    // the value anyway.
    const std::string open = "<" + element + " ";
    for (auto p = xml.find(open); p != std::string::npos; p = xml.find(open, p + 1)) {
        // The tag is cut at the first '>', so the search for the attribute cannot run on into a
        // later element. This relies on attribute values holding no bare '>'.
        std::string tag = xml.substr(p, xml.find('>', p) - p);
        // The leading blank makes the name match from its start, so "Name" is not found inside an
        // attribute whose name merely ends in it. A tag without the attribute adds nothing, so the
        // result can be shorter than the number of elements.
        auto a = tag.find(" " + attribute + "=\"");
        if (a == std::string::npos)
            continue;
        // Steps over the blank, the name, the equals sign and the opening quote: for "Name" that
        // is 4 + 3 = 7 characters, which leaves a at the first character of the value.
        a += attribute.size() + 3;
        out.push_back(tag.substr(a, tag.find('"', a) - a));
    }
    return out;
}

// Gives the text of the first such element that is written without attributes, up to the next '<',
// or an empty string when there is none. For "ProjectGuid" the value starts 11 + 2 = 13 characters
// after the tag's '<'.
std::string elementText(const std::string& xml, const std::string& element)
{
    auto p = xml.find("<" + element + ">");
    if (p == std::string::npos)
        return {};
    p += element.size() + 2;
    return xml.substr(p, xml.find('<', p) - p);
}

TEST(VisualStudioFiles, GoldenTextsOfEachKindForCAndCpp)
{
    struct Language {
        const char* language;
        const char* idl;
    };
    // Sensor.idl yields a publication and a subscription project, Calc.idl in C++ a client and a
    // service project, so the golden files cover both pairs of program names.
    for (const Language& l : {Language{"C", "Sensor.idl"}, Language{"C++", "Calc.idl"}}) {
        for (const char* kind : kKinds) {
            SCOPED_TRACE(std::string(l.language) + " " + kind);
            Generated r = generateIn("vs_golden", l.idl, l.language, kind);
            ASSERT_EQ(r.result.status, 0) << r.result.out;
            std::vector<std::string> files = projectFiles(r.out());
            // Two projects and one solution: 1 + 2 = 3 files for 2008. The later kinds write a
            // project, a filters and a user file for each project, so 1 + 2 * 3 = 7. Without this
            // count a file that was never written would go unnoticed, as the loop below visits
            // just the files it finds.
            EXPECT_EQ(files.size(), std::string(kind) == "WIN32VS2008" ? 3u : 7u);
            for (const std::string& f : files) {
                // The second character tells the languages apart: in "C" it is the terminating
                // zero, which selects "vs_c", and in "C++" it is a plus sign, which selects
                // "vs_cpp".
                expectGolden(std::string("vs_") + (l.language[1] ? "cpp" : "c") + "/" + kind + "/" + f, r.out() + "/" + f);
                // A solution is not XML, so xmllint gets the project files alone.
                if (f.find(".sln") == std::string::npos) {
                    auto lint = gentest::runProgram("/usr/bin/xmllint", {"--noout", r.out() + "/" + f});
                    EXPECT_EQ(lint.status, 0) << f << lint.out;
                }
            }
            fs::remove_all(r.dir);
        }
    }
}

TEST(VisualStudioFiles, SettingsEachKindSpellsOut)
{
    // One generated file and the fragments it must and must not contain. They are compared as
    // plain text over the whole file, so an absent "Win32" rules the word out everywhere; an empty
    // list checks nothing on its side.
    struct Case {
        const char* kind;
        const char* language;
        const char* idl;
        const char* file;
        std::vector<std::string> present, absent;
    };
    // Fragments that run from a library name straight to %(AdditionalDependencies) also prove that
    // nothing stands between the two. So in the 2012 XP row the libraries with a z must be
    // followed by Psapi.lib, while QNDDSCd and QNDDSC must not be. The same Calc.idl appears for
    // both languages because the RPC settings depend on the language as well as on the interfaces.
    const Case cases[] = {
        {"WIN64VS2015", "C", "Sensor.idl", "Sensor_publication.vcxproj",
         {"ToolsVersion=\"14.0\"", "<PlatformToolset>v140</PlatformToolset>", "Include=\"Debug DLL|x64\"",
          "Include=\"Debug|x64\"", "Include=\"Release DLL|x64\"", "Include=\"Release|x64\"",
          "<AdditionalDependencies>QNDDSC_VS2015.lib;%(AdditionalDependencies)</AdditionalDependencies>"},
         {"Psapi.lib", "Win32", "QNDDSRPC"}},
        {"WIN32VS2012XP", "C", "Sensor.idl", "Sensor_publication.vcxproj",
         {"ToolsVersion=\"4.0\"", "<PlatformToolset>v110_xp</PlatformToolset>",
          "<AdditionalDependencies>QNDDSCzd_VS2012xp.lib;Psapi.lib;%(AdditionalDependencies)",
          "<AdditionalDependencies>QNDDSCz_VS2012xp.lib;Psapi.lib;%(AdditionalDependencies)",
          "<AdditionalDependencies>QNDDSCd_VS2012xp.lib;%(AdditionalDependencies)",
          "<AdditionalDependencies>QNDDSC_VS2012xp.lib;%(AdditionalDependencies)"},
         {}},
        // C++ with interfaces: the RPC include and libraries; C never.
        {"WIN32VS2013XP", "C++", "Calc.idl", "Calc_client.vcxproj",
         {"QNDDSCppzd_VS2013xp.lib;Psapi.lib;QNDDSRPCzd_VS2013xp.lib;%(AdditionalDependencies)",
          "$(QNDDS_HOME)\\include\\QNDDSCoreInterface;$(QNDDS_HOME)\\include\\CPlusPlusInterface;$(QNDDS_HOME)\\include\\QNDDSRPCInterface;%(AdditionalIncludeDirectories)"},
         {}},
        {"WIN32VS2013", "C", "Calc.idl", "Calc_client.vcxproj", {"ToolsVersion=\"12.0\""}, {"QNDDSRPC", "Psapi"}},
        {"WIN32VS2010", "C", "Calc.idl", "Calc_client.vcxproj", {}, {"QNDDSRPC"}},
        {"WIN64VS2010", "C++", "Sensor.idl", "Sensor_subscription.vcxproj",
         {"ToolsVersion=\"4.0\"", "<Platform>x64</Platform>", "Include=\"Release DLL|x64\""}, {"Win32", "PlatformToolset"}},
        {"WIN64VS2010", "C++", "Sensor.idl", "Sensor_subscription.vcxproj.filters", {"ToolsVersion=\"4.0\""}, {}},
        {"WIN64VS2010", "C++", "Sensor.idl", "Sensor_subscription.vcxproj.user", {"ToolsVersion=\"4.0\""}, {}},
        {"WIN32VS2008", "C++", "Calc.idl", "Calc_client.vcproj",
         {"encoding=\"gb2312\"", "<Platform Name=\"Win32\" />",
          "AdditionalDependencies=\"QNDDSCppd_VS2008.lib;QNDDSRPCd_VS2008.lib;\"",
          "QNDDSCoreInterface;$(QNDDS_HOME)\\include\\QNDDSRPCInterface;\"",
          "<Tool AdditionalIncludeDirectories=\"$(QNDDS_HOME)\\include\\CPlusPlusInterface;$(QNDDS_HOME)\\include\\QNDDSCoreInterface;$(QNDDS_HOME)\\include\\QNDDSRPCInterface;\" BasicRuntimeChecks=\"3\" DebugInformationFormat=\"4\" MinimalRebuild=\"true\" Name=\"VCCLCompilerTool\" Optimization=\"0\""},
         {}},
        // A group without files keeps its Filter element.
        {"WIN32VS2008", "C", "Sensor.idl", "Sensor_publication.vcproj",
         {"<Filter Name=\"Resource Files\" Filter=\"rc;ico;cur;bmp;dlg;rc2;rct;bin;rgs;gif;jpg;jpeg;jpe;resx;tiff;tif;png;wav;mfcribbon-ms\" UniqueIdentifier=\"{67DA6AB6-F800-4c08-8B7A-83BB121AAD01}\" />",
          "$(QNDDS_HOME)\\include\\QNDDSCoreinterface\""},
         {"QNDDSRPC"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.kind) + " " + c.language + " " + c.file);
        Generated r = generateIn("vs_settings", c.idl, c.language, c.kind);
        ASSERT_EQ(r.result.status, 0) << r.result.out;
        std::string text = r.file(c.file);
        for (const std::string& p : c.present)
            EXPECT_NE(text.find(p), std::string::npos) << p;
        for (const std::string& a : c.absent)
            EXPECT_EQ(text.find(a), std::string::npos) << a;
        fs::remove_all(r.dir);
    }
    // Without the XP variant, no 2012 to 2015 configuration names Psapi.lib.
    for (const char* kind : {"WIN32VS2012", "WIN64VS2013", "WIN32VS2015"}) {
        Generated r = generateIn("vs_settings", "Calc.idl", "C++", kind);
        EXPECT_EQ(r.file("Calc_service.vcxproj").find("Psapi"), std::string::npos) << kind;
        fs::remove_all(r.dir);
    }
    // The 2010 C projects define nothing in Debug and Release.
    Generated r = generateIn("vs_settings", "Sensor.idl", "C", "WIN32VS2010");
    std::string text = r.file("Sensor_publication.vcxproj");
    // One conditional group for each of the four configurations, which the two counts below are
    // measured against.
    EXPECT_EQ(attributeValues(text, "ItemDefinitionGroup", "Condition").size(), 4u);
    auto count = [&](const std::string& what) {
        int n = 0;
        for (auto p = text.find(what); p != std::string::npos; p = text.find(what, p + 1))
            ++n;
        return n;
    };
    // Two definitions elements in all, and both with the DLL import text, leave none for the other
    // two of the four groups. Either count alone would miss a definition added to Debug or
    // Release.
    EXPECT_EQ(count("<PreprocessorDefinitions>"), 2);
    EXPECT_EQ(count("<PreprocessorDefinitions>_QNDDSDLLIMPORT;;%(PreprocessorDefinitions)</PreprocessorDefinitions>"), 2);
    fs::remove_all(r.dir);
}

TEST(VisualStudioFiles, WriterKeepsRepeatsAndRefusesUnknownNames)
{
    Win32VS2008Generator vs2008(".\\out\\dir", "X-VS2008", "{T}", "WIN32", "");
    EXPECT_TRUE(vs2008.addProject("p", "{G}"));
    // The project name is the key: a second "p" is refused even though its GUID differs.
    EXPECT_FALSE(vs2008.addProject("p", "{H}"));
    EXPECT_TRUE(vs2008.addFile("p", "Source Files", "a.c"));
    // A repeated file is accepted and reported as added, whereas a group or a project the writer
    // does not know is refused. Callers therefore have to keep their lists free of repeats
    // themselves.
    EXPECT_TRUE(vs2008.addFile("p", "Source Files", "a.c"));
    EXPECT_FALSE(vs2008.addFile("p", "Sources", "b.c"));
    EXPECT_FALSE(vs2008.addFile("q", "Source Files", "b.c"));
    // Project p already holds two files, but projectText gets an empty entry, so no RelativePath
    // may appear: the text comes from the argument and not from what addFile stored.
    std::string text = vs2008.projectText("p", ProjectEntry{});
    EXPECT_EQ(text.find("RelativePath"), std::string::npos) << "the entry given is the one written";

    VisualStudio201XGenerator vs2015(".", "VS2015", "X-VS2015", "{T}", "WIN64", "");
    ASSERT_TRUE(vs2015.addProject("p", "{G}"));
    ASSERT_TRUE(vs2015.addFile("p", "Header Files", "a.h"));
    ASSERT_TRUE(vs2015.addFile("p", "Header Files", "a.h"));
    std::string solution = vs2015.solutionText();
    EXPECT_NE(solution.find("\"p\", \"p.vcxproj\", \"{G}\""), std::string::npos);
    // "EndGlobal" has 9 characters and the two line ends make 11, so this pins the empty line that
    // closes the solution.
    EXPECT_EQ(solution.substr(solution.size() - 11), "EndGlobal\n\n");
}

TEST(VisualStudioFiles, SolutionFolderGivenWithBackslashesIsUsedWithSlashes)
{
    std::string dir = omktest::makeTempDir("vs_folder");
    // The folder is made beforehand with slashes. On Linux a backslash is an ordinary character in
    // a name, so an unconverted path would point at a folder that does not exist.
    fs::create_directories(dir + "/sub/dir");
    VisualStudio201XGenerator vs(dir + "\\sub\\dir", "VS2013", "X-VS2013", "{T}", "WIN32", "XP");
    ASSERT_TRUE(vs.addProject("p", "{G}"));
    vs.generate();
    EXPECT_TRUE(vs.succeeded());
    // One project gives four files. The XP variant passed to the constructor does not show in
    // their names; the solution is named by the third argument.
    for (const char* f : {"X-VS2013.sln", "p.vcxproj", "p.vcxproj.filters", "p.vcxproj.user"})
        EXPECT_TRUE(fs::exists(dir + "/sub/dir/" + f)) << f;
    fs::remove_all(dir);
}

TEST(VisualStudioFiles, ProjectsListExactlyTheFilesTheRunWrote)
{
    struct Case {
        const char* language;
        const char* idl;
    };
    for (const Case& c : {Case{"C++", "Shapes.idl"}, Case{"C", "Shapes.idl"}, Case{"C", "Calc.idl"}, Case{"C++", "Calc.idl"}}) {
        // One 64-bit kind, one 32-bit kind and the 2008 format, which keeps its file list in
        // different elements and has no filters file.
        for (const char* kind : {"WIN64VS2015", "WIN32VS2010", "WIN32VS2008"}) {
            SCOPED_TRACE(std::string(c.language) + " " + c.idl + " " + kind);
            Generated r = generateIn("vs_lists", c.idl, c.language, kind, {"-e", "NORMAL"});
            ASSERT_EQ(r.result.status, 0) << r.result.out;
            const bool vs2008 = std::string(kind) == "WIN32VS2008";
            std::string sln;
            for (const std::string& f : projectFiles(r.out()))
                if (f.find(".sln") != std::string::npos)
                    sln = r.file(f);
            ASSERT_FALSE(sln.empty());
            // Takes the name up to the first dot, so "Shapes.idl" gives "Shapes" and the projects
            // are Shapes_publication and Shapes_subscription.
            std::string stem = std::string(c.idl).substr(0, std::string(c.idl).find('.'));
            const bool rpc = std::string(c.idl) == "Calc.idl";
            for (const char* side : {rpc ? "_client" : "_publication", rpc ? "_service" : "_subscription"}) {
                const std::string project = stem + side;
                const std::string file = project + (vs2008 ? ".vcproj" : ".vcxproj");
                SCOPED_TRACE(file);
                ASSERT_TRUE(fs::exists(r.out() + "/" + file));
                std::string text = r.file(file);
                std::vector<std::string> listed;
                if (vs2008) {
                    listed = attributeValues(text, "File", "RelativePath");
                } else {
                    // Sources first, then headers, and the filters file is read in the same order
                    // below. The two vectors are compared as they stand, so a different order
                    // within either kind of item fails as well as a missing file.
                    for (const char* item : {"ClCompile", "ClInclude"})
                        for (auto& f : attributeValues(text, item, "Include"))
                            listed.push_back(f);
                    // The filters file lists the same files.
                    std::vector<std::string> filtered;
                    std::string filters = r.file(project + ".vcxproj.filters");
                    for (const char* item : {"ClCompile", "ClInclude"})
                        for (auto& f : attributeValues(filters, item, "Include"))
                            filtered.push_back(f);
                    EXPECT_EQ(filtered, listed);
                }
                // The set drops repeats: three entries with one name given twice leave two, and
                // the sizes differ.
                std::set<std::string> unique(listed.begin(), listed.end());
                EXPECT_EQ(unique.size(), listed.size()) << "a file listed twice";
                for (const std::string& f : listed)
                    EXPECT_TRUE(fs::exists(r.out() + "/" + f)) << f << " is listed but not written";
                // The run writes the publication and subscription examples,
                // except for C++ with interfaces (client and service).
                std::string programSide = rpc && std::string(c.language) == "C" ? (side[1] == 'c' ? "_publication" : "_subscription") : side;
                // In a C run on Calc.idl the projects are still called client and service but are
                // built from the publication and subscription examples. The second character of
                // the side, 'c' or 's', makes that choice; in the other runs the side is used
                // unchanged.
                std::set<std::string> need = neededSources(r.out(), programSide);
                for (auto& e : fs::directory_iterator(r.out()))
                    if (e.path().extension() == ".h" && !otherProgramsClass(e.path().filename().string(), programSide))
                        need.insert(e.path().filename().string());
                // Equality works both ways: a needed file that the project leaves out fails, and
                // so does a listed file that belongs to the other program.
                EXPECT_EQ(unique, need);
                // The solution names the project with the GUID its file carries, and every configuration.
                std::string guid = vs2008 ? attributeValues(text, "VisualStudioProject", "ProjectGUID").at(0)
                                          : elementText(text, "ProjectGuid");
                // Name, file and GUID must stand together in one entry, so a GUID that the
                // solution gives to the other project is not accepted.
                EXPECT_NE(sln.find("\"" + project + "\", \"" + file + "\", \"" + guid + "\""), std::string::npos);
                // Both formats name a configuration as the solution does, with the platform after
                // a bar, as in "Release DLL|x64", so the keys can be searched for without
                // conversion.
                std::vector<std::string> keys = vs2008 ? attributeValues(text, "Configuration", "Name")
                                                       : attributeValues(text, "ProjectConfiguration", "Include");
                EXPECT_EQ(keys.size(), 4u);
                for (const std::string& k : keys) {
                    // Each configuration has to map to itself in the solution and, through the
                    // project's GUID, in the project. The tabs and the line end tie the match to a
                    // whole line.
                    EXPECT_NE(sln.find("\t\t" + k + " = " + k + "\n"), std::string::npos) << k;
                    EXPECT_NE(sln.find("\t\t" + guid + "." + k + ".ActiveCfg = " + k + "\n"), std::string::npos) << k;
                    EXPECT_NE(sln.find("\t\t" + guid + "." + k + ".Build.0 = " + k + "\n"), std::string::npos) << k;
                }
            }
            fs::remove_all(r.dir);
        }
    }
}

TEST(VisualStudioFiles, TwoRunsWriteByteIdenticalFiles)
{
    for (const char* kind : {"WIN32VS2008", "WIN64VS2010", "WIN32VS2015XP"}) {
        SCOPED_TRACE(kind);
        std::string dir = freshDir("vs_twice");
        ASSERT_EQ(generate(dir, "Shapes.idl", "C++", kind).status, 0);
        auto first = allFiles(dir + "/out");
        // The second run writes over the first in the same folder, so text added to an existing
        // file or a GUID made anew for each run would show. The first contents must be read before
        // this call.
        ASSERT_EQ(generate(dir, "Shapes.idl", "C++", kind).status, 0);
        EXPECT_EQ(allFiles(dir + "/out"), first);
        fs::remove_all(dir);
    }
}

TEST(VisualStudioFiles, UnwritableProjectFileFailsTheRunNamingIt)
{
    struct Case {
        const char* kind;
        const char* blocked;
    };
    // Each kind of file the generators write is blocked once, apart from the user file: filters,
    // both project formats and the solution.
    const Case cases[] = {{"WIN64VS2015", "Sensor_publication.vcxproj.filters"},
                          {"WIN32VS2010", "Sensor_subscription.vcxproj"},
                          {"WIN32VS2008", "Sensor_publication.vcproj"},
                          {"WIN32VS2012", "Sensor-VS2012.sln"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        std::string dir = freshDir("vs_blocked");
        // A folder that already bears the file's name makes opening it for writing fail, even for
        // a user whom file permissions would not stop. This call also creates the out folder
        // itself.
        fs::create_directories(dir + "/out/" + c.blocked);
        auto r = generate(dir, "Sensor.idl", "C", c.kind);
        EXPECT_NE(r.status, 0) << r.out;
        // The error must give the path relative to the run's folder, starting with out/. The text
        // of the next check is the success message, which may not appear once one file has failed.
        EXPECT_NE(r.out.find("[Error] 写入文件 \"out/" + std::string(c.blocked) + "\" 失败"), std::string::npos) << r.out;
        EXPECT_EQ(r.out.find("生成成功"), std::string::npos) << r.out;
        fs::remove_all(dir);
    }
}

}  // namespace
