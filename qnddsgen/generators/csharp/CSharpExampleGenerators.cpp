/*
 * Prints two complete C# example programs, a publisher and a subscriber, for the configured
 * example type. Both are put together from the same helpers in a fixed order: usings opens the
 * namespace, programHead the class and Main, participantAndTopic and endpoint fill the body, and
 * release closes what is open. The emitted rows share C# variables such as dp, rtn and pTopic, so
 * the helpers cannot be reordered. writeExample converts the collected text and writes it.
 */
#include "CSharpExampleGenerators.h"

#include <initializer_list>
#include <string>

#include "GeneratorConfig.h"
#include "Logger.h"
#include "TextUtil.h"

namespace {

struct Names {
    std::string type;     // the type's full C# name
    std::string program;  // the program's name stem
    std::string base;     // the main IDL file's base name
};

Names namesOf(GenerationContext& context)
{
    std::string x = GeneratorConfig::instance().exampleTypeName();
    // The thrown value is a const char*, so a handler for std::string or std::exception does not
    // catch it.
    if (x.empty())
        throw "No valid type found to generate example.";
    Names n;
    // "A::S" becomes "A.S", giving type "QNDDS_CSharp.A.S"; the second replacement then gives
    // program "A_S", which is a single identifier and can be part of class and namespace names.
    replaceAll(x, "::", ".");
    n.type = "QNDDS_CSharp." + x;
    replaceAll(x, ".", "_");
    n.program = x;
    n.base = context.idlBaseName();
    return n;
}

void lines(CodeWriter& w, int level, std::initializer_list<std::string> text)
{
    // Sets the level outright and leaves it there, so each call names its own depth and no dedent
    // has to follow.
    w.level = level;
    for (const std::string& l : text)
        w.line(l);
}

// A line holding only the indentation, a place for the user's code.
void blankIndented(CodeWriter& w, int level)
{
    // Puts out the spaces itself, whatever w.level is: level 3 gives twelve.
    w << std::string(static_cast<size_t>(level) * 4, ' ') << "\n";
}

void fail(CodeWriter& w, int level, const std::string& condition, const std::string& message,
          const char* printer = "System.Console.WriteLine(", const char* ret = "return;")
{
    // Emits an if block that prints the message and leaves the method. `printer` must end with its
    // opening parenthesis, because the quoted message and the closing one are added here. The
    // message is not escaped, so it must hold no quote or backslash.
    lines(w, level, {condition, "{"});
    lines(w, level + 1, {std::string(printer) + "\"" + message + "\");", ret});
    lines(w, level, {"}"});
}

void usings(CodeWriter& w, const std::string& ns)
{
    for (const char* u : {"System", "System.Collections.Generic", "System.Linq", "System.Text", "System.Threading",
                          "QNDDS_CSharp"})
        w << "using " << u << ";\n";
    w << "\n";
    // This brace stays open until the last line of release.
    lines(w, 0, {"namespace " + ns, "{"});
}

void programHead(CodeWriter& w)
{
    lines(w, 1, {"class Program", "{"});
    lines(w, 2, {"static void Main(string[] args)", "{"});
}

// Rows 1 to 4 of both programs: participant, type and topic.
void participantAndTopic(CodeWriter& w, const Names& n)
{
    lines(w, 3, {"// 域号", "uint domain_id = 80;", "ReturnCode_t rtn;",
                 "DomainParticipant dp = DomainParticipantFactory.get_instance().create_participant("});
    // Finishes the call begun on the row before, one level deeper; the argument lines mean nothing
    // without it.
    lines(w, 4, {"domain_id, Constants.DOMAINPARTICIPANT_QOS_DEFAULT, null, Constants.STATUS_MASK_NONE);"});
    fail(w, 3, "if (dp == null)", "Create DomainParticipant failed.");
    // The type is registered before the topic is created, because create_topic refers to it by the
    // name that get_type_name returns.
    lines(w, 3, {"// 注册数据类型 ", "rtn = " + n.type + "TypeSupport.get_instance().register_type(dp, null);"});
    fail(w, 3, "if(rtn != ReturnCode_t.RETCODE_OK)", "register type failed", "System.Console.WriteLine(", "return ;");
    lines(w, 3, {"Topic pTopic = dp.create_topic("});
    lines(w, 4, {"\"TestTopicName\", " + n.type + "TypeSupport.get_instance().get_type_name(), Constants.TOPIC_QOS_DEFAULT,",
                 "null, Constants.STATUS_MASK_NONE);"});
    fail(w, 3, "if (pTopic == null)", "Create Topic failed.");
}

// The names of rows 5 to 8 on either side.
struct Side {
    // Filled by position in both generate methods, so a change of order here must be made there
    // too. `create` serves two emitted calls: "datawriter" gives create_datawriter and
    // get_default_datawriter_qos.
    std::string entity, var, qosConstant, endpoint, qosVar, create, raw;
};

// Rows 5 to 8: publisher or subscriber, the default QoS, a place to change it, the endpoint.
void endpoint(CodeWriter& w, const Side& s, const std::string& createTail)
{
    const std::string qos = s.endpoint + "Qos";
    // Anything but exactly "Publisher" is taken as the subscriber side.
    const std::string lower = s.entity == "Publisher" ? "publisher" : "subscriber";
    lines(w, 3, {s.entity + " " + s.var + " = dp.create_" + lower + "("});
    lines(w, 4, {"Constants." + s.qosConstant + "_QOS_DEFAULT, null, Constants.STATUS_MASK_NONE);"});
    fail(w, 3, "if (" + s.var + " == null)", "Create " + s.entity + " failed.");
    // For the writer side this gives "DataWriterQos dwQos = new DataWriterQos();", which the next
    // call fills with the defaults before the user's changes.
    lines(w, 3, {qos + " " + s.qosVar + "Qos = new " + qos + "();",
                 "rtn = " + s.var + ".get_default_" + s.create + "_qos(" + s.qosVar + "Qos);"});
    fail(w, 3, "if (rtn != ReturnCode_t.RETCODE_OK)", "Get default " + qos + " failed.");
    lines(w, 3, {"// 修改" + qos});
    blankIndented(w, 3);
    // The endpoint comes back under its general type, as rawDw or rawDr; the caller emits the cast
    // to the typed class. createTail supplies the listener and the status mask.
    lines(w, 3, {s.endpoint + " raw" + s.raw + " = " + s.var + ".create_" + s.create + "(pTopic, " + s.qosVar +
                 "Qos, " + createTail + ");"});
    fail(w, 3, "if (raw" + s.raw + " == null)", "Create " + s.endpoint + " failed.");
}

void release(CodeWriter& w)
{
    // The order matters: DDS refuses to delete a participant that still contains entities, and the
    // factory is finalized after its participant is gone.
    lines(w, 3, {"rtn = dp.delete_contained_entities();"});
    fail(w, 3, "if(rtn != ReturnCode_t.RETCODE_OK)", "dp delete contained entities failed", "System.Console.Write(");
    lines(w, 3, {"rtn = DomainParticipantFactory.get_instance().delete_participant(dp);"});
    fail(w, 3, "if (rtn != ReturnCode_t.RETCODE_OK)", "dpf delete dp failed", "System.Console.Write(");
    lines(w, 3, {"rtn = DomainParticipantFactory.finalize_instance();"});
    fail(w, 3, "if (rtn != ReturnCode_t.RETCODE_OK)", "dpf finalize instance failed", "System.Console.Write(");
    // Closes Main, the class and the namespace, which programHead and usings opened.
    lines(w, 2, {"}"});
    lines(w, 1, {"}"});
    lines(w, 0, {"}"});
}

// The text in GB2312, as every generated file carries its Chinese comments;
// a file that cannot be written fails the run.
void writeExample(CodeWriter& w, const Names& n, const char* suffix)
{
    const std::string name = n.base + suffix;
    std::string encoded;
    if (!gb2312FromUtf8(w.text(), encoded)) {
        Logger::error() << "无法将生成文件 \"" << name << "\" 的文字转换为GB2312编码\n";
        // The generate methods return true regardless, so this flag is what carries the failure
        // out.
        CodeGenerator::runFailed() = true;
        return;
    }
    // The text is already converted here, so it goes into a fresh writer and no converter is
    // passed on; w keeps its UTF-8 text.
    CodeWriter out;
    out.setText(encoded);
    CodeGenerator::writeOutputFile(out, GeneratorConfig::instance().outputDir() + "/" + name, 1);
}

}  // namespace

bool CSharpPublicationMainGenerator::generate()
{
    const Names n = namesOf(m_context);
    CodeWriter& w = m_writer;
    usings(w, n.program + "_publication");
    programHead(w);
    participantAndTopic(w, n);
    endpoint(w, {"Publisher", "pub", "PUBLISHER", "DataWriter", "dw", "datawriter", "Dw"},
             "null, Constants.STATUS_MASK_NONE");
    // The loop opened here is closed after the sleep. One data object is created before it and
    // written again on each turn.
    lines(w, 3, {n.type + "DataWriter dw = (" + n.type + "DataWriter)(rawDw);",
                 n.type + " data = new " + n.type + "();", "while (true)", "{"});
    lines(w, 4, {"// 修改数据"});
    blankIndented(w, 4);
    lines(w, 4, {"rtn = dw.write(data, InstanceHandle_t.HANDLE_NIL_NATIVE);"});
    fail(w, 4, "if (rtn != ReturnCode_t.RETCODE_OK)", "Write data failed.", "System.Console.WriteLine(", "return ;");
    // One sample a second: a loop at full speed floods the network and the reader.
    lines(w, 4, {"Thread.Sleep(1000);"});
    lines(w, 3, {"}", "// 释放DDS资源"});
    release(w);
    writeExample(w, n, "_publication.cs");
    return true;
}

bool CSharpSubscriptionMainGenerator::generate()
{
    const Names n = namesOf(m_context);
    CodeWriter& w = m_writer;
    usings(w, n.program + "_subscription");
    // The listener class precedes Program in the same namespace. Its name must match the one given
    // to endpoint below, where an instance is created.
    lines(w, 1, {"public class " + n.program + "DataReaderListener: DataReaderListener", "{"});
    lines(w, 2, {"// 接收到的数据数量", "public void on_data_available(DataReader the_reader)", "{"});
    // take hands out loaned samples in the two sequences, which have to stay paired and go back
    // through return_loan once the loop is done.
    lines(w, 3, {n.type + "DataReader dr = (" + n.type + "DataReader)the_reader;",
                 n.type + "Seq dataSeq = new " + n.type + "Seq();", "SampleInfoSeq infoSeq = new SampleInfoSeq();",
                 "ReturnCode_t rtn;", "// 取出接收数据",
                 "rtn = dr.take(dataSeq,infoSeq,Int32.MaxValue,Constants.ANY_SAMPLE_STATE, "
                 "Constants.ANY_VIEW_STATE,Constants.ANY_INSTANCE_STATE);"});
    fail(w, 3, "if (rtn != ReturnCode_t.RETCODE_OK)", "take data failed");
    lines(w, 3, {"// 遍历读取接受数据并验证内容", "for (uint i = 0; i < infoSeq.length(); ++i)", "{"});
    // A DDS sample can report a change of state alone, without data; such an entry is skipped
    // before its data is printed.
    lines(w, 4, {"// 在使用数据之前，应检查数据的有效性", "if (!infoSeq.get_at(i).valid_data)", "{"});
    lines(w, 5, {"continue;"});
    lines(w, 4, {"}", "// 打印接收数据", n.type + "TypeSupport.get_instance().print_data(dataSeq.get_at(i));"});
    lines(w, 3, {"}", "// 返还数据空间", "rtn = dr.return_loan(dataSeq, infoSeq);"});
    fail(w, 3, "if (rtn != ReturnCode_t.RETCODE_OK)", "return loan failed");
    // The remaining callbacks have empty bodies: the example acts on arriving data only.
    lines(w, 2,
          {"}",
           "public void on_liveliness_changed(DataReader the_reader, LivelinessChangedStatus status){ }",
           "public void on_requested_deadline_missed(DataReader the_reader, RequestedDeadlineMissedStatus status){ }",
           "public void on_requested_incompatible_qos(DataReader the_reader, RequestedIncompatibleQosStatus "
           "status){ }",
           "public void on_sample_lost(DataReader the_reader, SampleLostStatus status){ }",
           "public void on_sample_rejected(DataReader the_reader, SampleRejectedStatus status){ }",
           "public void on_subscription_matched(DataReader the_reader, SubscriptionMatchedStatus status){ }"});
    lines(w, 1, {"}"});
    programHead(w);
    participantAndTopic(w, n);
    endpoint(w, {"Subscriber", "sub", "SUBSCRIBER", "DataReader", "dr", "datareader", "Dr"},
             "new " + n.program + "DataReaderListener(), Constants.STATUS_MASK_ALL");
    lines(w, 3, {n.type + "DataReader dr = (" + n.type + "DataReader)(rawDr);", "while (true)", "{"});
    // The main thread just sleeps and prints; samples are handled in the listener.
    lines(w, 4, {"Thread.Sleep(5000);", "System.Console.WriteLine(\"wait for receive data\");"});
    lines(w, 3, {"}", "// 释放DDS资源", "dr.set_listener(null, Constants.STATUS_MASK_ALL);"});
    release(w);
    writeExample(w, n, "_subscription.cs");
    return true;
}
