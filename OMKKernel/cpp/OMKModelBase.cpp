/*
 * Puts the public C++ interface in front of the runtime's model, receivers and senders. Each
 * ModelBase owns a CModel behind an untyped pointer, and DataReader and DataWriter own their
 * private structs in the same way. The model's methods filter out unusable names and pointers
 * where needed, forward the call and mostly reduce the result to a bool. Readers and writers work
 * only after a registration has given them a receiver or sender; until then their read and write
 * calls return OMK_RETCODE_PRECONDITION_NOT_MET.
 */
#include "OMKKernel/OMKModelBase.h"

#include "../Model.h"
#include "../Receiver.h"
#include "../Sender.h"
#include "OMKModelBaseImp.h"

namespace omk {

namespace {

CModel* model(void* d)
{
    // The cast is unchecked, so d must hold exactly the pointer that the constructor stored.
    return static_cast<CModel*>(d);
}

bool isEmpty(const char* s)
{
    return s == nullptr || *s == '\0';
}

}  // namespace

// The single-instance error leaves here; new releases the memory first.
ModelBase::ModelBase(const TypeInfo& info) : d(new CModel)
{
    CModel* m = model(d);
    m->setType(info);
    // One object serves as command, event and step callback. It is registered while the derived
    // part is not yet built, so a virtual call made at this point would not reach a derived
    // class's override.
    m->registerCommandCallback(this);
    m->registerEventCallback(this);
    m->registerStepCallback(this);
}

// Inside one of the model's callbacks the runtime's model goes once that
// callback has returned; this object's operations are not called again.
ModelBase::~ModelBase()
{
    CModel::destroy(model(d));
    // The forwarding methods use d without testing it, so none of them may be called from here on.
    d = nullptr;
}

int ModelBase::status() const
{
    return model(d)->status();
}

int ModelBase::runningMode() const
{
    return model(d)->runningMode();
}

bool ModelBase::localMode() const
{
    return model(d)->localMode();
}

void ModelBase::setVersion(const char* version)
{
    // A null version keeps the earlier setting, whereas an empty one is forwarded.
    if (version != nullptr)
        model(d)->setVersion(version);
}

void ModelBase::setConfigFile(const char* configFile)
{
    if (configFile != nullptr)
        model(d)->setConfigFile(configFile);
}

bool ModelBase::join(int waitMs)
{
    // Any code other than OMK_RETCODE_OK becomes false, so the caller cannot tell one failure from
    // another.
    return model(d)->join(waitMs) == OMK_RETCODE_OK;
}

void ModelBase::exit(int code)
{
    model(d)->exit(code);
}

bool ModelBase::sendEvent(const char* eventName, const void* data, unsigned length)
{
    // Only the name is checked here; data and length go on to the runtime as given, including a
    // null pointer or a zero length.
    return !isEmpty(eventName) && model(d)->sendEvent(eventName, data, length) == OMK_RETCODE_OK;
}

bool ModelBase::sendState(const char* stateName, const void* data, unsigned length)
{
    if (isEmpty(stateName))
        return false;
    return model(d)->sendState(stateName, static_cast<const char*>(data), length) == OMK_RETCODE_OK;
}

void ModelBase::current(Timeval* tv) const
{
    if (tv != nullptr)
        model(d)->current(tv);
}

bool ModelBase::registerDesign(const void* design, unsigned size)
{
    if (design == nullptr || size == 0)
        return false;
    return model(d)->registerDesign(static_cast<const unsigned char*>(design), size);
}

bool ModelBase::registerReceivedEvent(const char* name)
{
    return !isEmpty(name) && model(d)->registerReceivedEvent(name);
}

bool ModelBase::registerTypeSupport(const TypeSupport* ts)
{
    return ts != nullptr && model(d)->registerTypeSupport(ts);
}

bool ModelBase::registerDDSTypeSupport(const char* typeUuid, const DDSTypeSupport* ddsts)
{
    return !isEmpty(typeUuid) && ddsts != nullptr && model(d)->registerDDSTypeSupport(typeUuid, ddsts);
}

bool ModelBase::registerProperty(const char* attrName, const char* typeUuid, void* pointer, unsigned size)
{
    // All four arguments are required; the runtime is not asked if one is missing.
    if (isEmpty(attrName) || isEmpty(typeUuid) || pointer == nullptr || size == 0)
        return false;
    return model(d)->registerProperty(attrName, typeUuid, pointer, size) == OMK_RETCODE_OK;
}

bool ModelBase::registerInput(const char* name, DataReader* reader, DataReaderListener* listener)
{
    // The listener is optional: a null one is passed on, while a missing name or reader refuses
    // the registration.
    return !isEmpty(name) && reader != nullptr && model(d)->registerInputFunction(name, reader, listener);
}

bool ModelBase::registerOutput(const char* name, DataWriter* writer, DataWriterListener* listener)
{
    return !isEmpty(name) && writer != nullptr && model(d)->registerOutputFunction(name, writer, listener);
}

bool ModelBase::registerTrigger(const char*, TriggerType, TriggerWhen, const char*, TriggerCallback)
{
    return false;
}

DataReader::DataReader(const char* typeUuid) : d(new DataReaderImp)
{
    // Only the pointer is kept, so the text must outlive this reader, as a string literal does. A
    // null text becomes OMK_UUID_VOID.
    static_cast<DataReaderImp*>(d)->m_typeUuid = typeUuid != nullptr ? typeUuid : OMK_UUID_VOID;
}

DataReader::~DataReader()
{
    delete static_cast<DataReaderImp*>(d);
}

const char* DataReader::getTypeUuid() const
{
    return static_cast<const DataReaderImp*>(d)->m_typeUuid;
}

ReturnCode DataReader::read(DDS::DataReader*, OMKMessageHead* head, void* data, unsigned length)
{
    // Loaded once into a local variable, so the null test and the call use the same receiver even
    // if a registration changes it in between. The DDS reader argument plays no part in the read.
    CReceiver* receiver = static_cast<DataReaderImp*>(d)->m_receiver.load();
    if (receiver == nullptr)
        return OMK_RETCODE_PRECONDITION_NOT_MET;
    return receiver->read(head, data, length);
}

DataWriter::DataWriter(const char* typeUuid) : d(new DataWriterImp)
{
    // The same lifetime rule as for the reader's text applies: the pointer is stored, not the
    // characters.
    static_cast<DataWriterImp*>(d)->m_typeUuid = typeUuid != nullptr ? typeUuid : OMK_UUID_VOID;
}

DataWriter::~DataWriter()
{
    delete static_cast<DataWriterImp*>(d);
}

const char* DataWriter::getTypeUuid() const
{
    return static_cast<const DataWriterImp*>(d)->m_typeUuid;
}

ReturnCode DataWriter::write(const void* data, unsigned typeSize, const Timeval* timestamp)
{
    // A single load again, since another thread may be registering this writer as an output at the
    // same moment.
    CSender* sender = static_cast<DataWriterImp*>(d)->m_sender.load();
    if (sender == nullptr)
        return OMK_RETCODE_PRECONDITION_NOT_MET;
    return sender->write(data, typeSize, timestamp);
}

ReturnCode DataWriter::write(const void* data, unsigned length, DDS::DataWriter* writer, const OMKUuid* dest,
                             const Timeval* timestamp)
{
    CSender* sender = static_cast<DataWriterImp*>(d)->m_sender.load();
    if (sender == nullptr)
        return OMK_RETCODE_PRECONDITION_NOT_MET;
    // An identifier that is not valid is replaced by null, so the sender sees no destination and
    // the call is not rejected here.
    return sender->write(data, length, writer, omkUuidIsValid(dest) ? dest : nullptr, timestamp);
}

// The listeners' key functions: their virtual tables and type information
// are emitted here, and exported.
DataReaderListener::~DataReaderListener() = default;

DataWriterListener::~DataWriterListener() = default;

}  // namespace omk
