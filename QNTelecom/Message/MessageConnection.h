#pragma once
// One server name in one role: the writer of the sending topic and the
// reader of the receiving topic, both feeding the connection's event queue.
#include <memory>
#include <string>

#include "QNBase/QNThread.h"
#include "QNTelecom/Message/MessageReader.h"
#include "QNTelecom/Message/MessageWriter.h"

namespace net {

// The server name with the site's prefix (INI "Address"/"ServerName") when
// that value is set and holds no white space.
std::string getServerFullName(const std::string& basicName);

class CMessageConnection {
public:
    // Requester: writes full name + "_REQUEST", reads full name + "_REPLY";
    // a replier the reverse.
    CMessageConnection(const std::string& serverName, bool isRequester);
    ~CMessageConnection();
    CMessageConnection(const CMessageConnection&) = delete;
    CMessageConnection& operator=(const CMessageConnection&) = delete;

    std::shared_ptr<CMessageWriter>& writer() { return m_dataWriter; }
    std::shared_ptr<CMessageReader>& reader() { return m_dataReader; }
    const std::string& serverName() const { return m_serverName; }
    bool isRequester() const { return m_isRequester; }
    // Both endpoints got their DDS entities from the messaging domain.
    bool isValid() const { return m_dataWriter->isValid() && m_dataReader->isValid(); }

    // Whether a server writer shows on the reply topic within 2.5 s.
    static bool serverExists(const std::string& serverName);

private:
    const std::string m_serverName;
    bool m_isRequester;
    // Declared first, so that it goes last: no DDS callback reaches a destroyed queue.
    CMessageEventQueue m_eventQueue;
    std::shared_ptr<CMessageWriter> m_dataWriter;
    std::shared_ptr<CMessageReader> m_dataReader;
};

class Waiter : public base::CThread {
public:
    explicit Waiter(const std::string& topic) : topicName(topic) {}
    ~Waiter() override;

    const std::string topicName;
    bool retcode = false;

protected:
    void run() override;
};

}  // namespace net
