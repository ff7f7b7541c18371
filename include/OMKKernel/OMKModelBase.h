// C++ model interface of the OMKKernel runtime library: the model class, the
// readers and writers of model data, and the listeners a model implements.
#ifndef OMKKERNEL_OMKMODELBASE_H
#define OMKKERNEL_OMKMODELBASE_H

#include "OMKKernel/OMKKernel.h"

struct DataReaderImp;
struct DataWriterImp;

namespace omk {

typedef ::OMKTriggerCallback TriggerCallback;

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

private:
    friend struct Helper;
    void* d;  // DataWriterImp
};

// Implemented by the model; each operation does nothing unless overridden.
class OMK_API DataReaderListener {
public:
    virtual ~DataReaderListener() {}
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
    virtual ~DataWriterListener() {}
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
