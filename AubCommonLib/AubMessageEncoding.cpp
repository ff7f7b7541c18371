#include "AubCommonLib/AubMessageEncoding.h"

#include "QNBase/QNGlobal.h"

namespace aub {

AbstractMessage::AbstractMessage(int clientType, int messageMainType, int messageSubType)
    : m_header(clientType, messageMainType, messageSubType)
{
}

AbstractMessage::~AbstractMessage() = default;

base::CByteArray AbstractMessage::toBuffer() const
{
    base::CDataStream stream;
    encodeBase(stream);
    encode(stream);
    // A partial block is never handed out.
    QN_ASSERT_X(stream.isOk(), "AbstractMessage::toBuffer", "Could not serialize message, please check!");
    return stream.data();
}

bool AbstractMessage::fromBuffer(const base::CByteArray& bytes)
{
    base::CDataStream stream(bytes);
    decodeBase(stream);
    decode(stream);
    return stream.isOk();
}

const char* AbstractMessage::name() const { return "AbstractMessage"; }

bool AbstractMessage::skipProjectId() const { return false; }

void AbstractMessage::encode(base::CDataStream& stream) const { QN_UNUSED(stream); }

void AbstractMessage::decode(base::CDataStream& stream) { QN_UNUSED(stream); }

void AbstractMessage::encodeBase(base::CDataStream& stream) const
{
    base::archive::toDataStream(m_header, stream);
    if (!skipProjectId()) {
        stream << m_projectId;
        stream << m_projectUuid;
    }
}

void AbstractMessage::decodeBase(base::CDataStream& stream)
{
    base::archive::fromDataStream(m_header, stream);
    if (!skipProjectId()) decodeProject(stream);
}

void AbstractMessage::decodeProject(base::CDataStream& stream)
{
    stream >> m_projectId;
    stream >> m_projectUuid;
}

const base::CByteArray& HandshakeMessage()
{
    // Never destroyed: a link's thread may greet while the process exits.
    static const base::CByteArray& bytes =
        *new base::CByteArray(base::archive::toByteArray(MessageHeader(CT_MODEL, MT_HANDSHAKE, 0)));
    return bytes;
}

MessageParser::MessageParser(const base::CByteArray& bytes) : m_stream(bytes)
{
    if (bytes.size() < MESSAGE_HEADER_SIZE) throw std::runtime_error("Cannot parser message header");
    base::archive::fromDataStream(m_header, m_stream);
}

}  // namespace aub
