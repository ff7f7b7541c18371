// A model's registered design as the status document reads it: the frame's
// length, the compressed block and the XML inside.
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include <rapidxml/rapidxml_print.hpp>

#include "OMKKernel/OMKLog.h"
#include "OMKKernel/StatusBroadcastor.h"

namespace {

void check(bool ok)
{
    if (!ok)
        __builtin_trap();
}

void quietSink(const omklog::CRecord&) {}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    omklog::setLogSink(&quietSink);
    const std::string design(reinterpret_cast<const char*>(data), size);
    std::unique_ptr<rapidxml::xml_document<>> doc(new rapidxml::xml_document<>());
    std::vector<char> cache;
    rapidxml::xml_node<>* element = StatusBroadcastor::addXmlElement(*doc, doc.get(), "design");
    StatusBroadcastor::createDesignXmlElement(*doc, element, design, cache);
    check(element->first_attribute() == nullptr);
    std::string out;
    rapidxml::print(std::back_inserter(out), *doc, 0);
    check(out.compare(0, 7, "<design") == 0);
    return 0;
}
