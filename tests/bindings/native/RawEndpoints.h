#pragma once
// Writers and readers of the bindings' opaque plugin for tests that write and
// read the bytes of samples themselves: the C++ wrappers the plugin's
// endpoint hooks hand out, and those hooks.
#include "DataReader.h"
#include "DataWriter.h"
#include "OpaqueTypePlugin.h"

namespace rawtest {

class RawWriter : public DDS::DataWriter
{
public:
    explicit RawWriter(DDS::DataWriter* impl) : DDS::DataWriter(impl) {}
    ~RawWriter() override {}
};

class RawReader : public DDS::DataReader
{
public:
    explicit RawReader(DDS::DataReader* impl) : DDS::DataReader(impl) {}
};

inline OpaqueTypeHooks hooks()
{
    OpaqueTypeHooks h;
    h.createWriter = [](void* impl, const void*) -> void* {
        return static_cast<DDS::DataWriter*>(new RawWriter(static_cast<DDS::DataWriter*>(impl)));
    };
    h.destroyWriter = [](void* held, const void*) -> DDS_Long {
        delete static_cast<RawWriter*>(static_cast<DDS::DataWriter*>(held));
        return DDS_RETCODE_OK;
    };
    h.createReader = [](void* impl, const void*) -> void* {
        return static_cast<DDS::DataReader*>(new RawReader(static_cast<DDS::DataReader*>(impl)));
    };
    h.destroyReader = [](void* held, const void*) -> DDS_Long {
        delete static_cast<RawReader*>(static_cast<DDS::DataReader*>(held));
        return DDS_RETCODE_OK;
    };
    return h;
}

}  // namespace rawtest
