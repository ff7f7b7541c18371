/*
 * Publishes a model's registration, task and runtime state as XML on a DDS topic, from a thread of
 * its own. Both constructors go through launch(), which creates the writer, copies the model's
 * data and only then starts the thread. Other threads hand over changes with push(); run() takes
 * them from the queue, lets apply() record them and rebuilds the text with getStatusMessage().
 * That text is sent once per period, changed or not. The recorded state has no lock here, because
 * apply() and the rebuild both run on the publishing thread. The destructor stops that thread
 * before it deletes the DDS entities the thread writes to.
 */
#include "StatusBroadcastor.h"

#include <cstring>
#include <iterator>
#include <stdexcept>

#include <rapidxml/rapidxml_print.hpp>

#include "ConfigReader.h"
#include "DomainParticipant.h"
#include "DomainParticipantFactory.h"
#include "Model.h"
#include "OMKKernel/OMKKernel.h"
#include "OMKLog.h"
#include "Publisher.h"
#include "QNBase/QNCompress.h"
#include "QNBase/QNElapsedTimer.h"
#include "QNBase/QNEncoding.h"
#include "QNBase/QNGlobal.h"
#include "QNBuiltinTypesTypeSupport.h"
#include "QNDDSCppWrapper.h"
#include "QNDDSDataWriter.h"

namespace {

typedef rapidxml::xml_document<> Document;
typedef rapidxml::xml_node<> Node;

// Most significant byte first, whatever the machine's own order: 300 is appended as 00 00 01 2C.
void putBigEndian32(std::string& out, uint32_t value)
{
    out.push_back(static_cast<char>(value >> 24));
    out.push_back(static_cast<char>(value >> 16));
    out.push_back(static_cast<char>(value >> 8));
    out.push_back(static_cast<char>(value));
}

// The value in UTF-8, copied into the document's own memory.
const char* documentText(Document& doc, const std::string& value, size_t& size)
{
    const std::string text = base::qnEncodingConvert(value, base::NativeCharset, base::UTF8);
    size = text.size();
    // rapidxml nodes keep pointers, not copies, so the local string has to be copied into the
    // pool. An empty value passes size 0, which makes rapidxml measure the text itself; that works
    // because data() ends in a zero byte.
    return doc.allocate_string(text.data(), text.size());
}

// An event's data as text: up to the first zero byte or the end of the data.
std::string eventText(const base::CByteArray& data)
{
    const char* bytes = data.constData();
    const size_t size = static_cast<size_t>(data.size());
    // The bytes 'o', 'n', 0, 'x' give "on". memchr is not called for empty data, whose pointer
    // need not be usable.
    const void* zero = size != 0 ? std::memchr(bytes, '\0', size) : nullptr;
    return std::string(bytes, zero != nullptr ? static_cast<const char*>(zero) - bytes : size);
}

// The list and item names are stored as bare pointers, so they must outlive the document; the
// callers pass string literals.
void addIoList(Document& doc, Node* parent, const char* listName, const char* itemName,
               const std::vector<aub::ModelInitDesignIOInfo>& ios)
{
    Node* list = StatusBroadcastor::addXmlElement(doc, parent, listName);
    for (const aub::ModelInitDesignIOInfo& io : ios) {
        Node* item = StatusBroadcastor::addXmlElement(doc, list, itemName);
        StatusBroadcastor::addXmlAttribute(doc, item, "name", io.interfaceName);
        StatusBroadcastor::addXmlAttribute(doc, item, "topic", io.topicName);
        StatusBroadcastor::addXmlAttribute(doc, item, "full_topic", io.fullTopicName);
    }
}

void addFunctionList(Document& doc, Node* parent, const char* listName,
                     const std::vector<aub::ModelTypeFunction>& functions)
{
    // The list element is added even when there are no functions, so a reader finds it empty
    // rather than absent.
    Node* list = StatusBroadcastor::addXmlElement(doc, parent, listName);
    for (const aub::ModelTypeFunction& f : functions) {
        Node* item = StatusBroadcastor::addXmlElement(doc, list, "item");
        StatusBroadcastor::addXmlAttribute(doc, item, "name", f.name);
        StatusBroadcastor::addXmlAttribute(doc, item, "type_uuid", StatusBroadcastor::typeUuidReplace(f.typeUuid));
    }
}

void addNameList(Document& doc, Node* parent, const char* listName, const std::vector<std::string>& names)
{
    Node* list = StatusBroadcastor::addXmlElement(doc, parent, listName);
    for (const std::string& name : names)
        StatusBroadcastor::addXmlAttribute(doc, StatusBroadcastor::addXmlElement(doc, list, "item"), "name", name);
}

}  // namespace

const char* const StatusBroadcastor::TopicName = "TOPIC_HX53_OMKKERNEL_MODEL_STATUS";

StatusBroadcastor::Event::~Event() = default;

StatusBroadcastor::StatusBroadcastor(CModel* model) : base::CThread("StatusBroadcastor"), runflag(false)
{
    QN_ASSERT(model != nullptr);
    launch(model->entity(), model->taskInfo(), model->localMode());
}

StatusBroadcastor::StatusBroadcastor(const aub::ModelEntity& entity, const TaskInfo& task, bool local)
    : base::CThread("StatusBroadcastor"), runflag(false)
{
    launch(entity, task, local);
}

void StatusBroadcastor::launch(const aub::ModelEntity& entity, const TaskInfo& task, bool local)
{
    // The writer comes first so that a failure throws before any thread runs. The destructor does
    // not run for an object whose constructor threw, which is why createWriter() removes its own
    // entities on each failure after the participant exists.
    if (createWriter() == nullptr) {
        OMK_LOG(omklog::FATAL) << "Failed to create DDS writer for status broadcastor.";
        throw std::runtime_error("Failed to create DDS writer for status broadcastor.");
    }
    modelEntity = entity;
    taskInfo = task;
    localMode = local;
    // Set before the start: run() tests the flag at the top of its loop and would end at once if
    // it were still false. The copied data has to be in place by then as well.
    runflag.store(true);
    base::CThread::start(base::CThread::InheritPriority);
}

StatusBroadcastor::~StatusBroadcastor()
{
    runflag.store(false);
    // The thread may be waiting for events or be blocked in a DDS write, so this can take as long
    // as either. The entities must not go before it returns.
    wait();
    deleteEntities();
    // Events pushed after the thread's last take are still queued, and nobody else would free
    // them.
    for (Event* event : eventQue.drain())
        delete event;
}

// Takes ownership: the event must come from new, and the caller must not touch it afterwards,
// since the thread may already have deleted it. Null is dropped here because apply() reads the
// type unchecked.
void StatusBroadcastor::push(Event* event)
{
    if (event != nullptr)
        eventQue.push(event);
}

void StatusBroadcastor::deleteEntities()
{
    if (participant == nullptr)
        return;
    // DDS refuses to delete a participant that still contains entities, so the topic, publisher
    // and writer go first.
    participant->delete_contained_entities();
    DDS::DomainParticipantFactory* factory = DDS::DomainParticipantFactory::get_instance();
    if (factory != nullptr)
        factory->delete_participant(participant);
    // The pointers are reset because their objects are gone. The null participant also turns a
    // second call into a no-op.
    participant = nullptr;
    topic = nullptr;
    writer = nullptr;
}

DDS::DataWriter* StatusBroadcastor::createWriter()
{
    DDS::DomainParticipantFactory* factory = DDS::DomainParticipantFactory::get_instance();
    if (factory == nullptr) {
        OMK_LOG(omklog::WARN) << "Failed to get DDS DomainParticipantFactory instance.";
        return nullptr;
    }
    // The status always goes out in domain 0, independent of the domainId that a design brings for
    // the model.
    participant = factory->create_participant(0, DDS::DOMAINPARTICIPANT_QOS_DEFAULT, nullptr, DDS::STATUS_MASK_NONE);
    if (participant == nullptr) {
        OMK_LOG(omklog::WARN) << "Failed to create DDS DomainParticipant.";
        return nullptr;
    }
    DDS::BytesTypeSupport* bytes = DDS::BytesTypeSupport::get_instance();
    // A null name registers the type under its default name, the one get_type_name() supplies to
    // create_topic below.
    const DDS_ReturnCode_t rc = bytes->register_type(participant, nullptr);
    if (rc != DDS::RETCODE_OK) {
        OMK_LOG(omklog::WARN) << "Failed to register DDS BytesTypeSupport: " << rc;
        deleteEntities();
        return nullptr;
    }
    topic = participant->create_topic(TopicName, bytes->get_type_name(), DDS::TOPIC_QOS_DEFAULT, nullptr,
                                      DDS::STATUS_MASK_NONE);
    if (topic == nullptr) {
        OMK_LOG(omklog::WARN) << "Failed to create DDS Topic: " << TopicName;
        deleteEntities();
        return nullptr;
    }
    // The publisher is not kept in a member; delete_contained_entities() on the participant
    // removes it.
    DDS::Publisher* publisher = participant->create_publisher(DDS::PUBLISHER_QOS_DEFAULT, nullptr,
                                                              DDS::STATUS_MASK_NONE);
    if (publisher == nullptr) {
        OMK_LOG(omklog::WARN) << "Failed to create DDS Publisher.";
        deleteEntities();
        return nullptr;
    }
    DDS_DataWriterQos qos;
    // The defaults are loaded first so that only the fields set below differ from them.
    publisher->get_default_datawriter_qos(qos);
    qos.reliability.kind = DDS_RELIABLE_RELIABILITY_QOS;
    qos.reliability.max_blocking_time.sec = 3;
    qos.reliability.max_blocking_time.nanosec = 0;
    // Keep-all history does not replace old samples with new ones. When the limit of 3200 is
    // reached, a reliable write waits for room, here for at most 3 seconds, and then returns an
    // error that run() logs.
    qos.history.kind = DDS_KEEP_ALL_HISTORY_QOS;
    qos.resource_limits.max_samples_per_instance = 3200;
    qos.protocol.rtps_reliable_writer.heartbeats_per_max_samples = 16;
    DDS::DataWriter* created = publisher->create_datawriter(topic, qos, nullptr, DDS::STATUS_MASK_NONE);
    if (created == nullptr) {
        OMK_LOG(omklog::WARN) << "Failed to create DDS DataWriter for " << TopicName;
        deleteEntities();
        return nullptr;
    }
    // Checked here so that a writer of the wrong kind fails the construction, not just the thread
    // later on.
    if (dynamic_cast<DDS::BytesDataWriter*>(created) == nullptr) {
        OMK_LOG(omklog::WARN) << "Failed to cast DataWriter to BytesDataWriter for " << TopicName;
        deleteEntities();
        return nullptr;
    }
    // Assigned only after all checks have passed, so a non-null writer is a usable one.
    writer = created;
    return writer;
}

// The type tag alone selects the cast, so it must match the event's real class. The event is only
// read here; run() deletes it.
void StatusBroadcastor::apply(Event* event)
{
    switch (event->type) {
    case Event::InitDesignChanged:
        // The result is copied because the event is deleted right after. Until the first such
        // event the pointer stays null and the message has no system_design element.
        initDesign.reset(new aub::ModelInitDesignResult(static_cast<InitDesignEvent*>(event)->value));
        break;
    case Event::InitParamChanged:
        initParam.reset(new aub::ModelInitParam(static_cast<InitParamEvent*>(event)->value));
        break;
    case Event::CommandChanged:
        lastCommand = static_cast<CommandEvent*>(event)->value;
        break;
    case Event::CustomEventChanged: {
        const aub::EventContext& context = static_cast<CustomEvent*>(event)->value;
        // The first event of a name stays.
        customEvents.emplace(context.name, context);
        break;
    }
    default:
        OMK_LOG(omklog::WARN) << "Unhandled status broadcast event type: " << int32_t(event->type);
        break;
    }
}

void StatusBroadcastor::run()
{
    if (writer == nullptr) {
        OMK_LOG(omklog::FATAL) << "DDS writer is not initialized.";
        return;
    }
    DDS::BytesDataWriter* bytesWriter = dynamic_cast<DDS::BytesDataWriter*>(writer);
    if (bytesWriter == nullptr) {
        OMK_LOG(omklog::FATAL) << "Failed to cast DDS DataWriter to BytesDataWriter.";
        return;
    }
    DDS_Bytes sample;
    // The framed text and its trailing zero byte, loaned to the sample.
    std::vector<unsigned char> payload;
    std::string status;
    base::CElapsedTimer timer;
    std::list<Event*> events;
    while (runflag.load()) {
        bool applied = false;
        // Never past the next publication, so samples leave on time.
        const int64_t untilPublish = PublishPeriodMs - timer.elapsed();
        // The difference is signed and can be negative after a slow write, which a direct cast
        // would turn into a huge wait. When 20 ms overdue it waits 1 ms; with 30 ms left it waits
        // 30 ms, or EventWaitMs if that is shorter.
        const uint32_t waitMs =
            static_cast<uint32_t>(untilPublish < 1 ? 1 : (untilPublish < EventWaitMs ? untilPublish : EventWaitMs));
        if (eventQue.take(events, waitMs)) {
            for (Event* event : events) {
                apply(event);
                delete event;
                applied = true;
            }
            // The pointers are dangling after the deletes and must not be met again in a later
            // round.
            events.clear();
        }
        // A built message has at least its 4 prefix bytes, so an empty status means none has been
        // built yet. That covers the first round without events and a retry after a failed first
        // build. Several events taken together cost only one rebuild.
        if (applied || status.empty()) {
            // No exception leaves the thread; the last text stays in use.
            try {
                status = getStatusMessage();
                payload.assign(status.begin(), status.end());
                payload.push_back(0);
            } catch (const std::exception& e) {
                OMK_LOG(omklog::ERRR) << "Failed to build status message: " << e.what();
            }
        }
        if (timer.elapsed() >= PublishPeriodMs) {
            // Restarted before the write, so the time a blocked write takes counts toward the next
            // period, and a failed write is not repeated at once.
            timer.restart();
            const DDS_ULong size = static_cast<DDS_ULong>(payload.size());
            // Nothing is sent until a first message has been built.
            if (size == 0)
                continue;
            // Starts as an error so that a refused loan is logged like a failed write.
            DDS_ReturnCode_t rc = DDS::RETCODE_ERROR;
            // The sample borrows the payload's memory without copying it. The loan must be
            // returned before the next round, when the vector may reallocate and the sequence has
            // to accept a new loan.
            if (DDS_OctetSeq_loan_contiguous(&sample.value, payload.data(), size, size)) {
                rc = bytesWriter->write(sample, DDS::HANDLE_NIL_NATIVE);
                DDS_OctetSeq_unloan(&sample.value);
            }
            if (rc != DDS::RETCODE_OK)
                OMK_LOG(omklog::WARN) << "Failed to write status message to DDS: " << rc;
        }
    }
}

Node* StatusBroadcastor::addXmlElement(Document& doc, Node* parent, const char* name, const std::string& value)
{
    size_t size = 0;
    const char* text = documentText(doc, value, size);
    // The name is kept as a pointer and measured by rapidxml, hence the 0; the value is given with
    // its size, since the pool copy of a non-empty text has no closing zero.
    Node* element = doc.allocate_node(rapidxml::node_element, name, text, 0, size);
    parent->append_node(element);
    return element;
}

Node* StatusBroadcastor::addXmlElement(Document& doc, Node* parent, const char* name, const char* value)
{
    // Building a std::string from a null pointer is undefined, so null becomes an empty value.
    return addXmlElement(doc, parent, name, std::string(value != nullptr ? value : ""));
}

void StatusBroadcastor::addXmlAttribute(Document& doc, Node* element, const char* name, const std::string& value)
{
    size_t size = 0;
    const char* text = documentText(doc, value, size);
    element->append_attribute(doc.allocate_attribute(name, text, 0, size));
}

// Without this overload a string literal would pick the bool one, since pointer to bool is a
// standard conversion and ranks above the conversion to std::string.
void StatusBroadcastor::addXmlAttribute(Document& doc, Node* element, const char* name, const char* value)
{
    addXmlAttribute(doc, element, name, std::string(value != nullptr ? value : ""));
}

// A plain int argument would be ambiguous between this overload and the bool one, so callers with
// other integer types cast to long long.
void StatusBroadcastor::addXmlAttribute(Document& doc, Node* element, const char* name, long long value)
{
    addXmlAttribute(doc, element, name, std::to_string(value));
}

void StatusBroadcastor::addXmlAttribute(Document& doc, Node* element, const char* name, bool value)
{
    addXmlAttribute(doc, element, name, std::string(value ? "true" : "false"));
}

const char* StatusBroadcastor::getCommandName(aub::TaskCommand command)
{
    switch (command) {
    case aub::TASK_COMMAND_STOP:
        return "stop";
    case aub::TASK_COMMAND_START:
        return "start";
    case aub::TASK_COMMAND_PAUSE:
        return "pause";
    case aub::TASK_COMMAND_RESUME:
        return "resume";
    case aub::TASK_COMMAND_STEP:
        return "step";
    case aub::TASK_COMMAND_RESET:
        return "reset";
    default:
        return "unknown";
    }
}

std::string StatusBroadcastor::typeUuidReplace(const std::string& uuid)
{
    const struct {
        const char* uuid;
        const char* name;
    } builtins[] = {
        {OMK_UUID_BOOL, "bool"},     {OMK_UUID_INT8, "int8"},     {OMK_UUID_UINT8, "uint8"},
        {OMK_UUID_INT16, "int16"},   {OMK_UUID_UINT16, "uint16"}, {OMK_UUID_INT32, "int32"},
        {OMK_UUID_UINT32, "uint32"}, {OMK_UUID_INT64, "int64"},   {OMK_UUID_UINT64, "uint64"},
        {OMK_UUID_REAL32, "real32"}, {OMK_UUID_REAL64, "real64"}, {OMK_UUID_STRING, "string"},
        {OMK_UUID_ENUM, "enum"},
    };
    // The comparison is exact, including letter case. A uuid that is not in the table belongs to
    // some other type and is returned unchanged.
    for (const auto& builtin : builtins) {
        if (uuid == builtin.uuid)
            return builtin.name;
    }
    return uuid;
}

void StatusBroadcastor::createDesignXmlElement(Document& doc, Node* element, const std::string& design,
                                               std::vector<char>& cache)
{
    // Registering a design is the model's choice: a model without one is no fault.
    if (design.empty()) {
        OMK_LOG(omklog::DBUG) << "Design data is empty.";
        return;
    }
    // The first four bytes hold the length of the compressed block, so a design of four bytes or
    // fewer has no block at all.
    if (design.size() <= 4) {
        OMK_LOG(omklog::ERRR) << "Design data length is too short: " << design.size();
        return;
    }
    const unsigned char* bytes = reinterpret_cast<const unsigned char*>(design.data());
    // Read as unsigned bytes, since a signed char of 0x80 or more would extend its sign over the
    // higher bits. The bytes 00 00 01 2C declare 300, and the whole design must then be 304 bytes
    // long. In 64 bits the added 4 cannot wrap.
    const uint64_t declared = (uint64_t(bytes[0]) << 24) | (uint64_t(bytes[1]) << 16) | (uint64_t(bytes[2]) << 8) |
                              uint64_t(bytes[3]);
    if (declared + 4 != design.size()) {
        OMK_LOG(omklog::ERRR) << "Design data length mismatch: expected " << declared + 4 << ", got "
                              << design.size();
        return;
    }
    // A block that does not decompress leaves an empty text, which holds no root.
    const base::CByteArray text = base::qnUncompress(bytes + 4, static_cast<int>(declared));
    // rapidxml parses in place: it writes into this text and its nodes point there. It therefore
    // needs a writable copy with a closing zero, held by the caller for longer than this function
    // runs.
    cache.assign(text.constData(), text.constData() + text.size());
    cache.push_back('\0');

    // The document's node pool is 64 KiB: off the caller's stack.
    std::unique_ptr<Document> parsed(new Document());
    try {
        // The depth is checked before parsing because rapidxml descends by recursion, and deep
        // nesting could exhaust the stack. Throwing its own error type sends both failures down
        // the same logging path.
        if (firstTooDeep(cache.data(), kMaxConfigDepth) != nullptr)
            throw rapidxml::parse_error("element nesting deeper than 1000 levels", cache.data());
        parsed->parse<0>(cache.data());
    } catch (const rapidxml::parse_error& e) {
        OMK_LOG(omklog::ERRR) << "Failed to parse design XML: " << e.what();
        // The caller has already added the design element, so on this and the other early returns
        // it stays empty and the rest of the status is still published.
        return;
    }
    // With flags 0 the parser drops the declaration and comments, so the first node is the root
    // element. The root itself is not taken over, only its children.
    Node* root = parsed->first_node();
    if (root == nullptr) {
        OMK_LOG(omklog::ERRR) << "Design XML root element is null.";
        return;
    }
    // Cloned into the status document's pool; names and values stay in cache.
    for (Node* child = root->first_node(); child != nullptr; child = child->next_sibling())
        element->append_node(doc.clone_node(child));
}

std::string StatusBroadcastor::getStatusMessage() const
{
    std::unique_ptr<Document> owned(new Document());
    Document& doc = *owned;
    // The cloned design nodes point into this buffer, so it must stay alive and unchanged until
    // the document has been printed.
    std::vector<char> designCache;

    Node* declaration = doc.allocate_node(rapidxml::node_declaration);
    addXmlAttribute(doc, declaration, "version", "1.0");
    addXmlAttribute(doc, declaration, "encoding", "UTF-8");
    // Appended before the root because nodes are printed in the order they were added, and an XML
    // declaration has to open the text.
    doc.append_node(declaration);

    Node* root = addXmlElement(doc, &doc, "root");
    Node* model = addXmlElement(doc, root, "model");
    addXmlAttribute(doc, model, "uuid", modelEntity.uuid);
    addXmlAttribute(doc, model, "name", modelEntity.name);
    addXmlAttribute(doc, model, "instance_name", modelEntity.instanceName);
    addXmlAttribute(doc, model, "note", modelEntity.note);
    addXmlAttribute(doc, model, "design_version", modelEntity.designVersion);
    addXmlAttribute(doc, model, "build_version", modelEntity.buildVersion);
    createDesignXmlElement(doc, addXmlElement(doc, model, "design"), modelEntity.design, designCache);

    Node* reg = addXmlElement(doc, model, "register");
    addNameList(doc, reg, "events", modelEntity.events);
    Node* types = addXmlElement(doc, reg, "types");
    for (const aub::ModelTypeInfo& type : modelEntity.types) {
        Node* item = addXmlElement(doc, types, "item");
        addXmlAttribute(doc, item, "name", type.name);
        addXmlAttribute(doc, item, "uuid", type.uuid);
        addXmlAttribute(doc, item, "note", type.note);
        addXmlAttribute(doc, item, "design_version", type.designVersion);
        addXmlAttribute(doc, item, "alias", type.alias);
        addXmlAttribute(doc, item, "unicode", type.unicode);
    }
    Node* properties = addXmlElement(doc, reg, "properties");
    for (const aub::ModelProperty& property : modelEntity.properties) {
        Node* item = addXmlElement(doc, properties, "item");
        addXmlAttribute(doc, item, "name", property.name);
        addXmlAttribute(doc, item, "type_uuid", typeUuidReplace(property.typeUuid));
    }
    addFunctionList(doc, reg, "inputs", modelEntity.inputs);
    addFunctionList(doc, reg, "outputs", modelEntity.outputs);
    addNameList(doc, reg, "timers", modelEntity.timers);

    Node* task = addXmlElement(doc, root, "task");
    addXmlAttribute(doc, task, "uuid", taskInfo.uuid);
    addXmlAttribute(doc, task, "name", taskInfo.name);
    addXmlAttribute(doc, task, "local", localMode);
    addXmlAttribute(doc, task, "passive", taskInfo.passive);
    Node* runtime = addXmlElement(doc, task, "runtime");
    addXmlAttribute(doc, runtime, "command", getCommandName(lastCommand));
    if (initDesign) {
        Node* system = addXmlElement(doc, runtime, "system_design");
        addXmlAttribute(doc, addXmlElement(doc, system, "domain"), "id", static_cast<long long>(initDesign->domainId));
        addIoList(doc, system, "inputs", "input", initDesign->inputs);
        addIoList(doc, system, "outputs", "output", initDesign->outputs);
        addXmlElement(doc, system, "threads");
    }
    if (initParam) {
        Node* params = addXmlElement(doc, runtime, "init_param");
        for (const auto& param : initParam->params) {
            Node* item = addXmlElement(doc, params, "param");
            addXmlAttribute(doc, item, "name", param.first);
            // Only the size of each parameter is published, not its contents.
            addXmlAttribute(doc, item, "size", static_cast<long long>(param.second.size()));
        }
    }
    if (!customEvents.empty()) {
        Node* events = addXmlElement(doc, runtime, "events");
        for (const auto& recorded : customEvents) {
            Node* item = addXmlElement(doc, events, "event");
            addXmlAttribute(doc, item, "name", recorded.first);
            // The data may be binary; cutting it at the first zero byte keeps that byte, which XML
            // cannot hold, out of the attribute.
            addXmlAttribute(doc, item, "value", eventText(recorded.second.data));
        }
    }

    std::string text;
    text.reserve(65536);
    rapidxml::print(std::back_inserter(text), doc, 0);

    std::string framed;
    // A prefix of four zero bytes marks plain text: 500 characters give 504 bytes. A text of
    // exactly MaxPlainTextSize still goes out plain.
    if (text.size() <= MaxPlainTextSize) {
        framed.reserve(4 + text.size());
        framed.assign(4, '\0');
        framed += text;
        return framed;
    }
    const base::CByteArray block =
        base::qnCompress(reinterpret_cast<const unsigned char*>(text.data()), static_cast<int>(text.size()));
    // The prefix counts the compressed block, not the text it came from: a block of 300 bytes
    // starts with 00 00 01 2C and makes 304 in all. It is the same layout that
    // createDesignXmlElement() expects of a design.
    putBigEndian32(framed, static_cast<uint32_t>(block.size()));
    framed.append(block.constData(), static_cast<size_t>(block.size()));
    return framed;
}
