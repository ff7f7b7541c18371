#include "ConfigReader.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "OMKLog.h"
#include "QNBase/QNByteArray.h"
#include "QNBase/QNConfigFile.h"
#include "QNBase/QNFileSystem.h"
#include "QNBase/QNUtility.h"
#include "QNBase/QNXmlDepth.h"

const char* firstTooDeep(const char* p, int maxDepth)
{
    return base::qnXmlFirstTooDeep(p, maxDepth);
}

namespace {

const char* const kDefaultConfigFile = "ModelConfig.xml";
// A model configuration is kilobytes; a larger file, or no regular file (a
// device read without end, a pipe that never ends), is not read.
const int64_t kMaxConfigFileBytes = 16LL << 20;

// Whether strtoll in base 0 reads the whole text as a number: blanks around
// it allowed, nothing else.
bool plainInteger(const std::string& text)
{
    const char* begin = text.c_str();
    char* end = nullptr;
    static_cast<void>(std::strtoll(begin, &end, 0));
    if (end == begin)
        return false;
    while (*end == ' ' || *end == '\t' || *end == '\r' || *end == '\n')
        ++end;
    return *end == '\0' && static_cast<size_t>(end - begin) == text.size();
}

// One configuration file, read whole, zero-terminated and parsed in place
// with the parser's default flags; the buffer outlives the nodes.
class ConfigDocument {
public:
    // readName is the path the reading records show; parse records show path.
    rapidxml::xml_node<>* load(const std::string& path, const std::string& readName,
                               omklog::Severity readSeverity)
    {
        base::CByteArray data;
        std::string why;
        const base::FileRefusal refusal = base::CFileSystem::readRegular(path, kMaxConfigFileBytes, &data, &why);
        if (refusal == base::FileRefusal::NotRegular || refusal == base::FileRefusal::TooLarge) {
            // Said as config.ini's refusals are: the file is there, but not one to read.
            OMK_LOG(omklog::WARN) << "读取模型配置文件" << readName << "失败：" << why;
            return nullptr;
        }
        if (refusal != base::FileRefusal::None || data.isEmpty()) {
            OMK_LOG(omklog::WARN) << "读取模型配置文件" << readName << "失败";
            return nullptr;
        }
        OMK_LOG_CAT(readSeverity, "Framework") << "读取模型配置文件" << readName;

        m_text.assign(data.constData(), data.constData() + data.size());
        m_text.push_back('\0');
        if (const char* where = firstTooDeep(m_text.data(), kMaxConfigDepth)) {
            parseFailed(path, where, "element nesting deeper than 1000 levels");
            return nullptr;
        }
        // The document holds a 64 KiB node pool: off the caller's stack.
        m_doc.reset(new rapidxml::xml_document<>());
        try {
            m_doc->parse<rapidxml::parse_default>(m_text.data());
        } catch (const rapidxml::parse_error& e) {
            parseFailed(path, e.where<char>(), e.what());
            return nullptr;
        }
        rapidxml::xml_node<>* root = m_doc->first_node();
        if (root == nullptr)
            OMK_LOG(omklog::FATAL) << "解析模型配置文件" << path << "错误，未找到XML根节点";
        return root;
    }

private:
    static void parseFailed(const std::string& path, const char* where, const char* reason)
    {
        OMK_LOG(omklog::WARN) << "解析模型配置文件" << path << "错误，位置：" << where << "，原因："
                              << reason;
    }

    std::vector<char> m_text;
    std::unique_ptr<rapidxml::xml_document<>> m_doc;
};

rapidxml::xml_node<>* instanceOf(rapidxml::xml_node<>* root, const std::string& path)
{
    rapidxml::xml_node<>* instance = root->first_node("instance");
    if (instance == nullptr)
        OMK_LOG(omklog::FATAL) << "模型配置文件" << path << "无instance节点";
    return instance;
}

// An element's text as the parser leaves it (no trimming).
std::string textOf(rapidxml::xml_node<>* node)
{
    return std::string(node->value(), node->value_size());
}

// An empty path (no file found) has no absolute form to show.
std::string absoluteName(const std::string& path)
{
    return path.empty() ? path : base::CFileSystem::absolute(path);
}

// Anything by that name: one that is no regular file (a folder, a pipe, a
// device) is found and then refused with its reason, not called missing.
bool present(const std::string& path)
{
    return !path.empty() && base::CFileSystem::exists(path);
}

// The decimal conversion of the port: a leading number within 32 bits, or false.
bool portNumber(const std::string& text, long* value)
{
    const char* begin = text.c_str();
    char* end = nullptr;
    errno = 0;
    const long parsed = std::strtol(begin, &end, 10);
    if (end == begin || errno == ERANGE || parsed < INT_MIN || parsed > INT_MAX)
        return false;
    *value = parsed;
    return true;
}

}  // namespace

std::string attribute(rapidxml::xml_node<>* node, const char* name, const std::string& defaultValue)
{
    if (node == nullptr)
        return defaultValue;
    rapidxml::xml_attribute<>* attr = node->first_attribute(name);
    if (attr == nullptr || attr->value_size() == 0)
        return defaultValue;
    return std::string(attr->value(), attr->value_size());
}

std::string readModelInstanceName(const char* configFile, const std::string& defaultName,
                                  std::string* resolvedPath)
{
    std::string path;
    // What was looked for and where, for the message when nothing is found.
    std::vector<std::string> tried;
    if (configFile != nullptr && *configFile != '\0') {
        const std::string given(configFile);
        if (present(given)) {
            path = given;
        } else if (given.find_first_of("/\\") == std::string::npos) {
            tried = base::qnConfigFileCandidates(given, "", true);
            const std::string found = base::qnGetConfigFile(given, "", true);
            if (present(found))
                path = found;
        } else {
            tried.push_back(given);
        }
    }
    if (path.empty()) {
        const std::vector<std::string> defaults = base::qnConfigFileCandidates(kDefaultConfigFile, "", true);
        tried.insert(tried.end(), defaults.begin(), defaults.end());
        path = base::qnGetConfigFile(kDefaultConfigFile, "", true);
    }
    if (!present(path)) {
        OMK_LOG(omklog::WARN) << "模型配置文件" << (configFile != nullptr && *configFile != '\0' ? configFile : kDefaultConfigFile)
                              << "不存在，查找位置：" << base::qnJoinConfigCandidates(tried);
        return defaultName;
    }

    ConfigDocument doc;
    rapidxml::xml_node<>* root = doc.load(path, absoluteName(path), omklog::INFO);
    if (root == nullptr)
        return defaultName;
    rapidxml::xml_node<>* instance = instanceOf(root, path);
    if (instance == nullptr)
        return defaultName;
    if (resolvedPath != nullptr)
        *resolvedPath = path;
    return attribute(instance, "name", defaultName);
}

void readTaskInfo(const std::string& path, TaskInfo* info)
{
    if (info == nullptr)
        return;
    ConfigDocument doc;
    rapidxml::xml_node<>* root = doc.load(path, absoluteName(path), omklog::INFO);
    if (root == nullptr)
        return;
    rapidxml::xml_node<>* task = root->first_node("task");
    if (task == nullptr) {
        OMK_LOG(omklog::FATAL) << "模型配置文件" << path << "无task节点";
        return;
    }
    info->uuid = attribute(task, "uuid", "");
    info->name = attribute(task, "name", "");
    info->timeStep = base::qnString2LongLong(attribute(task, "time_step", "1000"), 0);
    const std::string waitText = attribute(task, "join_wait_time", "-1");
    info->waitMs = base::qnString2LongLong(waitText, 0);
    // "1e23" or "abc" reads as a wait of 1 or 0 ms: say so rather than not wait in silence.
    if (!plainInteger(waitText))
        OMK_LOG(omklog::WARN) << "加入任务的等待时间" << waitText << "毫秒超出范围，按"
                              << std::max<int64_t>(info->waitMs, 0) << "毫秒等待";
    // Beyond 2^31 ms (24.8 days) a wait is no wait a model can mean.
    const int64_t longestWaitMs = INT32_MAX;
    if (info->waitMs > longestWaitMs) {
        OMK_LOG(omklog::WARN) << "加入任务的等待时间" << info->waitMs << "毫秒超出范围，按" << longestWaitMs << "毫秒等待";
        info->waitMs = longestWaitMs;
    }
    info->passive = base::qnString2LongLong(attribute(task, "passive", "1"), 0) != 0;
}

bool readIO(aub::ModelIO& io, rapidxml::xml_node<>* node)
{
    io.interfaceName = attribute(node, "name", "");
    io.topicName = attribute(node, "topic", "");
    if (io.interfaceName.empty() || io.topicName.empty())
        return false;

    if (rapidxml::xml_node<>* reliable = node->first_node("reliable"))
        io.transmissionType = base::to_upper(textOf(reliable)) == "TRUE" ? aub::ModelIO::Reliable
                                                                          : aub::ModelIO::BestEffort;
    if (rapidxml::xml_node<>* interval = node->first_node("minimum_trans_interval")) {
        io.transmissionInterval.type = base::to_upper(attribute(node, "status", "")) == "LATEST"
                                           ? aub::ModelIO::TransmissionInterval::Latest
                                           : aub::ModelIO::TransmissionInterval::All;
        io.transmissionInterval.interval = std::atoi(textOf(interval).c_str());
    }
    if (rapidxml::xml_node<>* warning = node->first_node("timeout_unsent_warning"))
        io.transmissionTimeoutWarning = std::atoi(textOf(warning).c_str());
    if (rapidxml::xml_node<>* multicast = node->first_node("multicast")) {
        io.multicast.address = attribute(multicast, "address", "");
        const std::string portText = attribute(multicast, "port", "");
        long port = 0;
        if (portNumber(portText, &port)) {
            io.multicast.port = static_cast<unsigned short>(port & 0xFFFF);
        } else {
            // Kept with port 0: one bad attribute must not end the model.
            io.multicast.port = 0;
            OMK_LOG(omklog::WARN) << "接口" << io.interfaceName << "的组播端口\"" << portText
                                  << "\"无效，使用端口0";
        }
    }
    return true;
}

bool readDesignConfig(const std::string& path, aub::ModelInitDesign* design)
{
    if (design == nullptr)
        return false;
    ConfigDocument doc;
    // Read at every join, as the other two readers: nothing to warn of.
    rapidxml::xml_node<>* root = doc.load(path, path, omklog::INFO);
    if (root == nullptr)
        return false;
    rapidxml::xml_node<>* instance = instanceOf(root, path);
    if (instance == nullptr)
        return false;
    if (base::qnString2Int(attribute(instance, "local", "0"), 0) == 0)
        return false;

    const int domainId = base::qnString2Int(attribute(instance->first_node("domain"), "id", "0"), 0);
    design->domainId = (domainId == 0 || static_cast<unsigned int>(domainId) > 232) ? 100u
                                                                                  : static_cast<unsigned int>(domainId);

    if (rapidxml::xml_node<>* timers = instance->first_node("timers")) {
        for (rapidxml::xml_node<>* t = timers->first_node("timer"); t != nullptr; t = t->next_sibling("timer")) {
            aub::ThreadConfig thread;
            thread.name = attribute(t, "name", "");
            thread.syncType = aub::ThreadConfig::SyncNo;
            thread.interval = base::qnString2Int(attribute(t, "interval", "0"), 0);
            if (!thread.name.empty() && thread.interval >= 1)
                design->threads.push_back(thread);
        }
    }
    auto readList = [](rapidxml::xml_node<>* list, const char* item, std::vector<aub::ModelIO>& out) {
        if (list == nullptr)
            return;
        for (rapidxml::xml_node<>* n = list->first_node(item); n != nullptr; n = n->next_sibling(item)) {
            // A zeroed record: interval type All (0), every number 0.
            aub::ModelIO io;
            io.transmissionInterval.type = aub::ModelIO::TransmissionInterval::All;
            if (readIO(io, n))
                out.push_back(io);
        }
    };
    readList(instance->first_node("inputs"), "input", design->inputs);
    readList(instance->first_node("outputs"), "output", design->outputs);
    return true;
}

bool readPropertyConfig(const std::string&, aub::ModelInitParam*)
{
    return false;
}
