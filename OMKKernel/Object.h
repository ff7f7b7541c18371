#pragma once
// The base of every handle-owned kernel object, the records the model keeps
// for its task, types and properties, and the managed timer.
#include <cstdint>
#include <string>
#include <vector>

#include "OMKKernel/OMKKernel.h"

// The handle table fills the fields; the destructor leaves the parent's
// child list alone (closing a handle detaches it, see HandleWrapper).
class CObject {
public:
    CObject() = default;
    virtual ~CObject();

    CObject(const CObject&) = delete;
    CObject& operator=(const CObject&) = delete;

    // What the close of the object's handle may do now.
    enum class Close {
        Now,       // go on: what used the children has stopped
        Later,     // put off: the object ends the close (HandleWrapper::finishClose)
        Elsewhere  // another close has it: this one waits for it
    };
    // Called by the handle's close before anything is released.
    virtual Close closing();
    // Whether the handle of one of its children may be closed on its own.
    virtual bool childMayClose() const;

    OMKHandle selfHandle() const { return m_handle; }
    CObject* parent() const { return m_parent; }
    const std::string& name() const { return m_name; }

    OMKHandle m_handle = nullptr;
    OMKHandle m_parentHandle = nullptr;
    std::vector<OMKHandle> m_childs;  // in creation order
    CObject* m_parent = nullptr;
    std::string m_name;
};

// The task element of the model configuration.
struct TaskInfo {
    std::string uuid;
    std::string name;
    int64_t timeStep = 1000;  // milliseconds
    int64_t waitMs = -1;      // server connection wait at join, milliseconds
    bool passive = true;
};

struct TypeInfo {
    TypeInfo() = default;
    explicit TypeInfo(const OMKTypeInfo& info);

    std::string uuid;
    std::string name;
    std::string note;
    std::string version;
};

// The kernel's own copy of a registered type support: texts copied, the
// DDS binding empty until one is registered.
struct TypeSupport {
    TypeSupport() = default;
    explicit TypeSupport(const OMKTypeSupport& support);

    TypeInfo info;
    std::string alias;
    std::string unicode;
    uint32_t size = 0;
    OMKTypeObjectCreate fnCreate = nullptr;
    OMKTypeObjectDestroy fnDestroy = nullptr;
    OMKTypeObjectInitialize fnInitialize = nullptr;
    OMKTypeObjectFinalize fnFinalize = nullptr;
    OMKTypeObjectCopy fnCopy = nullptr;
    OMKTypeObjectSerialize fnSerialize = nullptr;
    OMKTypeObjectDeserialize fnDeserialize = nullptr;
    OMKDDSTypeSupport ddsSupport = {nullptr, nullptr, nullptr};
};

struct ObjectProperty {
    void* pointer = nullptr;  // the model's buffer
    uint32_t size = 0;
    const TypeSupport* typeSupport = nullptr;  // not owned
};

// A timer registered on the model; kept as a registration, never run.
class CTimer : public CObject {
public:
    ~CTimer() override;

    void setCallback(OMKTimerCallback cb) { m_cb = cb; }

    OMKTimerCallback m_cb = nullptr;
    int64_t m_timestamp = 0;
};
