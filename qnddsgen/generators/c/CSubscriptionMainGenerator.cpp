/*
 * Builds the text of an example subscriber program in C, in one of three variants chosen by the
 * configured example kind. generate() passes writeCExample a template path and a callback; the
 * callback writes the includes and the data callback, then one main function, and finally converts
 * the whole buffer from UTF-8 to GB2312. The small helpers append pieces shared by the variants,
 * so they must be called in the order of the resulting program. The $exampleName$ and $fileName$
 * marks stay in the text passed to exampleLines and are not filled in by the functions here.
 */
#include "CSubscriptionMainGenerator.h"

#include "CExampleFile.h"
#include "GeneratorConfig.h"
#include "Logger.h"
#include "TextUtil.h"

namespace {

// The three names must match those compared in generate(), since each template belongs to one
// variant of main. Any other kind gives an empty path.
std::string templatePath(const std::string& kind)
{
    if (kind == "NORMAL")
        return "template/Standard/c/subExample.c";
    if (kind == "XML-EX")
        return "template/Extension/c/subExample.c";
    if (kind == "XML-SIM")
        return "template/Simplify/c/subExample.c";
    return std::string();
}

// A failed step: the message (when there is one), a key press, exit status -1.
void failureBlock(CodeWriter& w, const char* condition, const char* message = nullptr)
{
    // The condition is written as it stands, so it has to be a full "if (...)" text. The block
    // returns from the generated function, which makes it fit only for main.
    w << "    " << condition << "\n    {\n";
    if (message)
        w << "        " << message << "\n";
    exampleLines(w, {"        getchar();", "        return -1;", "    }"});
}

// The declarations of main; each kind declares only what it uses, so that
// the example compiles without unused-variable warnings.
enum Declare
{
    // Each value is its own bit, so they can be combined: the standard main passes 1 | 2 | 4 = 7,
    // the profile main 2 | 4 = 6 and the simple one 0.
    kTopicAndSubscriber = 1,
    kParticipantQos = 2,
    kReturnCode = 4,
};

// Opens main and leaves it open; cleanUp or writeSimpleMain writes the closing brace. All local
// variables are declared here, ahead of the first statement, so a variant that needs another local
// has to get it through a flag.
void declarations(CodeWriter& w, int what)
{
    exampleLines(w, {"int main()", "{"});
    if (what & kReturnCode)
        exampleLines(w, {"    DDS_ReturnCode_t ret;"});
    exampleLines(w, {"    DDS_DomainParticipantFactory* factory;", "    DDS_DomainParticipant* participant;"});
    if (what & kParticipantQos)
        exampleLines(w, {"    DDS_DomainParticipantQos dp_qos;"});
    if (what & kTopicAndSubscriber)
        exampleLines(w, {"    const char *type_name;", "    DDS_Topic *topic;", "    DDS_Subscriber *subscriber;",
                  "    DDS_DataReaderQos datareader_qos;"});
    // These locals are used by every variant, hence no flag. The text ends with the comment for
    // fetching the factory, so the caller must write that call next.
    exampleLines(w, {"    DDS_DataReader *reader;", "    DDS_DataReaderListener readerListener;",
              "    $exampleName$DataReader *exampleReader;", "    /*域*/", "    DDS_DomainId_t domainId = 1;",
              "     /* 获取域参与者工厂实例 */"});
}

// Has to come before the reader is created, because the create call receives &readerListener. The
// callback named here is the function written by writePrologue, and the two names must stay equal.
// The last line is the comment for the reader creation that the caller adds next.
void listenerSetUp(CodeWriter& w)
{
    exampleLines(w, {"    /*设置监听器*/", "    DDS_DataReaderListener_initial(&readerListener);",
              "    readerListener.on_data_available = MyListener_on_data_available;", "    /*创建数据读者*/"});
}

// Expects the reader variable to be assigned just before. A NULL reader is still NULL after the
// cast, so this one test covers a failed creation in every variant.
void typedReaderAndWait(CodeWriter& w)
{
    exampleLines(w, {"    exampleReader = ($exampleName$DataReader*)(reader); "});
    failureBlock(w, "if (exampleReader == NULL)", "printf(\"create datareader failed.\\n\");");
    // main only waits for a key here. Samples are handled in the listener callback meanwhile, and
    // the cleanup starts once a key is pressed.
    exampleLines(w, {"    getchar();", "    /*回收DDS资源*/"});
}

// Writes the teardown and closes main. It stores results in ret, so it may be used only after
// declarations() was called with kReturnCode.
void cleanUp(CodeWriter& w)
{
    // The listener is detached first, so that the callback is no longer attached while its reader
    // is being deleted. The contained entities go before the participant, because DDS refuses to
    // delete a participant that still has any; the factory instance is finalized last.
    exampleLines(w, {"    $exampleName$DataReader_set_listener(exampleReader, NULL, DDS_STATUS_MASK_NONE);",
              "    ret = DDS_DomainParticipant_delete_contained_entities(participant);"});
    failureBlock(w, "if(DDS_RETCODE_OK != ret)", "printf(\"dp delete contained entities failed.\");");
    exampleLines(w, {"    ret = DDS_DomainParticipantFactory_delete_participant(factory, participant);"});
    failureBlock(w, "if(DDS_RETCODE_OK != ret)",
                 "printf(\"DDS_DomainParticipantFactory finalize_instance failed.\");");
    exampleLines(w, {"    ret = DDS_DomainParticipantFactory_finalize_instance();"});
    failureBlock(w, "if(DDS_RETCODE_OK != ret)",
                 "printf(\"DDS_DomainParticipantFactory finalize instance failed.\");");
    exampleLines(w, {"    return 0;"});
    w << "}";
}

}  // namespace

// Writes everything that stands before main. The data callback must be defined here because
// listenerSetUp refers to it by name inside main.
void CSubscriptionMainGenerator::writePrologue()
{
    CodeWriter& w = m_writer;
    for (const char* h : {"DomainParticipantFactory.h", "DomainParticipant.h", "DefaultQos.h", "Subscriber.h",
                          "DataReader.h", "Topic.h", "DataReaderListener.h"})
        w << "#include \"" << h << "\"\n";
    // The generated callback takes up to 100 samples per call, in any state. The data and info
    // sequences run in parallel, so index i must be the same for both. Samples without valid_data
    // carry only an instance state change and are skipped before their data is read. What take
    // hands out is on loan: return_loan has to stay after the loop, as the samples may not be used
    // once it has run.
    exampleLines(w, {"#include \"$fileName$.h\"",
              "#include \"$fileName$DataReader.h\"",
              "#include \"$fileName$TypeSupport.h\"",
              "#include <stdio.h>",
              "#include <string.h>",
              "",
              "/* 实现数据读者回调接口 */",
              "void MyListener_on_data_available(DDS_DataReader *theReader)",
              "{",
              "    $exampleName$Seq dataValues;",
              "    $exampleName$ *sample; ",
              "    DDS_SampleInfoSeq sampleInfos;",
              "    DDS_SampleInfo *info;",
              "    DDS_ReturnCode_t ret;",
              "    unsigned int i;",
              "    /* 转化为类型安全接口 */",
              "    $exampleName$DataReader *exampleReader = ($exampleName$DataReader*)theReader; ",
              "    $exampleName$Seq_initialize(&dataValues);",
              "    DDS_SampleInfoSeq_initialize(&sampleInfos);",
              "    if (exampleReader == NULL)",
              "    {",
              "        printf(\"datareader error\\n\");",
              "        return;",
              "    }",
              "    printf(\"received data\\n\");",
              "    ret = $exampleName$DataReader_take(",
              "        exampleReader,",
              "        &dataValues,",
              "        &sampleInfos,",
              "        100,",
              "        DDS_ANY_SAMPLE_STATE,",
              "        DDS_ANY_VIEW_STATE,",
              "        DDS_ANY_INSTANCE_STATE);",
              "    if (DDS_RETCODE_OK != ret)",
              "    {",
              "        printf(\"take failed.\\n\");",
              "        return ;",
              "    }",
              "    /* 处理数据 */",
              "    for (i = 0; i < sampleInfos._length; i++)",
              "    {",
              "        info = DDS_SampleInfoSeq_get_reference(&sampleInfos, i);",
              "        /* 判断是否为有效的负载数据 */",
              "        if(!info->valid_data)",
              "        {",
              "            continue;",
              "        }",
              "        sample = $exampleName$Seq_get_reference(&dataValues, i); ",
              "        /* TODO 在此处添加对数据的处理逻辑 */",
              "        $exampleName$PrintData(sample);",
              "    }",
              "    $exampleName$DataReader_return_loan(exampleReader, &dataValues, &sampleInfos);",
              "    return;",
              "}",
              ""});
}

// Creates each entity by a separate call: factory, participant, type, topic, subscriber, reader.
// Each step needs the handle from an earlier one, so a failure block follows each of them and ends
// the program before a bad handle is used.
void CSubscriptionMainGenerator::writeStandardMain()
{
    CodeWriter& w = m_writer;
    declarations(w, kTopicAndSubscriber | kParticipantQos | kReturnCode);
    exampleLines(w, {"    factory = DDS_DomainParticipantFactory_get_instance();"});
    failureBlock(w, "if (factory == NULL)");
    // The defaults are loaded into dp_qos before the marked place for changes; settings made
    // earlier would be overwritten by that load.
    exampleLines(w, {"     /*域参与者*/",
              "    DDS_DefaultDomainParticipantQosInitial(&dp_qos);",
              "    DDS_DomainParticipantFactory_get_default_participant_qos(factory, &dp_qos);",
              "    /* TODO 在这里修改DomainParticipantQos */",
              "    participant = DDS_DomainParticipantFactory_create_participant(",
              "        factory,",
              "        domainId,",
              "        &dp_qos,",
              "        NULL,",
              "        DDS_STATUS_MASK_NONE);"});
    failureBlock(w, "if (participant == NULL)", " printf(\"create participant failed.\\n\");");
    // The type has to be registered before the topic is created, since the topic refers to it by
    // name. The same type_name variable serves both calls, which keeps the two in step. Topic
    // "example" and domain 1 are the same in all three variants; a publisher must use both to be
    // matched with this reader.
    exampleLines(w, {"    /*注册数据类型*/",
              "    type_name = $exampleName$TypeSupport_get_type_name(); ",
              "    ret = $exampleName$TypeSupport_register_type(",
              "    participant,",
              "    type_name);",
              "    if(DDS_RETCODE_OK != ret)",
              "        {",
              "        printf(\"register type failed.\\n\");",
              "        getchar();",
              "        return -1;",
              "    }",
              "    /*创建主题*/",
              "    topic = DDS_DomainParticipant_create_topic(",
              "        participant,",
              "        \"example\",",
              "        type_name,",
              "        &DDS_TOPIC_QOS_DEFAULT,",
              "        NULL,",
              "        DDS_STATUS_MASK_NONE);"});
    failureBlock(w, "if (topic == NULL)", "printf(\"create topic failed.\\n\");");
    exampleLines(w, {"    /*创建订阅者*/",
              "    subscriber = DDS_DomainParticipant_create_subscriber(",
              "    participant,",
              "    &DDS_SUBSCRIBER_QOS_DEFAULT,",
              "    NULL,",
              "    DDS_STATUS_MASK_NONE);"});
    failureBlock(w, "if (subscriber == NULL)", "printf(\"create subscriber failed.\\n\");");
    listenerSetUp(w);
    // The depth is set after the defaults are fetched, or it would be lost. With keep-last history
    // the reader then holds at most 5 samples per instance. The topic is cast because the reader
    // is created on a topic description, the more general type.
    exampleLines(w, {"    DDS_DefaultDataReaderQosInitial(&datareader_qos);",
              "    DDS_Subscriber_get_default_datareader_qos(subscriber, &datareader_qos);",
              "    /* TODO 在这里修改数据读者QoS */",
              "    datareader_qos.history.depth = 5;",
              "    reader = DDS_Subscriber_create_datareader(",
              "    subscriber,",
              "    (DDS_TopicDescription*)topic,",
              "    &datareader_qos,",
              "    &readerListener,",
              "    DDS_STATUS_MASK_ALL);"});
    typedReaderAndWait(w);
    cleanUp(w);
}

// Takes its settings from named QoS profiles. The reader is created directly from the topic name
// and the type support, so no topic, subscriber or type name variable is needed and
// kTopicAndSubscriber is left out.
void CSubscriptionMainGenerator::writeProfileMain()
{
    CodeWriter& w = m_writer;
    declarations(w, kParticipantQos | kReturnCode);
    // "default_lib" and "default_profile" appear again in the participant and reader calls below,
    // so a change of either name has to be made in all three places.
    exampleLines(w, {"    factory = DDS_DomainParticipantFactory_get_instance_w_profile(",
              "        NULL, \"default_lib\",\"default_profile\",\"ExampleApp\");"});
    failureBlock(w, "if (factory == NULL)");
    exampleLines(w, {"    /* 域参与者 */",
              "    DDS_DefaultDomainParticipantQosInitial(&dp_qos);",
              "    DDS_DomainParticipantFactory_get_default_participant_qos(factory, &dp_qos);",
              "    /* TODO 在这里修改DomainParticipantQos */",
              "    participant = DDS_DomainParticipantFactory_create_participant_with_qos_profile(",
              "        factory,",
              "        domainId,",
              "        \"default_lib\",",
              "        \"default_profile\",",
              "        \"udp_dp\",",
              "        NULL,",
              "        DDS_STATUS_MASK_NONE);"});
    failureBlock(w, "if (participant == NULL)", "printf(\"create participant failed.\\n\");");
    listenerSetUp(w);
    // Called on the participant instead of a subscriber. It passes &readerListener, so the
    // listener set-up above must stay in front of it.
    exampleLines(w, {"    reader = DDS_DomainParticipant_create_datareader_with_topic_and_qos_profile(",
              "    participant,",
              "    \"example\",",
              "    &$exampleName$TypeSupport_instance, ",
              "    \"default_lib\",",
              "    \"default_profile\",",
              "    \"DataReaderReliability\",",
              "    &readerListener,",
              "    DDS_STATUS_MASK_ALL);"});
    typedReaderAndWait(w);
    cleanUp(w);
}

// Uses the short interface, where one call each makes the factory, the participant and the reader.
// No return code is kept, so ret is not declared.
void CSubscriptionMainGenerator::writeSimpleMain()
{
    CodeWriter& w = m_writer;
    // This include lands after the callback and before main, because the prologue has already been
    // written. Only this variant uses the header, which is why it is not in the shared list.
    exampleLines(w, {"#include \"QNDDSCSimpleInterface.h\"", ""});
    declarations(w, 0);
    exampleLines(w, {"    factory = DDS_Init(", "        NULL, \"ExampleApp\");"});
    failureBlock(w, "if (factory == NULL)");
    exampleLines(w, {"    /* 域参与者 */", "    participant = DDS_CreateDP(", "        domainId,", "        \"udp_dp\");"});
    failureBlock(w, "if (participant == NULL)", "printf(\"create participant failed.\\n\");");
    listenerSetUp(w);
    exampleLines(w, {"    reader = DDS_SubTopic(",
              "    participant,",
              "    \"example\",",
              "    &$exampleName$TypeSupport_instance, ",
              "    \"DataReaderReliability\",",
              "    &readerListener);"});
    typedReaderAndWait(w);
    // cleanUp() cannot be used here because it assigns to ret, so this variant writes its own
    // ending and closing brace.
    exampleLines(w, {"    DDS_Finalize();", "    return 0;"});
    w << "}";
}

// The result is true in every case; a failed conversion is signalled through runFailed() and the
// callback's false.
bool CSubscriptionMainGenerator::generate()
{
    const std::string kind = GeneratorConfig::instance().exampleKind();
    writeCExample(
        m_writer, m_context, templatePath(kind),
        [&] {
            // The prologue is common to all kinds and has to be in the buffer before any main is
            // added.
            writePrologue();
            if (kind == "NORMAL")
                writeStandardMain();
            else if (kind == "XML-EX")
                writeProfileMain();
            else if (kind == "XML-SIM")
                writeSimpleMain();
            std::string encoded;
            // The conversion must follow the last write, because text added later would be UTF-8
            // inside a GB2312 file. The result goes to a separate string, and the buffer is
            // replaced only when the conversion has succeeded.
            if (!gb2312FromUtf8(m_writer.text(), encoded)) {
                Logger::error() << "无法将示例程序的注释转换为GB2312编码\n";
                runFailed() = true;
                return false;
            }
            m_writer.setText(encoded);
            return true;
        },
        "_subscription.c", 2);
    return true;
}
