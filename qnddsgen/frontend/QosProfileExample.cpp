#include "QosProfileExample.h"

#include "CodeWriter.h"
#include "CodeGenerator.h"
#include "GeneratorConfig.h"
#include "Logger.h"

namespace {

const char* const kTemplatePath = "template/QNDDS_QOS_PROFILES.xml";

const char* const kBuiltIn =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
    "<qndds_qos xmlns=\"http://www.omg.org/dds/\">\n"
    "  <qos_library name=\"default_lib\">\n"
    "    <qos_profile name=\"default_profile\">\n"
    "      <participantfactory_qos name=\"ExampleApp\">\n"
    "      </participantfactory_qos>\n"
    "      <participant_qos name=\"rio_dp\">\n"
    "        <discovery_config>\n"
    "          <participant_liveliness_assert_period>\n"
    "            <sec>3</sec>\n"
    "            <nanosec>0</nanosec>\n"
    "          </participant_liveliness_assert_period>\n"
    "          <participant_liveliness_lease_duration>\n"
    "            <sec>10</sec>\n"
    "            <nanosec>0</nanosec>\n"
    "          </participant_liveliness_lease_duration>\n"
    "        </discovery_config>\n"
    "        <usertraffic_receive_addresses>\n"
    "          <addresses>\n"
    "            <element>tcpv4://default//0</element>\n"
    "          </addresses>\n"
    "        </usertraffic_receive_addresses>\n"
    "      </participant_qos>\n"
    "      <participant_qos name=\"udp_dp\">\n"
    "        <usertraffic_receive_addresses>\n"
    "          <addresses>\n"
    "            <element>udpv4://default//0</element>\n"
    "          </addresses>\n"
    "        </usertraffic_receive_addresses>\n"
    "      </participant_qos>\n"
    "      <datawriter_qos name=\"DataWriterReliability\">\n"
    "        <reliability>\n"
    "          <kind>RELIABLE_RELIABILITY_QOS</kind>\n"
    "        </reliability>\n"
    "        <history>\n"
    "          <kind>KEEP_ALL_HISTORY_QOS</kind>\n"
    "        </history>\n"
    "      </datawriter_qos>\n"
    "      <datareader_qos name=\"DataReaderReliability\">\n"
    "        <reliability>\n"
    "          <kind>RELIABLE_RELIABILITY_QOS</kind>\n"
    "          <max_blocking_time>\n"
    "            <sec>1</sec>\n"
    "            <nanosec>100</nanosec>\n"
    "          </max_blocking_time>\n"
    "        </reliability>\n"
    "      </datareader_qos>\n"
    "    </qos_profile>\n"
    "  </qos_library>\n"
    "</qndds_qos>\n";

}  // namespace

bool writeQosProfileFile()
{
    CodeWriter w;
    if (w.loadFile(kTemplatePath)) {
        // Text from the working folder goes into the output: say so.
        Logger::warning() << "使用工作目录中的QoS配置模板 \"" << kTemplatePath << "\"\n";
    } else {
        w.setText(kBuiltIn);
        w.writeTemplate(kTemplatePath);  // no template folder: this run only
    }
    return CodeGenerator::writeOutputFile(w, GeneratorConfig::instance().outputDir() + "/QNDDS_QOS_PROFILES.xml", -1);
}
