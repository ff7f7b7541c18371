// The build projects qnddsgen writes with -p LINUXMAKEFILE and -p LINUXECLIPSE:
// whole texts against golden files, the template folder's part, the source
// lists against the files the run wrote, and the .cproject identifiers.
#include <gtest/gtest.h>


#include "ProjectSupport.h"

namespace {

using namespace projecttest;

// Written straight into the output folder for a makefile project: one makefile per program and one
// settings file per configuration, used by both programs.
const char* const kMakefiles[] = {"pubMakefile", "subMakefile", "debug.mak", "release.mak"};
// Written twice for an Eclipse project, into the subfolders publication and subscription.
const char* const kEclipseFiles[] = {"makefile", "objects.mk", "sources.mk", "subdir.mk", ".cproject", ".project"};

// With no template folder in the working folder the texts come from the program itself. Each case
// compares the four files whole, then names the source line so that a failure there is easy to
// read.
TEST(ProjectFiles, MakefileTextsOfEachLanguageWithoutTemplateFolder)
{
    struct Case {
        const char* golden;
        // Calc.idl has an interface, so C++ lists client and RPC sources where the other cases
        // list readers and writers; Shapes.idl includes another IDL, whose sources are listed as
        // well.
        const char* idl;
        const char* language;
        const char* pubSources;  // the publication makefile's source line
    };
    const Case cases[] = {
        {"make_c_sensor", "Sensor.idl", "C",
         "SOURCEFILES := Sensor.c SensorDataReader.c SensorDataWriter.c SensorTypeSupport.c Sensor_publication.c\n"},
        // The targets keep their names; the source line ends in the blank of the empty third list.
        {"make_cpp_calc", "Calc.idl", "C++",
         "SOURCEFILES := Calc.cpp CalcClient.cpp CalcRPC.cpp Calc_clientMain.cpp CalcTypeSupport.cpp \n"},
        // No C generator writes interface code: the C files of the run are listed.
        {"make_c_calc", "Calc.idl", "C",
         "SOURCEFILES := Calc.c CalcDataReader.c CalcDataWriter.c CalcTypeSupport.c Calc_publication.c\n"},
        // Included files' sources come first.
        {"make_c_shapes", "Shapes.idl", "C",
         "SOURCEFILES := BaseDataReader.c BaseDataWriter.c BaseTypeSupport.c Base.c Shapes.c ShapesDataReader.c "
         "ShapesDataWriter.c ShapesTypeSupport.c Shapes_publication.c\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.golden);
        Generated r = generateIn("project_make", c.idl, c.language, "LINUXMAKEFILE");
        ASSERT_EQ(r.result.status, 0) << r.result.out;
        for (const char* f : kMakefiles)
            expectGolden(std::string(c.golden) + "/" + f, r.out() + "/" + f);
        EXPECT_NE(r.file("pubMakefile").find(c.pubSources), std::string::npos);
        // A plain run must not create the folder, since later runs would then take their texts
        // from it.
        EXPECT_FALSE(fs::exists(r.dir + "/template")) << "no template folder is made";
        std::string debug = r.file("debug.mak");
        // The newline in front ties the text to the start of a line, so CFLAGS cannot be found as
        // part of another variable's name.
        EXPECT_NE(debug.find("\nCFLAGS := -ggdb -ffunction-sections -O0\n"), std::string::npos);
        EXPECT_NE(debug.find("\nCXXFLAGS := -ggdb -ffunction-sections -O0\n"), std::string::npos);
        fs::remove_all(r.dir);
    }
    // With an interface the target is still called Calc_publication, although its main source is
    // Calc_clientMain.cpp, and the RPC library joins the list of libraries.
    Generated calc = generateIn("project_make", "Calc.idl", "C++", "LINUXMAKEFILE");
    EXPECT_NE(calc.file("pubMakefile").find("TARGETNAME := Calc_publication\n"), std::string::npos);
    EXPECT_NE(calc.file("debug.mak").find("LIBRARY_NAMES := QNDDSCppzd QNDDSRPCzd pthread dl\n"), std::string::npos);
    fs::remove_all(calc.dir);
}

// An existing but empty template folder is filled with the built-in texts by the first run. The
// second run finds them, treats them as the user's own and says so, yet must write the same
// projects as a run without the folder.
TEST(ProjectFiles, TemplateFolderReceivesTheBuiltInTextsThatLaterRunsRead)
{
    // The reference: the same IDL in a working folder that has no template folder.
    Generated plain = generateIn("project_make", "Sensor.idl", "C", "LINUXMAKEFILE");
    std::string dir = freshDir("project_template");
    fs::create_directories(dir + "/template");
    auto first = generate(dir, "Sensor.idl", "C", "LINUXMAKEFILE");
    ASSERT_EQ(first.status, 0) << first.out;
    // The first run has just written these templates itself, so it must not announce them as found
    // in the folder.
    EXPECT_EQ(first.out.find("template/"), std::string::npos) << "the built-in texts are no user's: " << first.out;
    expectGolden("templates/Makefile", dir + "/template/Makefile");
    expectGolden("templates/template.mak", dir + "/template/template.mak");
    auto second = generate(dir, "Sensor.idl", "C", "LINUXMAKEFILE");
    ASSERT_EQ(second.status, 0) << second.out;
    EXPECT_NE(second.out.find("[Warning] 使用工作目录中的工程模板 \"template/Makefile\""), std::string::npos) << second.out;
    EXPECT_NE(second.out.find("\"template/template.mak\""), std::string::npos) << second.out;
    for (const char* f : kMakefiles)
        EXPECT_EQ(readFile(dir + "/out/" + f), plain.file(f)) << f;
    fs::remove_all(dir);
    fs::remove_all(plain.dir);
}

// Templates in the working folder take the place of the built-in texts. Each case gives one or
// both and states the exact files that must come out.
TEST(ProjectFiles, UserTemplatesAreFollowedAndEveryPlaceholderReplacedOnce)
{
    struct Case {
        const char* name;
        const char* idl;            // copied from Sensor.idl under this name
        // Null and an empty text differ: null leaves the file out, so the built-in text is used,
        // while an empty text is a template that gives an empty output file.
        const char* makefile;       // template/Makefile, or null
        const char* configuration;  // template/template.mak, or null
        const char* pub;            // the expected pubMakefile
        const char* debug;          // the expected debug.mak, null: the built-in text's
    };
    // In the first case the bars show where the three source lists meet: type, reader and writer
    // sources, then type support, then the program's main file. In the third the IDL is itself
    // named $targetname$, so the inserted text holds the placeholder; each place must be replaced
    // once and the result not searched again. An unknown name such as $x$ stays as it is.
    const Case cases[] = {
        {"two target names, no configuration template", "Sensor.idl",
         "# user's\nall: $targetname$\n$targetname$: $cpp1$|$cpp2$|$cpp3$\n\tplain line\n", nullptr,
         "# user's\nall: Sensor_publication\nSensor_publication: Sensor.c SensorDataReader.c SensorDataWriter.c|"
         "SensorTypeSupport.c|Sensor_publication.c\n\tplain line\n",
         nullptr},
        {"no placeholders", "Sensor.idl", "just text\n", "# nothing to replace $x$\n", "just text\n",
         "# nothing to replace $x$\n"},
        {"a replacement holding its placeholder", "$targetname$.idl", "T $targetname$ $targetname$\n",
         "$BINARYDIR$ $LIBRARY_NAMES$\n", "T $targetname$_publication $targetname$_publication\n",
         "Debug QNDDSCzd pthread dl\n"},
        {"empty templates", "Sensor.idl", "", "", "", ""},
    };
    // Gives the debug.mak expected where a case has no configuration template; one run serves all
    // cases.
    Generated plain = generateIn("project_make", "Sensor.idl", "C", "LINUXMAKEFILE");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string dir = freshDir("project_user");
        // copy_file throws when the target exists, unless overwriting is allowed.
        fs::copy_file(idlPath("Sensor.idl"), dir + "/" + c.idl, fs::copy_options::overwrite_existing);
        fs::create_directories(dir + "/template");
        if (c.makefile)
            writeFile(dir + "/template/Makefile", c.makefile);
        if (c.configuration)
            writeFile(dir + "/template/template.mak", c.configuration);
        auto r = generate(dir, c.idl, "C", "LINUXMAKEFILE");
        ASSERT_EQ(r.status, 0) << r.out;
        EXPECT_EQ(readFile(dir + "/out/pubMakefile"), c.pub);
        EXPECT_EQ(readFile(dir + "/out/debug.mak"), c.debug ? std::string(c.debug) : plain.file("debug.mak"));
        EXPECT_NE(r.out.find("使用工作目录中的工程模板 \"template/Makefile\""), std::string::npos) << r.out;
        // Only what the user supplied is announced. The missing template is filled in silently
        // with the built-in text, so the folder is complete for the next run.
        if (!c.configuration) {
            EXPECT_EQ(r.out.find("template.mak"), std::string::npos) << r.out;
            EXPECT_EQ(readFile(dir + "/template/template.mak"), readFile(goldenDir() + "/templates/template.mak"));
        }
        fs::remove_all(dir);
    }
    fs::remove_all(plain.dir);
}

// Each program gets an Eclipse project of its own. Besides the whole texts, the checks name the
// parts that differ between the languages and the line ends that are easily lost in an editor.
TEST(ProjectFiles, EclipseProjectsOfEachLanguage)
{
    struct Case {
        const char* golden;
        const char* language;
        // How often two elements must occur, .project natures and .cproject scanner entries: 4 and
        // 4 for C++, 3 and 2 for C.
        int natures, scannerEntries;
    };
    const Case cases[] = {{"eclipse_cpp_shapes", "C++", 4, 4}, {"eclipse_c_shapes", "C", 3, 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.golden);
        Generated r = generateIn("project_eclipse", "Shapes.idl", c.language, "LINUXECLIPSE");
        ASSERT_EQ(r.result.status, 0) << r.result.out;
        for (const char* kind : {"publication", "subscription"}) {
            for (const char* f : kEclipseFiles)
                expectGolden(std::string(c.golden) + "/" + kind + "/" + f, r.out() + "/" + kind + "/" + f);
            std::string base = r.out() + "/" + kind;
            // Counts occurrences by searching on from one character behind the last hit.
            auto count = [](const std::string& text, const std::string& what) {
                int n = 0;
                for (auto p = text.find(what); p != std::string::npos; p = text.find(what, p + 1))
                    ++n;
                return n;
            };
            EXPECT_EQ(count(readFile(base + "/.project"), "<nature>"), c.natures);
            EXPECT_EQ(count(readFile(base + "/.cproject"), "<scannerConfigBuildInfo"), c.scannerEntries);
            EXPECT_NE(readFile(base + "/.project").find(std::string("<name>Shapes_") + kind + "</name>"),
                      std::string::npos);
            std::string sources = readFile(base + "/sources.mk");
            // The file ends in a continuation backslash with no newline after it. A text shorter
            // than four characters would make substr throw.
            EXPECT_EQ(sources.substr(sources.size() - 4), ".. \\");
            std::string objects = readFile(base + "/objects.mk");
            // The last newline depends on the language: the C file ends with one, the C++ file
            // does not.
            EXPECT_EQ(objects.back() == '\n', std::string(c.language) == "C");
            std::string subdir = readFile(base + "/subdir.mk");
            // The length is tested first because size() - 3 would wrap around on a shorter text. C
            // files end in three newlines, C++ files must not.
            EXPECT_EQ(subdir.size() > 3 && subdir.substr(subdir.size() - 3) == "\n\n\n", std::string(c.language) == "C");
            for (const char* xml : {"/.project", "/.cproject"}) {
                // With --noout xmllint prints only its complaints, and its status is 0 when the
                // file is well-formed XML.
                auto lint = gentest::runProgram("/usr/bin/xmllint", {"--noout", base + xml});
                EXPECT_EQ(lint.status, 0) << base + xml << lint.out;
            }
        }
        fs::remove_all(r.dir);
    }
}

// For C++ with an interface the publication project builds the client and the subscription project
// the service; the type, type support and RPC sources are in both.
TEST(ProjectFiles, EclipseProjectsOfCppWithInterfacesBuildTheClientAndTheService)
{
    Generated r = generateIn("project_eclipse", "Calc.idl", "C++", "LINUXECLIPSE");
    ASSERT_EQ(r.result.status, 0) << r.result.out;
    struct Case {
        const char* kind;
        // Compared in order. The ../ is there because the sources lie in the output folder, one
        // level above each project's own folder.
        std::vector<std::string> sources;
    };
    const Case cases[] = {
        {"publication", {"../Calc.cpp", "../CalcTypeSupport.cpp", "../CalcRPC.cpp", "../CalcClient.cpp", "../Calc_clientMain.cpp"}},
        {"subscription",
         {"../Calc.cpp", "../CalcTypeSupport.cpp", "../CalcRPC.cpp", "../CalcService.cpp", "../Calc_serviceMain.cpp"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        EXPECT_EQ(makeWords(r.file(std::string(c.kind) + "/subdir.mk"), "CPP_SRCS"), c.sources);
        EXPECT_NE(r.file(std::string(c.kind) + "/.project").find(std::string("<name>Calc_") + c.kind + "</name>"),
                  std::string::npos);
    }
    fs::remove_all(r.dir);
}

// Element name and attributes of every start tag (no comments, no entities
// inside values: the writer's texts have none).
std::vector<std::pair<std::string, std::map<std::string, std::string>>> tags(const std::string& xml)
{
    std::vector<std::pair<std::string, std::map<std::string, std::string>>> out;
    for (std::size_t p = xml.find('<'); p != std::string::npos; p = xml.find('<', p + 1)) {
        std::size_t close = xml.find('>', p);
        // Skips end tags, the XML declaration and comments; an opening bracket without a closing
        // one ends up here too.
        if (close == std::string::npos || xml[p + 1] == '/' || xml[p + 1] == '?' || xml[p + 1] == '!')
            continue;
        std::string tag = xml.substr(p + 1, close - p - 1);
        // The name ends at a blank or at the slash of a self-closing tag. With neither, the
        // position is npos and substr below takes the whole tag.
        std::size_t sp = tag.find_first_of(" />");
        std::map<std::string, std::string> attrs;
        // Walks from one equals sign to the next. For `option id="a.1"` the sign is at 9, the name
        // begins behind the blank at 6, and the value runs from 11 up to the quote at 14, giving
        // id and a.1.
        for (std::size_t q = tag.find('='); q != std::string::npos; q = tag.find('=', q + 1)) {
            std::size_t nameStart = tag.rfind(' ', q) + 1;
            std::size_t valueEnd = tag.find('"', q + 2);
            attrs[tag.substr(nameStart, q - nameStart)] = tag.substr(q + 2, valueEnd - q - 2);
            // Goes on behind the closing quote, so an equals sign inside a value is not taken for
            // another attribute.
            q = valueEnd;
        }
        out.emplace_back(tag.substr(0, sp), attrs);
    }
    return out;
}

bool allDigits(const std::string& s)
{
    // An empty text is refused, as it would otherwise pass for having no wrong character.
    return !s.empty() && s.find_first_not_of("0123456789") == std::string::npos;
}

// Walks every start tag of both .cproject files, gathers the ids and the references to them, and
// checks them against each other. Ids have to be unique within one file, so those sets are made
// anew for each file, while `numbers` gathers over both files of a language.
TEST(ProjectFiles, CProjectIdsAreUniqueAndEveryReferenceNamesAnElement)
{
    for (const char* language : {"C++", "C"}) {
        SCOPED_TRACE(language);
        Generated r = generateIn("project_ids", "Shapes.idl", language, "LINUXECLIPSE");
        ASSERT_EQ(r.result.status, 0) << r.result.out;
        std::set<std::string> numbers;
        for (const char* kind : {"publication", "subscription"}) {
            std::set<std::string> ids, configurations;
            std::vector<std::string> references;
            for (auto& [name, attrs] : tags(readFile(r.out() + "/" + kind + "/.cproject"))) {
                // This attribute may name several elements, separated by semicolons, and each part
                // has to be the id of one.
                if (attrs.count("instanceId")) {
                    std::stringstream parts(attrs["instanceId"]);
                    for (std::string p; std::getline(parts, p, ';');)
                        references.push_back(p);
                }
                // Extension ids are left out, as they are neither checked for repeats nor accepted
                // as targets of a reference.
                if (!attrs.count("id") || name == "extension")
                    continue;
                const std::string& id = attrs["id"];
                // Storage modules and configurations repeat their configuration's id.
                if (name == "storageModule" || name == "configuration") {
                    references.push_back(id);
                    continue;
                }
                EXPECT_TRUE(ids.insert(id).second) << "repeated id " << id;
                if (name == "cconfiguration")
                    configurations.insert(id);
                if (name == "folderInfo") {
                    // A folderInfo id is its configuration's id with one more character at the
                    // end. The configuration must already have been met, so this relies on it
                    // standing earlier in the file.
                    EXPECT_EQ(configurations.count(id.substr(0, id.size() - 1)), 1u) << id;
                }
                if (attrs.count("superClass")) {
                    // An element derived from a superClass has that name, a dot and then its
                    // number as its id.
                    EXPECT_EQ(id.rfind(attrs["superClass"] + ".", 0), 0u) << id;
                }
                // The part behind the last dot: some.tool.12345678 gives 12345678.
                std::string number = id.substr(id.rfind('.') + 1);
                // folderInfo ids are built from a configuration's id, so the rule of 8 to 10
                // digits is not applied to them.
                if (name != "folderInfo") {
                    EXPECT_TRUE(allDigits(number) && number.size() >= 8 && number.size() <= 10) << id;
                    numbers.insert(number);
                }
            }
            // Checked after the walk, because a reference may stand before the element it names.
            for (const std::string& ref : references)
                EXPECT_EQ(ids.count(ref), 1u) << "reference " << ref;
            // Two configurations are expected in each file.
            EXPECT_EQ(configurations.size(), 2u);
        }
        // Distinct numbers over both projects of the language; a number used twice would count
        // once and lower the total.
        EXPECT_EQ(numbers.size(), std::string(language) == "C++" ? 43u : 39u);
        fs::remove_all(r.dir);
    }
}

// The project writers list source names, and other generators write the files. Both kinds of
// project are made from the same IDL and their lists are held against the folder of the makefile
// run: each source a program needs must be listed, and listed files must exist.
TEST(ProjectFiles, ListedSourcesAreTheSourcesTheRunWrote)
{
    for (const char* language : {"C", "C++"}) {
        for (const char* idl : {"Shapes.idl", "Sensor.idl"}) {
            SCOPED_TRACE(std::string(language) + " " + idl);
            std::string stem = std::string(idl).substr(0, std::string(idl).find('.'));
            Generated make = generateIn("project_lists", idl, language, "LINUXMAKEFILE");
            Generated eclipse = generateIn("project_lists", idl, language, "LINUXECLIPSE");
            ASSERT_EQ(make.result.status, 0) << make.result.out;
            ASSERT_EQ(eclipse.result.status, 0) << eclipse.result.out;
            for (const char* kind : {"publication", "subscription"}) {
                std::string suffix = std::string("_") + kind;
                // Eclipse names its source variable by language, while the makefiles use
                // SOURCEFILES for both.
                std::vector<std::string> fromMake =
                    makeWords(make.file(kind[0] == 'p' ? "pubMakefile" : "subMakefile"), "SOURCEFILES");
                std::vector<std::string> fromEclipse;
                for (auto& w : makeWords(eclipse.file(std::string(kind) + "/subdir.mk"),
                                         std::string(language) == "C" ? "C_SRCS" : "CPP_SRCS"))
                    fromEclipse.push_back(w.substr(3));  // "../"
                // The C++ examples come with their generators; until then only the type files are checked.
                bool exampleWritten = fs::exists(make.out() + "/" + stem + suffix + (language[1] ? ".cpp" : ".c"));
                // Both lists pass through the same checks, once the leading ../ has been cut from
                // the Eclipse names.
                for (auto* pair : {&fromMake, &fromEclipse}) {
                    std::set<std::string> listed(pair->begin(), pair->end());
                    // The set drops repeats, so a smaller set means that some source was listed
                    // twice, which would link its objects twice.
                    EXPECT_EQ(listed.size(), pair->size()) << "a source listed twice";
                    for (const std::string& need : neededSources(make.out(), suffix))
                        EXPECT_EQ(listed.count(need), 1u) << need << " is not listed";
                    for (const std::string& l : listed)
                        if (exampleWritten || l.find(suffix) == std::string::npos) {
                            EXPECT_TRUE(fs::exists(make.out() + "/" + l)) << l << " is listed but not written";
                        }
                }
            }
            fs::remove_all(make.dir);
            fs::remove_all(eclipse.dir);
        }
    }
}

// The second run goes into the same folder over the first one's files. Equal bytes mean that
// nothing changes from run to run, such as the time or freshly drawn ids in .cproject.
TEST(ProjectFiles, TwoRunsWriteByteIdenticalFiles)
{
    for (const char* project : {"LINUXMAKEFILE", "LINUXECLIPSE"}) {
        for (const char* language : {"C", "C++"}) {
            SCOPED_TRACE(std::string(project) + " " + language);
            std::string dir = freshDir("project_twice");
            ASSERT_EQ(generate(dir, "Shapes.idl", language, project).status, 0);
            // Read before the second run, which overwrites these files.
            auto first = allFiles(dir + "/out");
            ASSERT_EQ(generate(dir, "Shapes.idl", language, project).status, 0);
            EXPECT_EQ(allFiles(dir + "/out"), first);
            fs::remove_all(dir);
        }
    }
}

// A failure halfway must leave no partial project: the run names the file it could not write,
// prints no success line and removes what it had written up to then.
TEST(ProjectFiles, UnwritableProjectFileFailsTheRunNamingIt)
{
    struct Case {
        const char* project;
        const char* blocked;  // made a folder, so the file cannot be written
        const char* writtenBefore;  // taken back when the run fails
    };
    const Case cases[] = {{"LINUXMAKEFILE", "pubMakefile", "release.mak"},
                          {"LINUXECLIPSE", "publication/.cproject", "publication/.project"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.project);
        std::string dir = freshDir("project_blocked");
        // The folder stands where the file should go, so opening that file for writing fails.
        fs::create_directories(dir + "/out/" + c.blocked);
        auto r = generate(dir, "Sensor.idl", "C", c.project);
        EXPECT_NE(r.status, 0) << r.out;
        EXPECT_NE(r.out.find("[Error] 写入文件 \"out/" + std::string(c.blocked) + "\" 失败"), std::string::npos) << r.out;
        EXPECT_EQ(r.out.find("生成成功"), std::string::npos) << r.out;
        EXPECT_FALSE(fs::exists(dir + "/out/" + c.writtenBefore));
        // The type sources are taken back as well, not only the project files.
        EXPECT_FALSE(fs::exists(dir + "/out/Sensor.c"));
        fs::remove_all(dir);
    }
}

}  // namespace
