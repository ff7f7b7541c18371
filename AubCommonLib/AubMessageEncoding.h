#pragma once
// The frame of every control message: header, optional project fields, one
// payload value. No length, checksum or end marker: a block ends where its
// payload ends.
#include <map>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "AubCommonLib/AubBase.h"
#include "QNBase/QNByteArray.h"
#include "QNBase/QNDataStream.h"
#include "QNBase/QNSerializer.h"

namespace aub {

// A sequence or map read element by element, keeping only elements that were
// read whole: the first element whose read fails the stream, and all after
// it, are dropped. Records name their containers through wholeElements().
template <class C>
struct WholeElements {
    C& c;
};
template <class C>
WholeElements<C> wholeElements(C& c)
{
    return WholeElements<C>{c};
}

class MessageParser;

// What every class of the catalogue answers: its own name, no project fields.
#define AUB_MESSAGE_CLASS(Class)                                \
    const char* name() const override { return #Class; }        \
    bool skipProjectId() const override { return true; }

// Takes a payload and leaves the source empty, numbers included.
template <class T>
T takeValue(T& value)
{
    T taken(std::move(value));
    value = T();
    return taken;
}

class AbstractMessage {
public:
    AbstractMessage(int clientType, int messageMainType, int messageSubType);
    virtual ~AbstractMessage();

    virtual base::CByteArray toBuffer() const;
    // True when the whole message could be read.
    virtual bool fromBuffer(const base::CByteArray& bytes);
    virtual const char* name() const;
    virtual bool skipProjectId() const;
    virtual void encode(base::CDataStream& stream) const;
    virtual void decode(base::CDataStream& stream);

    MessageHeader& header() { return m_header; }
    const MessageHeader& header() const { return m_header; }
    void replyResult(int code) { m_header.replyResult = code; }

    void encodeBase(base::CDataStream& stream) const;
    void decodeBase(base::CDataStream& stream);

protected:
    friend class MessageParser;

// What every class of the catalogue answers: its own name, no project fields.
#define AUB_MESSAGE_CLASS(Class)                                \
    const char* name() const override { return #Class; }        \
    bool skipProjectId() const override { return true; }

// Takes a payload and leaves the source empty, numbers included.
template <class T>
T takeValue(T& value)
{
    T taken(std::move(value));
    value = T();
    return taken;
}
    void decodeProject(base::CDataStream& stream);

    MessageHeader m_header;
    long long m_projectId = 0;
    std::string m_projectUuid;
};

template <class T>
class MessagePacket : public AbstractMessage {
public:
    typedef T ValueType;

    MessagePacket(int clientType, int messageMainType, int messageSubType)
        : AbstractMessage(clientType, messageMainType, messageSubType), m_value()
    {
    }
    MessagePacket(const T& value, int clientType, int messageMainType, int messageSubType)
        : AbstractMessage(clientType, messageMainType, messageSubType), m_value(value)
    {
    }
    MessagePacket(T&& value, int clientType, int messageMainType, int messageSubType)
        : AbstractMessage(clientType, messageMainType, messageSubType), m_value(std::move(value))
    {
    }

    void encode(base::CDataStream& stream) const override
    {
        base::archive::toDataStream(m_value, stream);
        encodeAddition(stream);
        QN_ASSERT_X(stream.isOk(), "MessagePacket::encode",
                    "Could not fnSerialize message, please check!");
    }
    void decode(base::CDataStream& stream) override
    {
        base::archive::fromDataStream(m_value, stream);
        decodeAddition(stream);
    }
    // The place for a message that carries bytes behind its payload.
    virtual void encodeAddition(base::CDataStream& stream) const { QN_UNUSED(stream); }
    virtual void decodeAddition(base::CDataStream& stream) { QN_UNUSED(stream); }

    T& value() { return m_value; }
    const T& value() const { return m_value; }

protected:
    T m_value;
};

// The handshake: a lone header 6/1/0, built once per process.
const base::CByteArray& HandshakeMessage();

// Reads a received block: the header at once, then one message from the rest.
class MessageParser {
public:
    // Throws std::runtime_error for a block shorter than a header.
    explicit MessageParser(const base::CByteArray& bytes);

    const MessageHeader& header() const { return m_header; }

    // Reads on from the end of the header, so one call per parser. The
    // message takes the sender's header; true when the payload read whole.
    template <class M>
    bool parse(M& message)
    {
        AbstractMessage& common = base::base_object<AbstractMessage&>(message);
        common.header() = m_header;
        if (!common.skipProjectId()) common.decodeProject(m_stream);
        return base::archive::fromDataStream(message.value(), m_stream);
    }

private:
    base::CDataStream m_stream;
    MessageHeader m_header;
};

}  // namespace aub

namespace base {
namespace serialization {

template <class Node, class C>
struct OSerialize<Node, aub::WholeElements<C>> {
    static void save(Node& node, const aub::WholeElements<C>& w) { OSerialize<Node, C>::save(node, w.c); }
};

template <class Node, class T, class A>
struct ISerialize<Node, aub::WholeElements<std::vector<T, A>>> {
    static void load(Node& node, aub::WholeElements<std::vector<T, A>>& w)
    {
        auto it = node.subArrayItems();
        w.c.reserve(w.c.size() + it.reserveHint());
        for (; it; ++it) {
            T e{};
            auto child = *it;
            ISerialize<Node, T>::load(child, e);
            if (!child) break;
            w.c.push_back(std::move(e));
        }
    }
};

template <class Node, class K, class V, class C, class A>
struct ISerialize<Node, aub::WholeElements<std::map<K, V, C, A>>> {
    // Of two entries with the same key the first stays.
    static void load(Node& node, aub::WholeElements<std::map<K, V, C, A>>& w)
    {
        for (auto it = node.subArrayItems(); it; ++it) {
            std::pair<K, V> entry{};
            auto child = *it;
            ISerialize<Node, std::pair<K, V>>::load(child, entry);
            if (!child) break;
            w.c.emplace(std::move(entry));
        }
    }
};

}  // namespace serialization
}  // namespace base
