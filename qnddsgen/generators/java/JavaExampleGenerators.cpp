#include "JavaExampleGenerators.h"

#include <functional>
#include <initializer_list>
#include <string>

#include "GeneratorConfig.h"
#include "JavaNames.h"
#include "Logger.h"
#include "TextUtil.h"

namespace {

// Lines at one level (four blanks a level; empty lines stay empty).
void lines(CodeWriter& w, int level, std::initializer_list<const char*> text)
{
    w.level = level;
    for (const char* l : text)
        w.line(l);
}

// A line and its continuation one level deeper.
void continued(CodeWriter& w, int level, const char* head, std::initializer_list<const char*> rest)
{
    lines(w, level, {head});
    lines(w, level + 1, rest);
}

// "if (<condition>) {", the message printed and, unless `goOn`, a return; "}".
void check(CodeWriter& w, int level, const std::string& condition, const std::string& message, bool goOn = false)
{
    w.level = level;
    w.line(condition);
    w.level = level + 1;
    w.line("System.out.println(\"" + message + "\");");
    if (!goOn)
        w.line("return;");
    w.level = level;
    w.line("}");
}

void checkNull(CodeWriter& w, const std::string& thing, const std::string& message)
{
    check(w, 2, "if (" + thing + " == null) {", message);
}

void classHead(CodeWriter& w, bool simple, const char* role)
{
    if (simple)
        w << "import com.qndds.simpleinterface.DDSIF;\n";
    else
        w.line("");
    lines(w, 0, {role});
    lines(w, 1, {"public static void main(String args[]) {"});
}

void classEnd(CodeWriter& w)
{
    lines(w, 1, {"}"});
    lines(w, 0, {"};"});
}

void sleepOneSecond(CodeWriter& w, int level)
{
    lines(w, level, {"try{"});
    lines(w, level + 1, {"Thread.sleep(1000);"});
    lines(w, level, {"}catch(InterruptedException e){"});
    lines(w, level + 1, {"e.printStackTrace();"});
    lines(w, level, {"}"});
}

void standardParticipant(CodeWriter& w)
{
    continued(w, 2, "DomainParticipant dp = DomainParticipantFactory.get_instance().create_participant(",
              {"1, DomainParticipantFactory.PARTICIPANT_QOS_DEFAULT, null, StatusKind.STATUS_MASK_NONE);"});
    checkNull(w, "dp", "Create DomainParticipant failed.");
}

void profileFactory(CodeWriter& w)
{
    continued(w, 2, "DomainParticipantFactory dpf = DomainParticipantFactory.get_instance_w_profile(",
              {"null,\"default_lib\",\"default_profile\",\"ExampleApp\");"});
    checkNull(w, "dpf", "Create DomainParticipantFactory failed.");
}

void simpleParticipant(CodeWriter& w)
{
    continued(w, 2, "DomainParticipantFactory dpf = DDSIF.init(", {"null,\"ExampleApp\");"});
    checkNull(w, "dpf", "Create DomainParticipantFactory failed.");
    continued(w, 2, "DomainParticipant dp = DDSIF.create_dp(", {"1, \"udp_dp\");"});
    checkNull(w, "dp", "Create DomainParticipant failed.");
}

void typeSupport(CodeWriter& w, bool register_, const char* end = "")
{
    const std::string line =
        std::string("$exampleName$TypeSupport type_support = ($exampleName$TypeSupport)$exampleName$TypeSupport."
                    "get_instance();") +
        end;
    lines(w, 2, {line.c_str()});
    if (register_)
        check(w, 2, "if (type_support.register_type(dp, null) != ReturnCode_t.RETCODE_OK) {", "Register type failed.");
}

void publisher(CodeWriter& w)
{
    continued(w, 2, "Publisher pub = dp.create_publisher(",
              {"DomainParticipant.PUBLISHER_QOS_DEFAULT, null, StatusKind.STATUS_MASK_NONE);"});
    checkNull(w, "pub", "Create Publisher failed.");
}

// The cast, the sample and ten writes one second apart.
void writeLoop(CodeWriter& w, const char* perSample)
{
    lines(w, 2, {"$exampleName$DataWriter dw = ($exampleName$DataWriter)(raw_dw);", "$exampleName$ data = new $exampleName$();",
                 "for (int i = 0; i < 10; ++i) {"});
    lines(w, 3, {"// Modify data here", ""});
    check(w, 3, "if (dw.write(data, InstanceHandle_t.HANDLE_NIL_NATIVE) != ReturnCode_t.RETCODE_OK) {",
          "Write data failed.", true);
    lines(w, 3, {perSample});
    sleepOneSecond(w, 3);
    lines(w, 2, {"}"});
}

void cleanUp(CodeWriter& w)
{
    check(w, 2, "if(ReturnCode_t.RETCODE_OK != dp.delete_contained_entities()){",
          "DomainParticipant delete contained entities failed.");
    check(w, 2, "if(ReturnCode_t.RETCODE_OK != DomainParticipantFactory.get_instance().delete_participant(dp)){",
          "DomainParticipantfactory delete domainparticipant failed.");
    check(w, 2, "if(ReturnCode_t.RETCODE_OK != DomainParticipantFactory.get_instance().finalize_instance()){",
          "DomainParticipantfactory finalize instance failed.");
}

void releaseReader(CodeWriter& w)
{
    sleepOneSecond(w, 2);
    lines(w, 2, {"//release dds resource", "raw_dr.set_listener(null, StatusKind.STATUS_MASK_NONE);"});
}

void listener(CodeWriter& w, bool simple)
{
    if (simple)
        w << "import com.qndds.simpleinterface.DDSIF;\n";
    else
        w.line("");
    lines(w, 0, {"class $exampleName$DataReaderListener implements DataReaderListener{"});
    const char* heads[] = {
        "public void on_requested_deadline_missed(DataReader dataReader, RequestedDeadlineMissedStatus "
        "requestedDeadlineMissedStatus) {",
        "public void on_requested_incompatible_qos(DataReader dataReader, RequestedIncompatibleQosStatus "
        "requestedIncompatibleQosStatus) {",
        "public void on_sample_rejected(DataReader dataReader, SampleRejectedStatus sampleRejectedStatus) {",
        "public void on_liveliness_changed(DataReader dataReader, LivelinessChangedStatus livelinessChangedStatus) {",
        "public void on_data_available(DataReader dataReader) {",
        "public void on_data_arrived(DataReader dataReader, Object obj, SampleInfo sampleInfo) {",
        "public void on_sample_lost(DataReader dataReader, SampleLostStatus sampleLostStatus) {",
        "public void on_subscription_matched(DataReader dataReader, SubscriptionMatchedStatus "
        "subscriptionMatchedStatus) {",
    };
    for (const char* head : heads) {
        lines(w, 1, {"@Override", head});
        if (std::string(head).find("on_data_available") != std::string::npos) {
            lines(w, 2, {"$exampleName$DataReader reader = ($exampleName$DataReader)(dataReader); ",
                         "$exampleName$Seq data_seq = new $exampleName$Seq(); ", "SampleInfoSeq info_seq = new SampleInfoSeq();"});
            continued(w, 2, "if (reader.take(data_seq, info_seq, Integer.MAX_VALUE,",
                      {"SampleStateKind.ANY_SAMPLE_STATE, ViewStateKind.ANY_VIEW_STATE, "
                       "InstanceStateKind.ANY_INSTANCE_STATE) != ReturnCode_t.RETCODE_OK) {"});
            lines(w, 3, {"System.out.println(\"Get data failed.\");", "return;"});
            lines(w, 2, {"}", "for (int i = 0; i < info_seq.length(); ++i) {"});
            lines(w, 3, {"if(!info_seq.get_at(i).valid_data) {"});
            lines(w, 4, {"continue;"});
            lines(w, 3, {"}", "// user operation", "System.out.println(\"Receive data.\");"});
            lines(w, 2, {"}", "reader.return_loan(data_seq, info_seq);"});
        }
        lines(w, 1, {"}"});
    }
    lines(w, 0, {"};", ""});
    lines(w, 0, {"public class $exampleName$_subscription{"});
    lines(w, 1, {"public static void main(String args[]) {"});
}

std::string templatePath(const std::string& kind, const char* file)
{
    if (kind == "NORMAL")
        return std::string("template/Standard/java/") + file;
    if (kind == "XML-EX")
        return std::string("template/Extension/java/") + file;
    if (kind == "XML-SIM")
        return std::string("template/Simplify/java/") + file;
    return std::string();
}

// The frame of both examples: package line, the type's import, template or
// built-in text (stored as the template when its folder exists), the name
// put in, the file written and recorded.
void writeJavaExample(CodeWriter& w, const char* templateFile, std::initializer_list<const char*> imports,
                      const std::function<void()>& builtIn, const char* suffix, int role)
{
    GeneratorConfig& cfg = GeneratorConfig::instance();
    std::string text;
    if (!cfg.javaPackage().empty())
        text += "package " + cfg.javaPackage() + ";\n";
    std::string type = cfg.exampleTypeName();
    if (type.empty())
        throw "No valid type found to generate example.";
    replaceAll(type, "::", ".");
    const std::string package = javaPackagePart(type);
    const std::string name = javaSimpleName(type);
    // The type's classes lie under -java_package too.
    if (!package.empty())
        text += "import " + (cfg.javaPackage().empty() ? package : cfg.javaPackage() + "." + package) + ".*;\n";
    const std::string path = templatePath(cfg.exampleKind(), templateFile);
    w.clear();
    w.level = 0;
    if (!path.empty() && w.loadFile(path)) {
        Logger::warning() << "使用工作目录中的示例模板 \"" << path << "\"\n";
    } else {
        for (const char* i : imports)
            w << "import " << i << ";\n";
        builtIn();
        if (!path.empty())
            w.writeTemplate(path);  // no template folder: this run only
    }
    text += w.text();
    replaceAll(text, "$exampleName$", name);
    w.setText(text);
    CodeGenerator::writeOutputFile(w, cfg.outputDir() + "/" + name + suffix, role);
    w.clear();
    w.level = 0;
}

// Calls the body of the kind; nothing for a kind without one.
template <class G>
void bodyOf(G& g, const std::string& kind)
{
    if (kind == "NORMAL")
        g.writeStandardBody();
    else if (kind == "XML-EX")
        g.writeExtensionBody();
    else if (kind == "XML-SIM")
        g.writeSimplifyBody();
}

}  // namespace

bool JavaPublicationMainGenerator::generate()
{
    writeJavaExample(m_writer, "pubExample.java",
                     {"com.qndds.infrastructure.*", "com.qndds.domain.DomainParticipant",
                      "com.qndds.domain.DomainParticipantFactory", "com.qndds.topic.Topic",
                      "com.qndds.publication.Publisher", "com.qndds.publication.DataWriter",
                      "com.qndds.publication.DataWriterQos"},
                     [this] { bodyOf(*this, GeneratorConfig::instance().exampleKind()); }, "_publication.java", 1);
    return true;
}

bool JavaSubscriptionMainGenerator::generate()
{
    writeJavaExample(m_writer, "subExample.java",
                     {"com.qndds.infrastructure.*", "com.qndds.domain.DomainParticipant",
                      "com.qndds.domain.DomainParticipantFactory", "com.qndds.topic.Topic",
                      "com.qndds.subscription.Subscriber", "com.qndds.subscription.DataReader",
                      "com.qndds.subscription.DataReaderQos", "com.qndds.subscription.DataReaderListener"},
                     [this] { bodyOf(*this, GeneratorConfig::instance().exampleKind()); }, "_subscription.java", 2);
    return true;
}

void JavaPublicationMainGenerator::writeStandardBody()
{
    CodeWriter& w = m_writer;
    classHead(w, false, "public class $exampleName$_publication{");
    standardParticipant(w);
    publisher(w);
    typeSupport(w, true, " ");
    continued(w, 2, "Topic topic = dp.create_topic(",
              {"\"TestTopicName\",type_support.get_type_name(), DomainParticipant.TOPIC_QOS_DEFAULT,",
               "null, StatusKind.STATUS_MASK_NONE);"});
    checkNull(w, "topic", "Create Topic failed.");
    lines(w, 2, {"DataWriterQos dw_qos = new DataWriterQos();"});
    check(w, 2, "if (pub.get_default_datawriter_qos(dw_qos) != ReturnCode_t.RETCODE_OK) {",
          "Get default DataWriterQos failed.");
    lines(w, 2, {"// Modify DataWriterQos here", "",
                 "DataWriter raw_dw = pub.create_datawriter(topic, dw_qos, null, StatusKind.STATUS_MASK_NONE);"});
    checkNull(w, "raw_dw", "Create DataWriter failed.");
    writeLoop(w, "System.out.println(\"Write a data .\");");
    cleanUp(w);
    classEnd(w);
}

void JavaPublicationMainGenerator::writeExtensionBody()
{
    CodeWriter& w = m_writer;
    classHead(w, false, "public class $exampleName$_publication{");
    profileFactory(w);
    continued(w, 2, "DomainParticipant dp = dpf.create_participant_with_qos_profile(",
              {"1, \"default_lib\",\"default_profile\",\"udp_dp\", null, StatusKind.STATUS_MASK_NONE);"});
    checkNull(w, "dp", "Create DomainParticipant failed.");
    publisher(w);
    typeSupport(w, false);
    continued(w, 2, "DataWriter raw_dw = pub.create_datawriter_with_topic_and_qos_profile(",
              {"\"example\",type_support,\"default_lib\",\"default_profile\",\"DataWriterReliability\", null, "
               "StatusKind.STATUS_MASK_NONE);"});
    checkNull(w, "raw_dw", "Create DataWriter failed.");
    writeLoop(w, "System.out.println(\"write a data\");");
    cleanUp(w);
    classEnd(w);
}

void JavaPublicationMainGenerator::writeSimplifyBody()
{
    CodeWriter& w = m_writer;
    classHead(w, true, "public class $exampleName$_publication{");
    simpleParticipant(w);
    typeSupport(w, false);
    continued(w, 2, "DataWriter raw_dw = DDSIF.pub_topic(",
              {"dp,\"example\",type_support,\"DataWriterReliability\", null);"});
    checkNull(w, "raw_dw", "Create DataWriter failed.");
    writeLoop(w, "System.out.println(\"write a data\");");
    lines(w, 2, {"DDSIF.Finalize();", "return;"});
    classEnd(w);
}

void JavaSubscriptionMainGenerator::writeStandardBody()
{
    CodeWriter& w = m_writer;
    listener(w, false);
    standardParticipant(w);
    continued(w, 2, "Subscriber sub = dp.create_subscriber(",
              {"DomainParticipant.SUBSCRIBER_QOS_DEFAULT, null, StatusKind.STATUS_MASK_NONE);"});
    checkNull(w, "sub", "Create Subscriber failed.");
    typeSupport(w, true);
    continued(w, 2, "Topic topic = dp.create_topic(",
              {"\"TestTopicName\", type_support.get_type_name(), DomainParticipant.TOPIC_QOS_DEFAULT,",
               "null, StatusKind.STATUS_MASK_NONE);"});
    checkNull(w, "topic", "Create Topic failed.");
    lines(w, 2, {"DataReaderQos dr_qos = new DataReaderQos();"});
    check(w, 2, "if (sub.get_default_datareader_qos(dr_qos) != ReturnCode_t.RETCODE_OK) {",
          "Get default DataReaderQos failed.");
    lines(w, 2, {"// Modify DataReaderQos here", "",
                 "$exampleName$DataReaderListener dr_listener = new $exampleName$DataReaderListener();",
                 "DataReader raw_dr = sub.create_datareader(topic, dr_qos, dr_listener, StatusKind.STATUS_MASK_ALL);"});
    checkNull(w, "raw_dr", "Create DataReader failed.");
    releaseReader(w);
    cleanUp(w);
    classEnd(w);
}

void JavaSubscriptionMainGenerator::writeExtensionBody()
{
    CodeWriter& w = m_writer;
    listener(w, false);
    profileFactory(w);
    continued(w, 2, "DomainParticipant dp = dpf.create_participant_with_qos_profile(",
              {"1, \"default_lib\",\"default_profile\",\"udp_dp\",null,StatusKind.STATUS_MASK_NONE);"});
    checkNull(w, "dp", "Create DomainParticipant failed.");
    typeSupport(w, false);
    continued(w, 2, "DataReader raw_dr = dp.create_datareader_with_topic_and_qos_profile(",
              {"\"example\", type_support, \"default_lib\",\"default_profile\",\"DataReaderReliability\",new "
               "$exampleName$DataReaderListener(), StatusKind.STATUS_MASK_ALL);"});
    checkNull(w, "raw_dr", "Create DataReader failed.");
    releaseReader(w);
    cleanUp(w);
    classEnd(w);
}

void JavaSubscriptionMainGenerator::writeSimplifyBody()
{
    CodeWriter& w = m_writer;
    listener(w, true);
    simpleParticipant(w);
    typeSupport(w, false);
    continued(w, 2, "DataReader raw_dr = DDSIF.sub_topic(",
              {"dp,\"example\", type_support, \"DataReaderReliability\",new $exampleName$DataReaderListener());"});
    checkNull(w, "raw_dr", "Create DataReader failed.");
    releaseReader(w);
    check(w, 2, "if(ReturnCode_t.RETCODE_OK != dp.delete_contained_entities()){",
          "DomainParticipant delete contained entities failed.");
    lines(w, 2, {"DDSIF.Finalize();", "return;"});
    classEnd(w);
}
