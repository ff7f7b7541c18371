// The C type names and print formats, the six reader, writer and type-support
// files of the C target, and the C subscriber example, compared whole.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "CGenerators.h"
#include "CTypeNames.h"
#include "Driver.h"
#include "GenRun.h"
#include "GeneratorConfig.h"
#include "LineUps.h"
#include "TestSupport.h"
#include "TextUtil.h"

namespace {

using gentest::readFile;

TEST(CTypeNames, NamesAndPrintFormats)
{
    GeneratorConfig& cfg = GeneratorConfig::instance();
    cfg.reset();
    BaseTypeInfo longDouble("long double", 11, "DDS_TK_DOUBLE", 8);
    BaseTypeInfo voidType("void", 13, "DDS_TK_VOID", 0);
    BaseTypeInfo octet("octet", 1, "DDS_TK_UCHAR", 1);
    StringInfo text;
    text.bound = 16;
    SequenceInfo strings;
    strings.element = TypeRef{KindString, &text};
    SequenceInfo octets;
    octets.element = TypeRef{KindBaseType, &octet};
    StructInfo point;
    point.name = "Point";
    point.qualifiedName = "::M1::M2::Point";
    SequenceInfo points;
    points.element = TypeRef{KindStruct, &point};
    FwdStructInfo forward;
    forward.key = "M1::M2::Point@";
    ModuleInfo module;
    module.name = "M1";

    struct Case
    {
        TypeRef type;
        std::string dds, qn;  // the name in the "dds_standard" and the "qn_style" type-name style
    };
    const std::vector<Case> cases = {
        {{KindBaseType, &longDouble}, "DDS_Double", "DDS_Double"},
        {{KindBaseType, &voidType}, "void", "void"},
        {{KindString, &text}, "DDS_Char*", "DDS_INT8*"},
        {{KindSequence, &strings}, "DDS_StringSeq", "DDS_StringSeq"},
        {{KindSequence, &octets}, "DDS_OctetSeq", "DDS_OctetSeq"},
        {{KindStruct, &point}, "M1_M2_Point", "M1_M2_Point"},
        {{KindFwdStruct, &forward}, "M1_M2_Point", "M1_M2_Point"},
        {{KindSequence, &points}, "M1_M2_PointSeq", "M1_M2_PointSeq"},
        {{KindModule, &module}, "", ""},
        {{KindNone, nullptr}, "", ""},
    };
    for (bool namespaces : {false, true}) {
        // Whatever the module mode says, C names are flat.
        cfg.namespaceModules = namespaces;
        for (const Case& c : cases) {
            cfg.typeNameStyle = 0;
            EXPECT_EQ(cTypeName(c.type), c.dds) << c.type.kind;
            cfg.typeNameStyle = 1;
            EXPECT_EQ(cTypeName(c.type), c.qn) << c.type.kind;
        }
    }
    cfg.reset();

    const std::map<std::string, std::string> formats = {
        {"octet", "0x%02x"}, {"char", "0x%02x"}, {"short", "%d"}, {"long", "%d"}, {"boolean", "%d"},
        {"long long", "%lld"}, {"unsigned short", "%u"}, {"unsigned long", "%u"}, {"unsigned long long", "%llu"},
        {"float", "%f"}, {"double", "%lf"}, {"long double", "%lf"}, {"void", "%x"}, {"wchar", "%x"}, {"", "%x"},
    };
    for (const auto& f : formats)
        EXPECT_EQ(cPrintFormat(f.first), f.second) << f.first;
    EXPECT_EQ(flattenCName("::Point"), "Point");
    EXPECT_EQ(flattenCName("Shapes::Point"), "Shapes_Point");
}

// Everything one in-process run of the C line-up writes for t.idl.
struct Files
{
    int status = -1;
    std::string log;
    std::map<std::string, std::string> out;
    std::vector<std::string> publication, subscription;  // sources registered for the two example projects
};

Files generate(const std::string& idl, std::vector<std::string> extra = {})
{
    std::string dir = omktest::makeTempDir("qnddsgen_entity");
    std::ofstream(dir + "/t.idl") << idl;
    resetCompilerState();
    resetLineUps();
    installCGenerators();
    testing::internal::CaptureStdout();
    Files f;
    std::vector<std::string> args = {"-i", dir + "/t.idl", "-d", dir + "/out", "-l", "C"};
    args.insert(args.end(), extra.begin(), extra.end());
    f.status = qnddsgenMain(args);
    f.log = testing::internal::GetCapturedStdout();
    f.publication = GeneratorConfig::instance().outputFiles->filesOf(OutputFileRegistry::Source, 1);
    f.subscription = GeneratorConfig::instance().outputFiles->filesOf(OutputFileRegistry::Source, 2);
    for (const char* name : {"tDataReader.h", "tDataWriter.h", "tTypeSupport.h", "tDataReader.c", "tDataWriter.c",
                             "tTypeSupport.c"})
        f.out[name] = readFile(dir + "/out/" + name);
    resetLineUps();
    resetCompilerState();
    std::system(("rm -rf '" + dir + "'").c_str());
    return f;
}

// The banners' middle text in GB2312, byte for byte.
const std::string kGeneratedNotice =
    "\xb4\xcb\xce\xc4\xbc\xfe\xd3\xc9\xb1\xe0\xd2\xeb\xc6\xf7\xc9\xfa\xb3\xc9\xa3\xac\xc7\xeb\xce\xf0\xcb\xe6\xd2\xe2"
    "\xd0\xde\xb8\xc4";
const std::string kStars = "/*************************************************************/\n";
const std::string kHeaderBanner = kStars + "/*           " + kGeneratedNotice + "                  */\n" + kStars;
const std::string kSourceBanner = kStars + "/*           " + kGeneratedNotice + "                */\n" + kStars;
const std::string kOpen = "#ifdef __cplusplus\nextern \"C\"\n{\n#endif\n\n";
const std::string kClose = "#ifdef __cplusplus\n}\n#endif\n";

std::map<std::string, std::string> prologues()
{
    return {
        {"tDataReader.h", "#ifndef tDataReader_h__\n#define tDataReader_h__\n" + kHeaderBanner +
                              "\n#include \"t.h\"\n#include \"QNDDSDataReader.h\"\n\n"},
        {"tDataWriter.h", "#ifndef tDataWriter_h__\n#define tDataWriter_h__\n" + kHeaderBanner +
                              "\n#include \"t.h\"\n#include \"QNDDSDataWriter.h\"\n\n"},
        {"tTypeSupport.h", "#ifndef tTypeSupport_h__\n#define tTypeSupport_h__\n" + kHeaderBanner +
                               "\n#include \"QNDDSTypeSupport.h\"\n\n"},
        {"tDataReader.c", kSourceBanner +
                              "#include <stdlib.h>\n#include \"t.h\"\n#include \"tDataReader.h\"\n"
                              "#include \"QNDDSDataReader.cpp\"\n\n"},
        {"tDataWriter.c", kSourceBanner +
                              "#include <stdlib.h>\n#include \"t.h\"\n#include \"tDataWriter.h\"\n"
                              "#include \"QNDDSDataWriter.cpp\"\n\n"},
        {"tTypeSupport.c", kSourceBanner +
                               "#include <stdlib.h>\n#include \"QNDDSTypePlugin.h\"\n#include \"t.h\"\n"
                               "#include \"tTypeSupport.h\"\n#include \"tDataReader.h\"\n#include \"tDataWriter.h\"\n"
                               "#include \"QNDDSTypeSupport.cpp\"\n\n"},
    };
}

// The blocks of one type «n» registered as «reg»; a union's reader header
// starts with one more empty line.
std::map<std::string, std::string> blocks(const std::string& n, const std::string& reg, bool isUnion)
{
    return {
        {"tDataReader.h", std::string(isUnion ? "\n" : "") + kOpen + "typedef struct " + n + "DataReader " + n +
                              "DataReader;\n\nQNDDSUserDataReader(" + n + "DataReader, " + n + "Seq, " + n +
                              ");\n\n" + kClose},
        {"tDataWriter.h", kOpen + "typedef struct " + n + "DataWriter " + n + "DataWriter;\n\nQNDDSUserDataWriter(" +
                              n + "DataWriter, " + n + ");\n\n" + kClose},
        {"tTypeSupport.h", kOpen + "DDSTypeSupport(" + n + "TypeSupport, " + n + ");\n\n" + kClose},
        {"tDataReader.c", "QNDDSDataReaderImpl(" + n + "DataReader, " + n + "Seq, " + n + ");\n"},
        {"tDataWriter.c", "QNDDSDataWriterImpl(" + n + "DataWriter, " + n + ");\n"},
        {"tTypeSupport.c", kOpen + "const DDS_Char* " + n + "_TYPENAME = \"" + reg + "\";\nDDSTypeSupportImpl(" + n +
                               "TypeSupport, " + n + ", " + n + "_TYPENAME);\n\nDDS_TypeSupport " + n +
                               "TypeSupport_instance = {\n    " + n + "TypeSupport_register_type,\n    " + n +
                               "TypeSupport_unregister_type,\n    " + n + "TypeSupport_get_type_name\n};\n\n" + kClose},
    };
}

TEST(CTypeSupportGenerator, SixFilesWhole)
{
    struct Type
    {
        std::string n, reg;
        bool isUnion;
    };
    struct Case
    {
        std::string idl;
        std::vector<Type> types;  // in declaration order
    };
    const std::vector<Case> cases = {
        {"enum E { A };\ntypedef long L;\nstruct F;\n", {}},
        {"@Nested struct N { long x; };\nmodule M { @Nested union U switch (long) { case 1: long a; }; };\n", {}},
        {"struct A { long x; };\nmodule M { union U switch (long) { case 1: long a; }; @Nested struct B { long b; };\n"
         "module K { struct P { short s; }; }; };\n",
         {{"A", "A", false}, {"M_U", "U", true}, {"M_K_P", "P", false}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.idl);
        Files f = generate(c.idl);
        ASSERT_EQ(f.status, 0) << f.log;
        EXPECT_EQ(f.log, "[Info] 生成成功\n\n");
        std::map<std::string, std::string> expected = prologues();
        for (const Type& t : c.types)
            for (const auto& b : blocks(t.n, t.reg, t.isUnion))
                expected[b.first] += b.second;
        for (const char* h : {"tDataReader.h", "tDataWriter.h", "tTypeSupport.h"})
            expected[h] += "#endif\n\n";
        for (const auto& e : expected)
            EXPECT_EQ(f.out[e.first], e.second) << e.first;
    }
}

TEST(CTypeSupportGenerator, FilesRegisteredForEveryExampleProject)
{
    // The working folder of the test has no template folder: built-in texts.
    Files f = generate("struct S { long x; };\n", {"-e", "normal"});
    ASSERT_EQ(f.status, 0) << f.log;
    const std::vector<std::string> common = {"tDataReader.c", "tDataWriter.c", "tTypeSupport.c", "t.c"};
    std::vector<std::string> pub = common, sub = common;
    pub.push_back("t_publication.c");
    sub.push_back("t_subscription.c");
    EXPECT_EQ(f.publication, pub);
    EXPECT_EQ(f.subscription, sub);
}

TEST(CTypeSupportGenerator, UnwritableFileFailsTheRun)
{
    std::string dir = omktest::makeTempDir("qnddsgen_entity_fail");
    std::ofstream(dir + "/t.idl") << "struct S { long x; };\n";
    makeDirectories(dir + "/out/tDataWriter.h");  // a folder where the file must go
    auto r = gentest::runGen({"-i", "t.idl", "-d", "out", "-l", "C"}, dir);
    EXPECT_EQ(r.status, 255);
    EXPECT_NE(r.out.find("[Error] 写入文件 \"out/tDataWriter.h\" 失败:21\n"), std::string::npos) << r.out;
    // The files written before are taken back.
    EXPECT_TRUE(readFile(dir + "/out/tTypeSupport.c").empty());

    // So are they when an example cannot be written.
    makeDirectories(dir + "/out/t_subscription.c");
    r = gentest::runGen({"-i", "t.idl", "-d", "out", "-l", "C", "-e", "normal"}, dir);
    EXPECT_EQ(r.status, 255);
    EXPECT_NE(r.out.find("[Error] 写入文件 \"out/t_subscription.c\" 失败:21\n"), std::string::npos) << r.out;
    EXPECT_TRUE(readFile(dir + "/out/t_publication.c").empty());
    EXPECT_TRUE(readFile(dir + "/out/t.h").empty());
    std::system(("rm -rf '" + dir + "'").c_str());
}

// The subscriber prologue and the three main texts, built from the lines of
// their parts (each line with its own indentation).
std::string joined(const std::vector<std::string>& lines)
{
    std::string out;
    for (const auto& l : lines)
        out += l + "\n";
    return out;
}

std::string failure(const std::string& condition, const std::string& message = std::string())
{
    return joined({"    " + condition, "    {"}) + (message.empty() ? "" : "        " + message + "\n") +
        joined({"        getchar();", "        return -1;", "    }"});
}

const std::string kPrologue = joined({
    "#include \"DomainParticipantFactory.h\"", "#include \"DomainParticipant.h\"", "#include \"DefaultQos.h\"",
    "#include \"Subscriber.h\"", "#include \"DataReader.h\"", "#include \"Topic.h\"",
    "#include \"DataReaderListener.h\"", "#include \"shapes.h\"", "#include \"shapesDataReader.h\"",
    "#include \"shapesTypeSupport.h\"", "#include <stdio.h>", "#include <string.h>", "",
    "/* 实现数据读者回调接口 */", "void MyListener_on_data_available(DDS_DataReader *theReader)", "{",
    "    Geo_PointSeq dataValues;", "    Geo_Point *sample; ", "    DDS_SampleInfoSeq sampleInfos;",
    "    DDS_SampleInfo *info;", "    DDS_ReturnCode_t ret;", "    unsigned int i;", "    /* 转化为类型安全接口 */",
    "    Geo_PointDataReader *exampleReader = (Geo_PointDataReader*)theReader; ",
    "    Geo_PointSeq_initialize(&dataValues);", "    DDS_SampleInfoSeq_initialize(&sampleInfos);",
    "    if (exampleReader == NULL)", "    {", "        printf(\"datareader error\\n\");", "        return;", "    }",
    "    printf(\"received data\\n\");", "    ret = Geo_PointDataReader_take(", "        exampleReader,",
    "        &dataValues,", "        &sampleInfos,", "        100,", "        DDS_ANY_SAMPLE_STATE,",
    "        DDS_ANY_VIEW_STATE,", "        DDS_ANY_INSTANCE_STATE);", "    if (DDS_RETCODE_OK != ret)", "    {",
    "        printf(\"take failed.\\n\");", "        return ;", "    }", "    /* 处理数据 */",
    "    for (i = 0; i < sampleInfos._length; i++)", "    {",
    "        info = DDS_SampleInfoSeq_get_reference(&sampleInfos, i);", "        /* 判断是否为有效的负载数据 */",
    "        if(!info->valid_data)", "        {", "            continue;", "        }",
    "        sample = Geo_PointSeq_get_reference(&dataValues, i); ", "        /* TODO 在此处添加对数据的处理逻辑 */",
    "        Geo_PointPrintData(sample);", "    }",
    "    Geo_PointDataReader_return_loan(exampleReader, &dataValues, &sampleInfos);", "    return;", "}", ""});

std::string declarations(bool topicAndSubscriber, bool participantQos, bool returnCode)
{
    std::string d = joined({"int main()", "{"});
    if (returnCode)
        d += joined({"    DDS_ReturnCode_t ret;"});
    d += joined({"    DDS_DomainParticipantFactory* factory;", "    DDS_DomainParticipant* participant;"});
    if (participantQos)
        d += joined({"    DDS_DomainParticipantQos dp_qos;"});
    if (topicAndSubscriber)
        d += joined({"    const char *type_name;", "    DDS_Topic *topic;", "    DDS_Subscriber *subscriber;",
                     "    DDS_DataReaderQos datareader_qos;"});
    return d + joined({"    DDS_DataReader *reader;", "    DDS_DataReaderListener readerListener;",
                       "    Geo_PointDataReader *exampleReader;", "    /*域*/", "    DDS_DomainId_t domainId = 1;",
                       "     /* 获取域参与者工厂实例 */"});
}

const std::string kListener = joined({"    /*设置监听器*/", "    DDS_DataReaderListener_initial(&readerListener);",
                                      "    readerListener.on_data_available = MyListener_on_data_available;",
                                      "    /*创建数据读者*/"});
const std::string kTypedReader = joined({"    exampleReader = (Geo_PointDataReader*)(reader); "}) +
    failure("if (exampleReader == NULL)", "printf(\"create datareader failed.\\n\");") +
    joined({"    getchar();", "    /*回收DDS资源*/"});
const std::string kCleanUp =
    joined({"    Geo_PointDataReader_set_listener(exampleReader, NULL, DDS_STATUS_MASK_NONE);",
            "    ret = DDS_DomainParticipant_delete_contained_entities(participant);"}) +
    failure("if(DDS_RETCODE_OK != ret)", "printf(\"dp delete contained entities failed.\");") +
    joined({"    ret = DDS_DomainParticipantFactory_delete_participant(factory, participant);"}) +
    failure("if(DDS_RETCODE_OK != ret)", "printf(\"DDS_DomainParticipantFactory finalize_instance failed.\");") +
    joined({"    ret = DDS_DomainParticipantFactory_finalize_instance();"}) +
    failure("if(DDS_RETCODE_OK != ret)", "printf(\"DDS_DomainParticipantFactory finalize instance failed.\");") +
    "    return 0;\n}";

const std::string kStandard = kPrologue + declarations(true, true, true) +
    joined({"    factory = DDS_DomainParticipantFactory_get_instance();"}) + failure("if (factory == NULL)") +
    joined({"     /*域参与者*/", "    DDS_DefaultDomainParticipantQosInitial(&dp_qos);",
            "    DDS_DomainParticipantFactory_get_default_participant_qos(factory, &dp_qos);",
            "    /* TODO 在这里修改DomainParticipantQos */", "    participant = DDS_DomainParticipantFactory_create_participant(",
            "        factory,", "        domainId,", "        &dp_qos,", "        NULL,", "        DDS_STATUS_MASK_NONE);"}) +
    failure("if (participant == NULL)", " printf(\"create participant failed.\\n\");") +
    joined({"    /*注册数据类型*/", "    type_name = Geo_PointTypeSupport_get_type_name(); ",
            "    ret = Geo_PointTypeSupport_register_type(", "    participant,", "    type_name);",
            "    if(DDS_RETCODE_OK != ret)", "        {", "        printf(\"register type failed.\\n\");",
            "        getchar();", "        return -1;", "    }", "    /*创建主题*/",
            "    topic = DDS_DomainParticipant_create_topic(", "        participant,", "        \"example\",",
            "        type_name,", "        &DDS_TOPIC_QOS_DEFAULT,", "        NULL,", "        DDS_STATUS_MASK_NONE);"}) +
    failure("if (topic == NULL)", "printf(\"create topic failed.\\n\");") +
    joined({"    /*创建订阅者*/", "    subscriber = DDS_DomainParticipant_create_subscriber(", "    participant,",
            "    &DDS_SUBSCRIBER_QOS_DEFAULT,", "    NULL,", "    DDS_STATUS_MASK_NONE);"}) +
    failure("if (subscriber == NULL)", "printf(\"create subscriber failed.\\n\");") + kListener +
    joined({"    DDS_DefaultDataReaderQosInitial(&datareader_qos);",
            "    DDS_Subscriber_get_default_datareader_qos(subscriber, &datareader_qos);",
            "    /* TODO 在这里修改数据读者QoS */", "    datareader_qos.history.depth = 5;",
            "    reader = DDS_Subscriber_create_datareader(", "    subscriber,", "    (DDS_TopicDescription*)topic,",
            "    &datareader_qos,", "    &readerListener,", "    DDS_STATUS_MASK_ALL);"}) +
    kTypedReader + kCleanUp;

const std::string kExtension = kPrologue + declarations(false, true, true) +
    joined({"    factory = DDS_DomainParticipantFactory_get_instance_w_profile(",
            "        NULL, \"default_lib\",\"default_profile\",\"ExampleApp\");"}) +
    failure("if (factory == NULL)") +
    joined({"    /* 域参与者 */", "    DDS_DefaultDomainParticipantQosInitial(&dp_qos);",
            "    DDS_DomainParticipantFactory_get_default_participant_qos(factory, &dp_qos);",
            "    /* TODO 在这里修改DomainParticipantQos */",
            "    participant = DDS_DomainParticipantFactory_create_participant_with_qos_profile(", "        factory,",
            "        domainId,", "        \"default_lib\",", "        \"default_profile\",", "        \"udp_dp\",",
            "        NULL,", "        DDS_STATUS_MASK_NONE);"}) +
    failure("if (participant == NULL)", "printf(\"create participant failed.\\n\");") + kListener +
    joined({"    reader = DDS_DomainParticipant_create_datareader_with_topic_and_qos_profile(", "    participant,",
            "    \"example\",", "    &Geo_PointTypeSupport_instance, ", "    \"default_lib\",", "    \"default_profile\",",
            "    \"DataReaderReliability\",", "    &readerListener,", "    DDS_STATUS_MASK_ALL);"}) +
    kTypedReader + kCleanUp;

const std::string kSimplify = kPrologue + joined({"#include \"QNDDSCSimpleInterface.h\"", ""}) +
    declarations(false, false, false) + joined({"    factory = DDS_Init(", "        NULL, \"ExampleApp\");"}) +
    failure("if (factory == NULL)") +
    joined({"    /* 域参与者 */", "    participant = DDS_CreateDP(", "        domainId,", "        \"udp_dp\");"}) +
    failure("if (participant == NULL)", "printf(\"create participant failed.\\n\");") + kListener +
    joined({"    reader = DDS_SubTopic(", "    participant,", "    \"example\",", "    &Geo_PointTypeSupport_instance, ",
            "    \"DataReaderReliability\",", "    &readerListener);"}) +
    kTypedReader + "    DDS_Finalize();\n    return 0;\n}";

std::string gb2312(const std::string& utf8)
{
    std::string out;
    EXPECT_TRUE(gb2312FromUtf8(utf8, out));
    return out;
}

class Subscriber : public ::testing::Test
{
protected:
    void SetUp() override
    {
        dir = omktest::makeTempDir("qnddsgen_sub");
        std::ofstream(dir + "/shapes.idl") << "module Geo { struct Point { long x; @Key long y; }; };\n";
    }
    void TearDown() override { std::system(("rm -rf '" + dir + "'").c_str()); }
    gentest::RunResult gen(const std::string& kind, std::vector<std::string> extra = {})
    {
        std::vector<std::string> args = {"-i", "shapes.idl", "-d", "out", "-l", "C", "-e", kind};
        args.insert(args.end(), extra.begin(), extra.end());
        return gentest::runGen(args, dir);
    }
    std::string dir;
};

TEST_F(Subscriber, BuiltInTextsWhole)
{
    struct Case
    {
        std::string kind, folder, text;
    };
    const std::vector<Case> cases = {
        {"normal", "Standard", kStandard}, {"xml-ex", "Extension", kExtension}, {"xml-sim", "Simplify", kSimplify}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        std::system(("rm -rf '" + dir + "/out' '" + dir + "/template'").c_str());
        // No template folder: the built-in text, and no template file made.
        auto r = gen(c.kind);
        ASSERT_EQ(r.status, 0) << r.out;
        EXPECT_EQ(r.out, "[Info] 生成成功\n\n");
        EXPECT_EQ(readFile(dir + "/out/shapes_subscription.c"), gb2312(c.text));
        EXPECT_FALSE(isDirectory(dir + "/template"));

        // With the folder, the built-in text is stored there, markers kept.
        const std::string templ = dir + "/template/" + c.folder + "/c/subExample.c";
        makeDirectories(directoryOf(templ));
        r = gen(c.kind);
        ASSERT_EQ(r.status, 0) << r.out;
        std::string stored = c.text;
        replaceAll(stored, "Geo_Point", "$exampleName$");
        replaceAll(stored, "shapes", "$fileName$");
        EXPECT_EQ(readFile(templ), gb2312(stored));
        EXPECT_EQ(readFile(dir + "/out/shapes_subscription.c"), gb2312(c.text));
    }
}

TEST_F(Subscriber, TemplateMarkersAndExampleName)
{
    makeDirectories(dir + "/template/Standard/c");
    const std::string templ = "/* $fileName$ */ $exampleName$Seq $exampleName$ $EXAMPLENAME$ $fileName\nplain\n";
    std::ofstream(dir + "/template/Standard/c/subExample.c") << templ;
    auto r = gen("normal");
    ASSERT_EQ(r.status, 0) << r.out;
    EXPECT_EQ(r.out, "[Warning] 使用工作目录中的示例模板 \"template/Standard/c/subExample.c\"\n\n[Info] 生成成功\n\n");
    EXPECT_EQ(readFile(dir + "/out/shapes_subscription.c"),
              "/* shapes */ Geo_PointSeq Geo_Point $EXAMPLENAME$ $fileName\nplain\n");
    EXPECT_EQ(readFile(dir + "/template/Standard/c/subExample.c"), templ);

    // A leading "::" is no part of the C name, in the subscriber and the publisher alike.
    std::ofstream(dir + "/template/Standard/c/pubExample.c") << "$exampleName$\n";
    std::ofstream(dir + "/template/Standard/c/subExample.c") << "$exampleName$\n";
    for (const auto& name : std::vector<std::pair<std::string, std::string>>{
             {"::Point", "Point\n"}, {"Shapes::Point", "Shapes_Point\n"}, {"::A::B", "A_B\n"}}) {
        r = gen("normal", {"-example_name", name.first});
        ASSERT_EQ(r.status, 0) << r.out;
        EXPECT_EQ(readFile(dir + "/out/shapes_subscription.c"), name.second);
        EXPECT_EQ(readFile(dir + "/out/shapes_publication.c"), name.second);
    }
}

TEST_F(Subscriber, NoExampleTypeFailsWithoutTheFile)
{
    std::ofstream(dir + "/enums.idl") << "enum E { A };\n";
    makeDirectories(dir + "/template/Standard/c");
    auto r = gentest::runGen({"-i", "enums.idl", "-d", "out", "-l", "C", "-e", "normal"}, dir);
    EXPECT_EQ(r.status, 255);
    EXPECT_NE(r.out.find("[Error] No valid type found to generate example.\n"), std::string::npos) << r.out;
    EXPECT_TRUE(readFile(dir + "/out/enums_subscription.c").empty());
}

}  // namespace
