// C++ model interface of the OMKKernel runtime library: the model class, the
// readers and writers of model data, and the listeners a model implements.
#ifndef OMKKERNEL_OMKMODELBASE_H
#define OMKKERNEL_OMKMODELBASE_H

#include "OMKKernel/OMKKernel.h"

struct DataReaderImp;
struct DataWriterImp;

namespace omk {

typedef ::OMKTriggerCallback TriggerCallback;

class DataReader;
class DataWriter;
class DataReaderListener;
class DataWriterListener;

// A model class; the library calls these on its delivery threads.
class OMK_API ModelBase {
public:
    explicit ModelBase(const TypeInfo& info);
    virtual ~ModelBase();

    ModelBase(const ModelBase&) = delete;
    ModelBase& operator=(const ModelBase&) = delete;

    // The INIT command; its result is INIT's.
    virtual int onInitialize() = 0;
    // Every other command.
    virtual int onCommandCallback(const OMKCommandData* data) = 0;
    virtual int onStepCallback(const OMKStepPara* para) = 0;
    virtual int onEventCallback(const char* name, const void* data, unsigned length) = 0;

    // An _OMKModelStatus.
    int status() const;
    // OMK_MODE_PASSIVE or OMK_MODE_ACTIVE.
    int runningMode() const;
    bool localMode() const;
    // Before join; null is ignored.
    void setVersion(const char* version);
    void setConfigFile(const char* configFile);
    // waitMs is not used: the configuration gives the join's wait time.
    bool join(int waitMs);
    void exit(int code);
    bool sendEvent(const char* eventName, const void* data, unsigned length);
    bool sendState(const char* stateName, const void* data, unsigned length);
    // The simulation time of the last step.
    void current(Timeval* tv) const;

    // Registrations, before join.
    bool registerDesign(const void* design, unsigned size);
    bool registerReceivedEvent(const char* name);
    bool registerTypeSupport(const TypeSupport* ts);
    bool registerDDSTypeSupport(const char* typeUuid, const DDSTypeSupport* ddsts);
    // The buffer is kept, not copied: it must outlive the model.
    bool registerProperty(const char* attrName, const char* typeUuid, void* pointer, unsigned size);
    // The reader, its type UUID text and the listener must outlive the model.
    // Each is refused (false, and a WARN record in the kernel log) for an
    // empty name, a null reader or writer and a null listener alike: a model
    // that wants no calls passes a listener of its own whose operations do
    // nothing (the listener classes below do nothing unless overridden).
    bool registerInput(const char* name, DataReader* reader, DataReaderListener* listener);
    bool registerOutput(const char* name, DataWriter* writer, DataWriterListener* listener);
    // Triggers are not carried out: always false.
    bool registerTrigger(const char* name, TriggerType type, TriggerWhen when, const char* condition,
                         TriggerCallback cb);

private:
    void* d;  // the runtime's model object
};

struct Helper {
    template <typename T>
    static void* getData(const T* object)
    {
        return object->d;
    }
};

// The private part of a reader or writer.
template <typename Imp, typename T>
Imp* getData(const T* object)
{
    return static_cast<Imp*>(Helper::getData(object));
}

// A reader of one type, named by its UUID text (kept by pointer: it must
// outlive the reader).
class OMK_API DataReader {
public:
    explicit DataReader(const char* typeUuid);
    virtual ~DataReader();

    DataReader(const DataReader&) = delete;
    DataReader& operator=(const DataReader&) = delete;

    const char* getTypeUuid() const;
    // 4 until registered as an input; then 0 copied, 11 nothing new, 3 data
    // too small, 12 passive, 1 the copy failed. ddsReader is not used.
    ReturnCode read(DDS::DataReader* ddsReader, OMKMessageHead* head, void* data, unsigned length);

private:
    friend struct Helper;
    void* d;  // DataReaderImp
};

class OMK_API DataWriter {
public:
    explicit DataWriter(const char* typeUuid);
    virtual ~DataWriter();

    DataWriter(const DataWriter&) = delete;
    DataWriter& operator=(const DataWriter&) = delete;

    const char* getTypeUuid() const;
    // 4 until registered as an output; then as omkDataWrite. A null
    // timestamp stamps the sample with the network time.
    ReturnCode write(const void* data, unsigned typeSize, const Timeval* timestamp = nullptr);
    // Through one DDS writer of the output, to dest when it is a valid UUID.
    ReturnCode write(const void* data, unsigned length, DDS::DataWriter* writer, const OMKUuid* dest,
                     const Timeval* timestamp = nullptr);

private:
    friend struct Helper;
    void* d;  // DataWriterImp
};

// Implemented by the model; each operation does nothing unless overridden.
// The destructors are the library's: a program that derives from a listener
// or makes one takes its virtual table and type information from there, at
// every optimisation level and with every compiler.
class OMK_API DataReaderListener {
public:
    virtual ~DataReaderListener();
    virtual void onDataAvailable(DataReader* reader, const void* data, unsigned size)
    {
        (void)reader;
        (void)data;
        (void)size;
    }
    // The publication's identity; matched false for an unmatch.
    virtual void onSubscriptionMatched(DataReader* reader, DDS::DataReader* ddsReader, const OMKUuid& publication,
                                       bool matched)
    {
        (void)reader;
        (void)ddsReader;
        (void)publication;
        (void)matched;
    }
};

class OMK_API DataWriterListener {
public:
    virtual ~DataWriterListener();
    virtual void onPublicationMatched(DataWriter* writer, DDS::DataWriter* ddsWriter, const OMKUuid& subscription,
                                      bool matched)
    {
        (void)writer;
        (void)ddsWriter;
        (void)subscription;
        (void)matched;
    }
};

}  // namespace omk

#endif /* OMKKERNEL_OMKMODELBASE_H */
