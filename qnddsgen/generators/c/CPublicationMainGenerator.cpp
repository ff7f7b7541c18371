/*
 * Writes the C publisher example as literal lines of C code, in one of three forms picked by the
 * configured example kind. generate() reads the kind once, then hands writeCExample a template
 * path and a callback that writes the includes and one main() body. The three bodies share the
 * fragments below for the factory, participant and writer checks, so a change to a fragment shows
 * up in each form that uses it. The fragments use variable names such as factory, participant,
 * writer, exampleWriter, data, handle and ret, which each body must declare before the fragment is
 * written.
 */
#include "CPublicationMainGenerator.h"

#include "CExampleFile.h"
#include "GeneratorConfig.h"

namespace {

// Maps the example kind to a template path. A kind that matches neither literal gets the Standard
// path, and generate() falls back to the standard body in the same way, so the two chains of tests
// have to change together or the path and the body would disagree.
const char* templatePath(const std::string& kind)
{
    if (kind == "XML-EX")
        return "template/Extension/c/pubExample.c";
    if (kind == "XML-SIM")
        return "template/Simplify/c/pubExample.c";
    return "template/Standard/c/pubExample.c";
}

// Shared by the three bodies, directly after the line that obtains the factory. The getchar() in
// the failure branch keeps a console window open until a key is pressed, so the user can see that
// the program stopped. These lists can be static because the array behind a namespace-scope
// initializer_list lives as long as the list itself.
const std::initializer_list<const char*> kFactoryCheck = {
    "    if (factory == NULL)",
    "    {",
    "        getchar();",
    "        return -1;",
    "    }",
    "",
};

// Goes after the call that creates the participant, whichever call the body uses for it. The
// trailing empty string leaves a blank line before the next block, so callers add none.
const std::initializer_list<const char*> kParticipantCheck = {
    "    if (participant == NULL)",
    "    {",
    "        printf(\"create participant failed.\\n\");",
    "        getchar();",
    "        return -1;",
    "    }",
    "",
};

// Turns the generic writer into the typed one and tests the result. Testing after the cast is
// enough, since a null pointer stays null through a pointer cast. Unlike the two checks above,
// this list ends without a blank line, so each body adds its own.
const std::initializer_list<const char*> kWriterCheck = {
    "    exampleWriter = ($exampleName$DataWriter*)(writer);",
    "    if(exampleWriter == NULL)",
    "    {",
    "        printf(\"create datawriter failed.\\n\");",
    "        getchar();",
    "        return -1;",
    "    }",
};

// Prepares one sample, registers its instance and then writes it about once a second. The instance
// handle from registration is passed to every write. The order of the first three lines matters
// twice: the sample has to be initialized before its key is read for registration, and
// writeSimplifyTemplate() skips exactly these three by count.
const std::initializer_list<const char*> kSampleAndLoop = {
    "    /* 创建数据样本 */",
    "    $exampleName$Initialize(&data); ",
    "    handle = $exampleName$DataWriter_register_instance(exampleWriter, &data);",
    "",
    "    while (true)",
    "    {",
    "        // 在此处修改数据样本的内容",
    "        ret = $exampleName$DataWriter_write(exampleWriter, &data, &handle);",
    "        if(DDS_RETCODE_OK != ret)",
    "        {",
    "            printf(\"write data failed.\");",
    "            /* a failed write waits like a successful one */",
    "            QNSleep(1000);",
    "            continue;",
    "        }",
    "        printf(\"send a data\\n\");",
    "        QNSleep(1000);",
    "    }",
    "",
};

// Tears down in the order DDS asks for: contained entities first, because a participant that still
// holds topics, publishers or writers can't be deleted, then the participant, and the factory
// instance last. Each step is checked and ends the program with -1 on failure. The standard and
// extension bodies end with this list, and the final return is part of it.
const std::initializer_list<const char*> kCleanUp = {
    "    //回收DDS资源",
    "    ret = DDS_DomainParticipant_delete_contained_entities(participant);",
    "    if(DDS_RETCODE_OK != ret)",
    "    {",
    "        printf(\"dp delete contained entities failed.\");",
    "        getchar();",
    "        return -1;",
    "    }",
    "    ret = DDS_DomainParticipantFactory_delete_participant(factory, participant);",
    "    if(DDS_RETCODE_OK != ret)",
    "    {",
    "        printf(\"DDS_DomainParticipantFactory delete participant failed.\");",
    "        getchar();",
    "        return -1;",
    "    }",
    "    ret = DDS_DomainParticipantFactory_finalize_instance();",
    "    if(DDS_RETCODE_OK != ret)",
    "    {",
    "        printf(\"DDS_DomainParticipantFactory finalize instance failed.\");",
    "        getchar();",
    "        return -1;",
    "    }",
    "    return 0;",
};

}  // namespace

// The includes common to the three kinds, written before the body. The simplified body adds one
// more include of its own, which works because it still comes ahead of main().
void CPublicationMainGenerator::writePrologue()
{
    exampleLines(m_writer, {"#include \"DomainParticipantFactory.h\"", "#include \"DomainParticipant.h\"",
                     "#include \"DefaultQos.h\"", "#include \"Publisher.h\"", "#include \"DataWriter.h\"",
                     "#include \"$fileName$TypeSupport.h\"", "#include \"$fileName$DataWriter.h\"",
                     "#include \"$fileName$.h\"", "#include \"QNSleep.h\"", "", "#include <stdio.h>",
                     "#include <string.h>", ""});
}

// The long form, with every DDS entity created by its own call: factory, participant, registered
// type, topic, publisher, writer. Each call takes a result of an earlier one, so the blocks can't
// be reordered, and each result is tested before the next block uses it.
void CPublicationMainGenerator::writeStandardTemplate()
{
    CodeWriter& w = m_writer;
    exampleLines(w, {"int main()",
              "{",
              "    DDS_ReturnCode_t ret;",
              "    DDS_DomainParticipantFactory* factory;",
              "    DDS_DomainParticipant* participant;",
              "    DDS_DomainParticipantQos dp_qos;",
              "    const char *type_name;",
              "    DDS_Topic *topic;",
              "    DDS_Publisher *publisher;",
              "    DDS_DataWriterQos datawriter_qos;",
              "    DDS_DataWriter *writer;",
              "    $exampleName$DataWriter *exampleWriter;",
              "    $exampleName$ data;",
              "",
              "    DDS_InstanceHandle_t handle;",
              "    /* 域 */",
              "    DDS_DomainId_t domainId = 1;",
              "",
              "    /* 获取域参与者工厂实例 */",
              "    factory = DDS_DomainParticipantFactory_get_instance();",
              });
    exampleLines(w, kFactoryCheck);
    // The QoS structure is initialized and then filled with the factory's defaults before the
    // user's place for changes, so an edit there changes single settings and leaves the others at
    // their defaults.
    exampleLines(w, {
              "    /* 域参与者 */",
              "    DDS_DefaultDomainParticipantQosInitial(&dp_qos);",
              "    DDS_DomainParticipantFactory_get_default_participant_qos(factory, &dp_qos);",
              "    // 在此处修改域参与者的QoS",
              "    participant = DDS_DomainParticipantFactory_create_participant(",
              "        factory,",
              "        domainId,",
              "        &dp_qos,",
              "        NULL,",
              "        DDS_STATUS_MASK_NONE);",
              });
    exampleLines(w, kParticipantCheck);
    // The type is registered under type_name and the topic is created with the same variable,
    // which is how the topic finds its type. The writer's QoS is treated like the participant's:
    // initialized, filled with the publisher's defaults, then changed, here to a history depth of
    // 5.
    exampleLines(w, {
              "    /* 注册数据类型 */",
              "    type_name = $exampleName$TypeSupport_get_type_name(); ",
              "    ret = $exampleName$TypeSupport_register_type(",
              "        participant,",
              "        type_name);",
              "    if(DDS_RETCODE_OK != ret)",
              "    {",
              "        printf(\"register type failed.\\n\");",
              "        getchar();",
              "        return -1;",
              "    }",
              "",
              "    /* 创建主题 */",
              "    topic = DDS_DomainParticipant_create_topic(",
              "        participant,",
              "        \"example\",",
              "        type_name,",
              "        &DDS_TOPIC_QOS_DEFAULT,",
              "        NULL,",
              "        DDS_STATUS_MASK_NONE);",
              "    if (topic == NULL)",
              "    {",
              "        printf(\"create topic failed.\\n\");",
              "        getchar();",
              "        return -1;",
              "    }",
              "",
              "    /* 创建发布者 */",
              "    publisher = DDS_DomainParticipant_create_publisher(",
              "        participant,",
              "        &DDS_PUBLISHER_QOS_DEFAULT,",
              "        NULL,",
              "        DDS_STATUS_MASK_NONE);",
              "    if (publisher == NULL)",
              "    {",
              "        printf(\"create publisher failed.\\n\");",
              "        getchar();",
              "        return -1;",
              "    }",
              "",
              "    /* 创建数据写者 */",
              "    DDS_DefaultDataWriterQosInitial(&datawriter_qos);",
              "    DDS_Publisher_get_default_datawriter_qos(publisher, &datawriter_qos);",
              "    // 在此处修改数据写者的QoS",
              "    datawriter_qos.history.depth = 5;",
              "    writer = DDS_Publisher_create_datawriter(",
              "        publisher,",
              "        topic,",
              "        &datawriter_qos,",
              "        NULL,",
              "        DDS_STATUS_MASK_NONE);",
              });
    exampleLines(w, kWriterCheck);
    // Supplies the blank line that kWriterCheck leaves out.
    exampleLines(w, {
              ""});
    exampleLines(w, kSampleAndLoop);
    exampleLines(w, kCleanUp);
    w << "}";
}

// The form that takes its settings from QoS profiles. The factory, participant and writer are each
// created by a call that names a library and profile, so this body offers no place to edit QoS in
// code.
void CPublicationMainGenerator::writeExtensionTemplate()
{
    CodeWriter& w = m_writer;
    exampleLines(w, {"int main()",
              "{",
              "    DDS_ReturnCode_t ret;",
              "    DDS_DomainParticipantFactory* factory;",
              "    DDS_DomainParticipant* participant;",
              "    DDS_DomainParticipantQos dp_qos;",
              "    DDS_DataWriter *writer;",
              "    $exampleName$DataWriter *exampleWriter; ",
              "    $exampleName$ data; ",
              "",
              "    DDS_InstanceHandle_t handle;",
              "    /* 域 */",
              "    DDS_DomainId_t domainId = 1;",
              "",
              "    /* 获取域参与者工厂实例 */",
              "    factory = DDS_DomainParticipantFactory_get_instance_w_profile(",
              "        NULL,\"default_lib\",\"default_profile\",\"ExampleApp\");",
              });
    exampleLines(w, kFactoryCheck);
    exampleLines(w, {
              "    /* 域参与者 */",
              "    DDS_DefaultDomainParticipantQosInitial(&dp_qos);",
              "    DDS_DomainParticipantFactory_get_default_participant_qos(factory, &dp_qos);",
              "    participant = DDS_DomainParticipantFactory_create_participant_with_qos_profile(",
              "        factory,",
              "        domainId,",
              "        \"default_lib\",",
              "        \"default_profile\",",
              "        \"udp_dp\",",
              "        NULL,",
              "        DDS_STATUS_MASK_NONE);",
              });
    exampleLines(w, kParticipantCheck);
    // One call takes the topic name, the type support instance and the profile names together. The
    // body therefore has no separate blocks for registering the type or creating a topic and
    // publisher, and declares no variables for them.
    exampleLines(w, {
              "    /* 创建数据写者 */",
              "    writer = DDS_DomainParticipant_create_datawriter_with_topic_and_qos_profile(",
              "        participant,",
              "        \"example\",",
              "        &$exampleName$TypeSupport_instance,",
              "        \"default_lib\",",
              "        \"default_profile\",",
              "        \"DataWriterReliability\",",
              "        NULL,",
              "        DDS_STATUS_MASK_NONE);",
              });
    exampleLines(w, kWriterCheck);
    exampleLines(w, {
              ""});
    exampleLines(w, kSampleAndLoop);
    exampleLines(w, kCleanUp);
    w << "}";
}

// The shortest form, built on the simple interface whose header is included here and not in the
// prologue, since the other two forms don't use it. DDS_CreateDP and DDS_PubTopic take no factory,
// but the factory is still kept in a variable because kFactoryCheck tests it.
void CPublicationMainGenerator::writeSimplifyTemplate()
{
    CodeWriter& w = m_writer;
    exampleLines(w, {"#include \"QNDDSCSimpleInterface.h\"",
              "",
              "int main()",
              "{",
              "    DDS_ReturnCode_t ret;",
              "    DDS_DomainParticipantFactory* factory;",
              "    DDS_DomainParticipant* participant;",
              "    DDS_DataWriter *writer;",
              "    $exampleName$DataWriter *exampleWriter; ",
              "    $exampleName$ data;",
              "",
              "    DDS_InstanceHandle_t handle;",
              "    /* 域 */",
              "    DDS_DomainId_t domainId = 1;",
              "",
              "    /* 获取域参与者工厂实例 */",
              "    factory = DDS_Init(",
              "        NULL,\"ExampleApp\");",
              });
    exampleLines(w, kFactoryCheck);
    exampleLines(w, {
              "    /* 域参与者 */",
              "    participant = DDS_CreateDP(",
              "        domainId,",
              "        \"udp_dp\");",
              });
    exampleLines(w, kParticipantCheck);
    exampleLines(w, {
              "    /* 创建数据写者 */",
              "    writer = DDS_PubTopic(",
              "        participant,",
              "        \"example\",",
              "        &$exampleName$TypeSupport_instance,",
              "        \"DataWriterReliability\",",
              "        NULL);",
              });
    exampleLines(w, kWriterCheck);
    // Written out here in place of the opening lines of kSampleAndLoop. The first empty string
    // closes the writer check with a blank line.
    exampleLines(w, {
              "",
              "    /* 创建数据样本 */",
              "    $exampleName$Initialize(&data);",
              "    handle = $exampleName$DataWriter_register_instance(exampleWriter, &data);",
              ""});
    // The loop of the other kinds without its first two lines.
    bool skipping = true;
    // Counts the lines dropped from the front of kSampleAndLoop: the sample comment, the
    // initialize call and the register call, which the list above has already written. Without
    // this the generated program would register the instance twice. If lines are added at the
    // front of kSampleAndLoop, the 3 below has to follow.
    int skipped = 0;
    for (const char* l : kSampleAndLoop) {
        if (skipping && skipped < 3) {
            ++skipped;
            continue;
        }
        skipping = false;
        w << l << "\n";
    }
    // Takes the place of kCleanUp: what DDS_Init began is ended by the single DDS_Finalize call.
    exampleLines(w, {"    DDS_Finalize();", "    return 0;"});
    w << "}";
}

// Entry point of this generator. The kind is copied into a local, so the path and the body are
// chosen from the same value, and the callback can capture it by reference while writeCExample
// runs.
bool CPublicationMainGenerator::generate()
{
    const std::string kind = GeneratorConfig::instance().exampleKind();
    writeCExample(
        m_writer, m_context, templatePath(kind),
        [&] {
            // The includes have to come first in the output, because each body names types that
            // they declare.
            writePrologue();
            if (kind == "XML-EX")
                writeExtensionTemplate();
            else if (kind == "XML-SIM")
                writeSimplifyTemplate();
            else
                writeStandardTemplate();
            return true;
        },
        "_publication.c", 1);
    return true;
}
