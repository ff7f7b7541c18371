#pragma once
// What the request/reply endpoints hand to their owners: the 16-byte handle
// of a DDS endpoint, the matching and data events both endpoints queue, and
// one received message.
#include <cstdint>
#include <cstring>
#include <list>
#include <memory>
#include <ostream>

#include "QNBase/QNBlockingQueue.h"
#include "QNBase/QNByteArray.h"
#include "QNBase/QNTimestamp.h"

namespace net {

// A DDS instance handle or GUID: 12-byte prefix, 3-byte entity key, kind byte.
struct CInstanceHandle {
    unsigned char val[16];

    CInstanceHandle() { std::memset(val, 0, sizeof val); }
    explicit CInstanceHandle(const unsigned char* bytes) { from(bytes); }
    CInstanceHandle(const CInstanceHandle& other) = default;
    CInstanceHandle& operator=(const CInstanceHandle& other) = default;
    CInstanceHandle& operator=(const unsigned char* bytes)
    {
        from(bytes);
        return *this;
    }

    // Null gives 16 zero bytes.
    void from(const unsigned char* bytes)
    {
        if (bytes == nullptr) {
            std::memset(val, 0, sizeof val);
        } else {
            std::memmove(val, bytes, sizeof val);
        }
    }
    void to(unsigned char* bytes) const { std::memcpy(bytes, val, sizeof val); }
    const unsigned char* value() const { return val; }
    operator const unsigned char*() const { return val; }

    bool isValid() const
    {
        for (unsigned char b : val) {
            if (b != 0) return true;
        }
        return false;
    }
    bool operator!=(const CInstanceHandle& other) const { return std::memcmp(val, other.val, sizeof val) != 0; }
    // Declared so that a comparison never falls back to comparing the byte pointers.
    bool operator==(const CInstanceHandle& other) const { return !(*this != other); }
    // Same host and process part of a GUID prefix.
    bool compareFront8Bytes(const CInstanceHandle& other) const { return std::memcmp(val, other.val, 8) == 0; }
};

extern const CInstanceHandle NULL_HANDLE;
extern const CInstanceHandle INVALID_HANDLE;

class CMessageEvent {
public:
    enum Type {
        Invalid = 0,
        SubscriptionMatched = 1,
        SubscriptionLosted = 2,
        SubscriptionDataAvailable = 3,
        PublicationMatched = 101,
        PublicationLosted = 102
    };

    explicit CMessageEvent(Type type, const CInstanceHandle& publicationHandle = CInstanceHandle())
        : m_type(type), m_timestamp(base::CTimestamp::now()), m_publicationHandle(publicationHandle)
    {
    }

    Type type() const { return m_type; }
    const base::CTimestamp& timestamp() const { return m_timestamp; }
    const CInstanceHandle& publicationHandle() const { return m_publicationHandle; }

private:
    Type m_type;
    base::CTimestamp m_timestamp;
    CInstanceHandle m_publicationHandle;
};

typedef std::list<std::shared_ptr<CMessageEvent>> CMessageEventList;
typedef base::CBlockingQueue<std::shared_ptr<CMessageEvent>, CMessageEventList> CMessageEventQueue;

// One received message.
struct MessageContext {
    CInstanceHandle pubGuid;  // the DDS writer that sent it
    CInstanceHandle subGuid;  // the requester's identity
    uint32_t requestNo = 0;   // 0: answers no request
    base::CTimestamp timestamp = base::CTimestamp(0);
    base::CByteArray data;
};

}  // namespace net

namespace base {
// "(00010203,04050607,08090a0b,0c0d0e,0f)": groups of 4, 4, 4 and 3 bytes and the kind byte.
std::ostream& operator<<(std::ostream& os, const net::CInstanceHandle& handle);
}  // namespace base
