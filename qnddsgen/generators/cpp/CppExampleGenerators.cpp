#include "CppExampleGenerators.h"

#include <initializer_list>

#include "CExampleFile.h"
#include "CTypeNames.h"
#include "GeneratorConfig.h"
#include "Logger.h"
#include "TextUtil.h"

namespace {

enum Role
{
    kPublication,
    kSubscription,
};

std::string templatePath(const std::string& kind, Role role)
{
    const char* file = role == kPublication ? "/c++/pubExample.cpp" : "/c++/subExample.cpp";
    if (kind == "NORMAL")
        return std::string("template/Standard") + file;
    if (kind == "XML-EX")
        return std::string("template/Extension") + file;
    if (kind == "XML-SIM")
        return std::string("template/Simplify") + file;
    return std::string();
}

// Lines at one indent level (four blanks a level; empty lines stay empty).
void lines(CodeWriter& w, int level, std::initializer_list<const char*> text)
{
    w.level = level;
    for (const char* l : text)
        w.line(l);
}

// A failed step at level 1: the message (when there is one), a key press, -1.
void failureBlock(CodeWriter& w, const char* condition, const char* message = nullptr)
{
    lines(w, 1, {condition, "{"});
    if (message)
        lines(w, 2, {message});
    lines(w, 2, {"getchar();", "return -1;"});
    lines(w, 1, {"}"});
}

void mainAndDomain(CodeWriter& w)
{
    lines(w, 0, {"int main()", "{"});
    lines(w, 1, {"// 设置域号", "DDS::DomainId_t domainId = 1;", "// 获取参与者工厂实例"});
}

void factory(CodeWriter& w, const std::string& kind)
{
    if (kind == "NORMAL") {
        lines(w, 1, {"DDS::DomainParticipantFactory* factory = DDS::DomainParticipantFactory::get_instance();"});
        failureBlock(w, "if (factory == NULL)");
    } else if (kind == "XML-EX") {
        lines(w, 1, {"DDS::DomainParticipantFactory* factory = DDS::DomainParticipantFactory::get_instance_w_profile("});
        lines(w, 2, {"NULL,\"default_lib\",\"default_profile\",\"ExampleApp\");"});
        failureBlock(w, "if (factory == NULL)");
    } else {
        lines(w, 1, {"DDS::DomainParticipantFactory* factory = DDS::DDSIF::Init("});
        lines(w, 2, {"NULL,\"ExampleApp\");"});
        failureBlock(w, "if (factory == NULL)", "printf(\"DDSIF::Initialize failed.\\n\");");
    }
}

void participantQos(CodeWriter& w)
{
    lines(w, 1, {"// 域参与者", "DDS::DomainParticipantQos dpQos;", "factory->get_default_participant_qos(dpQos);",
                 "// TODO 在这里修改DomainParticipantQos"});
}

void participant(CodeWriter& w, const std::string& kind, Role role)
{
    lines(w, 1, {"// 创建域参与者"});
    if (kind == "NORMAL") {
        lines(w, 1, {"DDS::DomainParticipant *participant = factory->create_participant("});
        lines(w, 2, {"domainId,", "dpQos,", "NULL,", "DDS::STATUS_MASK_NONE);"});
        failureBlock(w, "if (participant == NULL)", "printf(\"create participant failed.\\n\");");
    } else if (kind == "XML-EX") {
        lines(w, 1, {"DDS::DomainParticipant *participant = factory->create_participant_with_qos_profile("});
        lines(w, 2, {"domainId,", "\"default_lib\",", "\"default_profile\",",
                     role == kPublication ? "\"udp_dp\", " : "\"udp_dp\",", "NULL,", "DDS::STATUS_MASK_NONE);"});
        failureBlock(w, "if (participant == NULL)", "printf(\"create participant failed.\\n\");");
    } else {
        lines(w, 1, {"DDS::DomainParticipant *participant = DDS::DDSIF::CreateDP(    domainId,", "\"udp_dp\");"});
        failureBlock(w, "if (participant == NULL)", "printf(\"DDSIF::CreateDP failed.\\n\");");
    }
}

void typeAndTopic(CodeWriter& w)
{
    lines(w, 1, {"// 注册数据类型",
                 "const DDS_Char* typeName = $exampleName$TypeSupport::get_instance()->get_type_name();",
                 "DDS::ReturnCode_t rtn = $exampleName$TypeSupport::get_instance()->register_type("});
    lines(w, 2, {"participant,", "typeName);"});
    failureBlock(w, "if (rtn != DDS::RETCODE_OK)", "printf(\"register type failed.\\n\");");
    lines(w, 1, {"// 创建主题", "DDS::Topic *topic = participant->create_topic("});
    lines(w, 2, {"\"example\",", "typeName,", "DDS::TOPIC_QOS_DEFAULT,", "NULL,", "DDS::STATUS_MASK_NONE);"});
    failureBlock(w, "if (topic == NULL)", "printf(\"create topic failed.\\n\");");
}

// The Standard publisher or subscriber entity.
void container(CodeWriter& w, const char* comment, const char* create, const char* qos, const char* check,
               const char* message)
{
    lines(w, 1, {comment, create});
    lines(w, 2, {qos, "NULL,", "DDS::STATUS_MASK_NONE);"});
    failureBlock(w, check, message);
}

void writer(CodeWriter& w, const std::string& kind)
{
    lines(w, 1, {"// 创建数据写者 "});
    if (kind == "NORMAL") {
        lines(w, 1, {"DDS::DataWriterQos writerQos;", "publisher->get_default_datawriter_qos(writerQos);",
                     "//TODO 在这里修改数据写者Qos", "writerQos.history.depth = 5;",
                     "DDS::DataWriter *writer = publisher->create_datawriter("});
        lines(w, 2, {"topic,", "writerQos,", "NULL,", "DDS::STATUS_MASK_NONE);"});
    } else if (kind == "XML-EX") {
        lines(w, 1, {"DDS::DataWriter *writer = participant->create_datawriter_with_topic_and_qos_profile("});
        lines(w, 2, {"\"example\",", "$exampleName$TypeSupport::get_instance(),", "\"default_lib\",",
                     "\"default_profile\",", "\"DataWriterReliability\",", "NULL,", "DDS::STATUS_MASK_NONE);"});
    } else {
        lines(w, 1, {"DDS::DataWriter *writer = DDS::DDSIF::PubTopic("});
        lines(w, 2, {"participant,", "\"example\",", "$exampleName$TypeSupport::get_instance(),",
                     "\"DataWriterReliability\",", "NULL);"});
    }
}

void publishLoop(CodeWriter& w, const std::string& kind)
{
    lines(w, 1, {"// 转化为类型相关的数据写者",
                 "$exampleName$DataWriter *exampleWriter = dynamic_cast<$exampleName$DataWriter*> (writer);"});
    failureBlock(w, "if (exampleWriter == NULL)", "printf(\"create datawriter failed.\\n\");");
    lines(w, 1, {"// 创建数据样本", "$exampleName$ data;", "$exampleName$Initialize(&data);", "//仅对有key的数据调用以下函数",
                 "DDS::InstanceHandle_t handle = exampleWriter->register_instance(data);", "//发送数据",
                 "while (true)", "{"});
    lines(w, 2, {"//TODO 在此处修改样本值 ",
                 kind == "NORMAL" ? "rtn = exampleWriter->write(data, handle);"
                                  : "DDS::ReturnCode_t rtn = exampleWriter->write(data, handle);",
                 "if (rtn != DDS::RETCODE_OK)", "{"});
    // A refused write waits its period too, or the loop spins a core.
    lines(w, 3, {"printf(\"write data failed.\");", "QNSleep(1000);", "continue;"});
    lines(w, 2, {"}", "printf(\"send a data\\n\");", "QNSleep(1000);"});
    lines(w, 1, {"}", "$exampleName$Finalize(&data);", "//回收DDS资源"});
}

void reader(CodeWriter& w, const std::string& kind)
{
    if (kind == "NORMAL") {
        lines(w, 1, {"// 监听器", "Mylistener *listener = new Mylistener;", "// 创建数据读者",
                     "DDS::DataReaderQos readerQos;", "subscriber->get_default_datareader_qos(readerQos);",
                     "// TODO 在此处修改数据读者QoS", "readerQos.history.depth = 5;",
                     "DDS::DataReader *reader = subscriber->create_datareader("});
        lines(w, 2, {"topic,", "readerQos,", "listener,", "DDS::STATUS_MASK_ALL);"});
        lines(w, 1, {"$exampleName$DataReader *exampleReader = dynamic_cast<$exampleName$DataReader*> (reader);"});
        failureBlock(w, "if(exampleReader == NULL)", "printf(\"create datareader failed.\\n\");");
    } else if (kind == "XML-EX") {
        lines(w, 1, {"// 监听器", "Mylistener *listener = new Mylistener;", "// 创建数据读者",
                     "DDS::DataReader *exampleReader = participant->create_datareader_with_topic_and_qos_profile("});
        lines(w, 2, {"\"example\",", "$exampleName$TypeSupport::get_instance(),", "\"default_lib\",",
                     "\"default_profile\",", "\"DataReaderReliability\",", "listener,", "DDS::STATUS_MASK_ALL);"});
        failureBlock(w, "if(exampleReader == NULL)", "printf(\"create datareader failed.\\n\");");
    } else {
        lines(w, 1, {"// 监听器", " Mylistener *listener = new Mylistener;", "// 创建数据读者 ",
                     "DDS::DataReader *exampleReader = DDS::DDSIF::SubTopic("});
        lines(w, 2, {"participant,", "\"example\",", "$exampleName$TypeSupport::get_instance(),",
                     "\"DataReaderReliability\",", "listener);"});
        failureBlock(w, "if (exampleReader == NULL)", "printf(\"DDSIF::SubscribeTopic failed.\\n\");");
    }
}

// The clean-up; `finalLineEnd` says whether the closing brace ends its line.
void cleanUp(CodeWriter& w, const std::string& kind, bool finalLineEnd)
{
    if (kind == "XML-SIM") {
        lines(w, 1, {"DDS::DDSIF::Finalize();", "return 0;"});
    } else {
        failureBlock(w, "if(participant->delete_contained_entities() != DDS::RETCODE_OK)",
                     "printf(\"DomainParticipant delete contained entities failed\");");
        failureBlock(w,
                     "if(DDS::DomainParticipantFactory::get_instance()->delete_participant(participant) != "
                     "DDS::RETCODE_OK)",
                     "printf(\"DomainParticipantFactory delete DomainParticipant failed\");");
        failureBlock(w, "if(DDS::DomainParticipantFactory::get_instance()->finalize_instance() != DDS::RETCODE_OK)",
                     "printf(\"DomainParticipantFactory finalize instance failed\");");
        lines(w, 1, {"return 0;"});
    }
    w.level = 0;
    w << (finalLineEnd ? "}\n" : "}");
}

bool isExampleKind(const std::string& kind) { return kind == "NORMAL" || kind == "XML-EX" || kind == "XML-SIM"; }

void writePublication(CodeWriter& w, const std::string& kind)
{
    for (const char* h : {"DomainParticipantFactory.h", "DomainParticipant.h", "DefaultQos.h", "Publisher.h",
                          "DataWriter.h"})
        w << "#include \"" << h << "\"\n";
    lines(w, 0, {"#include \"$fileName$TypeSupport.h\"", "#include \"$fileName$DataWriter.h\"",
                 "#include \"$fileName$.h\"", "#include \"QNSleep.h\""});
    if (!isExampleKind(kind))
        return;
    if (kind == "XML-SIM")
        lines(w, 0, {"#include \"QNDDSCppSimpleInterface.h\"", ""});
    lines(w, 0, {"#include <stdio.h>", "#include <string.h>", ""});
    mainAndDomain(w);
    factory(w, kind);
    if (kind != "XML-SIM")
        participantQos(w);
    participant(w, kind, kPublication);
    if (kind == "NORMAL") {
        typeAndTopic(w);
        container(w, "// 创建发布者", "DDS::Publisher *publisher = participant->create_publisher(",
                  "DDS::PUBLISHER_QOS_DEFAULT,", "if (publisher == NULL)", "printf(\"create publisher failed.\\n\");");
    }
    writer(w, kind);
    publishLoop(w, kind);
    cleanUp(w, kind, false);
}

void writeSubscription(CodeWriter& w, const std::string& kind)
{
    for (const char* h : {"DomainParticipantFactory.h", "DomainParticipant.h", "DefaultQos.h", "Subscriber.h",
                          "DataReader.h", "Topic.h", "DataReaderListener.h"})
        w << "#include \"" << h << "\"\n";
    lines(w, 0, {"#include \"$fileName$.h\"", "#include \"$fileName$DataReader.h\"",
                 "#include \"$fileName$TypeSupport.h\"", "#include <stdio.h>", "#include <string.h>", "",
                 "// 继承DataReaderListener实现自定义的数据读者回调接口",
                 "class  Mylistener : public DDS::DataReaderListener", "{"});
    lines(w, 1, {" // 数据到达回调函数", "void on_data_available(DDS::DataReader *the_reader)", "{"});
    lines(w, 2, {"printf(\"received data : \\n\");", "// 转化为类型安全的数据读者接口",
                 "$exampleName$DataReader *exampleReader = dynamic_cast<$exampleName$DataReader*> (the_reader);",
                 "$exampleName$Seq dataValues;", "DDS::SampleInfoSeq sampleInfos;", "DDS::ReturnCode_t rtn;",
                 "if (exampleReader == NULL)", "{"});
    lines(w, 3, {"printf(\"datareader error\\n\");", "return;"});
    lines(w, 2, {"}", "rtn = exampleReader->take("});
    lines(w, 3, {"dataValues,", "sampleInfos,", "100,", "DDS::ANY_SAMPLE_STATE,", "DDS::ANY_VIEW_STATE,",
                 "DDS::ANY_INSTANCE_STATE);"});
    lines(w, 2, {"if (rtn != DDS::RETCODE_OK)", "{"});
    lines(w, 3, {"printf(\"take failed.\\n\");", "return;"});
    lines(w, 2, {"}", "for (unsigned int i = 0; i < sampleInfos.length(); i++)", "{"});
    lines(w, 3, {"// 在使用数据之前，应检查数据的有效性", "if (!sampleInfos[i].valid_data)", "{"});
    lines(w, 4, {"continue;"});
    lines(w, 3, {"}", "// TODO 在此处添加对数据的处理逻辑", "$exampleName$PrintData(&dataValues[i]);"});
    lines(w, 2, {"}", "exampleReader->return_loan(dataValues, sampleInfos);", "return;"});
    lines(w, 1, {"}"});
    lines(w, 0, {"};"});
    if (!isExampleKind(kind))
        return;
    if (kind == "XML-SIM")
        lines(w, 0, {"#include \"QNDDSCppSimpleInterface.h\""});
    mainAndDomain(w);
    factory(w, kind);
    if (kind == "NORMAL") {
        participantQos(w);
        lines(w, 0, {""});
    }
    participant(w, kind, kSubscription);
    if (kind == "NORMAL") {
        typeAndTopic(w);
        container(w, "// 创建订阅者", "DDS::Subscriber *subscriber = participant->create_subscriber(",
                  "DDS::SUBSCRIBER_QOS_DEFAULT,", "if (subscriber == NULL)",
                  "printf(\"create subscriber failed.\\n\");");
    }
    reader(w, kind);
    lines(w, 1, {"while(true)", "{"});
    lines(w, 2, {"QNSleep(1000);"});
    lines(w, 1, {"}", "//回收DDS资源"});
    if (kind != "XML-SIM")
        lines(w, 1, {"exampleReader->set_listener(NULL,  DDS::STATUS_MASK_NONE);", "delete listener;",
                     "listener = NULL;"});
    cleanUp(w, kind, kind != "XML-SIM");
}

}  // namespace

std::string cppExampleName(const std::string& name)
{
    std::string n = name;
    if (n.find(':') == 0)
        n.erase(0, 2);
    if (GeneratorConfig::instance().typeNameStyle == 1) {
        std::string::size_type at = n.find("DDS::");
        if (at != std::string::npos)
            n.erase(0, at + 5);
    }
    // Prefix-mode type files declare the flattened name.
    return GeneratorConfig::instance().namespaceModules ? n : flattenCName(n);
}

namespace {

// The built-in text in GB2312, as every other generated C++ file (and so the
// template saved from it); false, reported, when it cannot be converted.
bool builtInInGb2312(CodeWriter& w)
{
    std::string encoded;
    if (!gb2312FromUtf8(w.text(), encoded)) {
        Logger::error() << "无法将示例程序的注释转换为GB2312编码\n";
        CodeGenerator::runFailed() = true;
        return false;
    }
    w.setText(encoded);
    return true;
}

}  // namespace

bool CppPublicationMainGenerator::generate()
{
    const std::string kind = GeneratorConfig::instance().exampleKind();
    writeExampleFile(
        m_writer, m_context, templatePath(kind, kPublication),
        [&] {
            writePublication(m_writer, kind);
            return builtInInGb2312(m_writer);
        },
        "_publication.cpp", 1, cppExampleName);
    return true;
}

bool CppSubscriptionMainGenerator::generate()
{
    const std::string kind = GeneratorConfig::instance().exampleKind();
    writeExampleFile(
        m_writer, m_context, templatePath(kind, kSubscription),
        [&] {
            writeSubscription(m_writer, kind);
            return builtInInGb2312(m_writer);
        },
        "_subscription.cpp", 2, cppExampleName);
    return true;
}
