#pragma once
// Publishes the status of a joined model as an XML document on the status
// topic of DDS domain 0 every five seconds. The model pushes an event
// whenever what the document shows changes; the broadcaster's own thread
// applies the events, rebuilds the text and writes it.
#include <atomic>
#include <cstdint>
#include <list>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <rapidxml/rapidxml.hpp>

#include "AubCommonLib/AubTaskControl.h"
#include "Object.h"
#include "QNBase/QNBlockingQueue.h"
#include "QNBase/QNThread.h"

namespace DDS {
class DomainParticipant;
class Topic;
class DataWriter;
}  // namespace DDS

class CModel;

class StatusBroadcastor : public base::CThread {
public:
    class Event {
    public:
        enum Type : int32_t {
            Invalid = 0,
            InitDesignChanged = 1,
            InitParamChanged = 2,
            CommandChanged = 3,
            CustomEventChanged = 4
        };
        explicit Event(Type t) : type(t) {}
        virtual ~Event();
        Type type;
    };

    template <typename T, Event::Type kType>
    class EventT : public Event {
    public:
        explicit EventT(const T& v) : Event(kType), value(v) {}
        T value;
    };
    typedef EventT<aub::ModelInitDesignResult, Event::InitDesignChanged> InitDesignEvent;
    typedef EventT<aub::ModelInitParam, Event::InitParamChanged> InitParamEvent;
    typedef EventT<aub::TaskCommand, Event::CommandChanged> CommandEvent;
    typedef EventT<aub::EventContext, Event::CustomEventChanged> CustomEvent;

    static const char* const TopicName;
    static constexpr int64_t PublishPeriodMs = 5000;
    static constexpr uint32_t EventWaitMs = 1000;
    // Longer status texts go out compressed.
    static constexpr size_t MaxPlainTextSize = 64512;

    // Snapshots the model's entity, task and local mode and starts the
    // thread; throws std::runtime_error when the DDS writer cannot be made.
    explicit StatusBroadcastor(CModel* model);
    StatusBroadcastor(const aub::ModelEntity& entity, const TaskInfo& task, bool local);
    ~StatusBroadcastor() override;

    // Takes ownership; null is ignored.
    void push(Event* event);

    // The framed document: four zero bytes and the text, or the compressed
    // block's 4-byte big-endian length and the block. It reads the state the
    // thread records: elsewhere only while no event is being applied.
    std::string getStatusMessage() const;

    static rapidxml::xml_node<>* addXmlElement(rapidxml::xml_document<>& doc, rapidxml::xml_node<>* parent,
                                               const char* name, const std::string& value);
    static rapidxml::xml_node<>* addXmlElement(rapidxml::xml_document<>& doc, rapidxml::xml_node<>* parent,
                                               const char* name, const char* value = nullptr);
    static void addXmlAttribute(rapidxml::xml_document<>& doc, rapidxml::xml_node<>* element, const char* name,
                                const std::string& value);
    static void addXmlAttribute(rapidxml::xml_document<>& doc, rapidxml::xml_node<>* element, const char* name,
                                const char* value);
    static void addXmlAttribute(rapidxml::xml_document<>& doc, rapidxml::xml_node<>* element, const char* name,
                                long long value);
    static void addXmlAttribute(rapidxml::xml_document<>& doc, rapidxml::xml_node<>* element, const char* name,
                                bool value);

    static const char* getCommandName(aub::TaskCommand command);
    static std::string typeUuidReplace(const std::string& uuid);
    // Fills element with the children of the registered design's root; the
    // copied nodes point into cache, which must outlive the printing.
    static void createDesignXmlElement(rapidxml::xml_document<>& doc, rapidxml::xml_node<>* element,
                                       const std::string& design, std::vector<char>& cache);

protected:
    void run() override;

private:
    DDS::DataWriter* createWriter();
    void deleteEntities();
    void apply(Event* event);
    void launch(const aub::ModelEntity& entity, const TaskInfo& task, bool local);

    // Written by the destructor while the thread reads it.
    std::atomic<bool> runflag;
    base::CBlockingQueue<Event*> eventQue;
    DDS::DomainParticipant* participant = nullptr;
    DDS::Topic* topic = nullptr;
    DDS::DataWriter* writer = nullptr;
    aub::ModelEntity modelEntity;
    TaskInfo taskInfo;
    bool localMode = false;
    std::unique_ptr<aub::ModelInitDesignResult> initDesign;
    std::unique_ptr<aub::ModelInitParam> initParam;
    aub::TaskCommand lastCommand = aub::TASK_COMMAND_STOP;
    // Ordered by name, so the document lists them the same way every time.
    std::map<std::string, aub::EventContext> customEvents;
};
