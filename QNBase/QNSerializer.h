#pragma once
// Entry points of the binary archives: a value with a serialize function to
// and from a CDataStream or a byte array.
#include "QNBase/QNByteArray.h"
#include "QNBase/QNDataStream.h"
#include "QNBase/serialization/serialize.h"
#include "QNBase/serialization/serialize_node_datastream.h"

namespace base {
namespace archive {

// Success is the stream's status afterwards.
template <class T>
void toDataStream(const T& t, CDataStream& stream) {
    serialization::ODataStreamNode root(&stream);
    serialization::OArchiveHelper<serialization::ODataStreamNode> helper(root);
    helper << t;
}

// False at once for a stream that has already failed; otherwise whether the
// stream is still Ok after reading. Members after a failure keep their values.
template <class T>
bool fromDataStream(T& t, CDataStream& stream) {
    serialization::IDataStreamNode root(&stream);
    if (!root) return false;
    const serialization::IArchiveHelper<serialization::IDataStreamNode> helper(root);
    helper >> t;
    return stream.isOk();
}

// A new big-endian stream's bytes, shared rather than copied.
template <class T>
CByteArray toByteArray(const T& t) {
    CDataStream stream;
    toDataStream(t, stream);
    return stream.data();
}

}  // namespace archive
}  // namespace base
