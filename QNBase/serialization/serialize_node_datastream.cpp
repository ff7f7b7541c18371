/*
 * Writes an array's element count as one unsigned int before its elements and reads it back when
 * iteration starts.
 */
#include "QNBase/serialization/serialize_node_datastream.h"

namespace base {
namespace serialization {

void ODataStreamNode::saveAsArray(std::size_t size, bool fixedLen) {
    // A fixed-length array has no count on the wire.
    if (fixedLen) return;
    if (size > 0xFFFFFFFFu) {
        m_stream->setStatus(CDataStream::WriteFailed);
        return;
    }
    *m_stream << static_cast<unsigned int>(size);
}

IDataStreamNode::ArrayIterator::ArrayIterator(CDataStream* stream)
    : m_stream(stream), pos(0), size(0) {
    unsigned int count = 0;
    *m_stream >> count;
    size = m_stream->isOk() ? count : 0;
}

}  // namespace serialization
}  // namespace base
