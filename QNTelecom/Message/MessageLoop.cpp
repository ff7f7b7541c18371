#include "QNTelecom/Message/MessageLoop.h"

#include "QNBase/QNGlobal.h"

namespace net {

CMessageLoop::CMessageLoop() : base::CThread("net::CMessageLoop"), m_looping(false), m_quit(false), m_handler(nullptr)
{
}

CMessageLoop::~CMessageLoop()
{
    if (m_reader) exitLoop();
}

void CMessageLoop::setHandler(CMessageHandler* handler) { m_handler = handler; }

void CMessageLoop::startLoop(std::shared_ptr<CMessageReader>& reader)
{
    QN_ASSERT_X(!isRunning(), "CMessageLoop::startLoop", "cannot start again");
    QN_ASSERT_X(!m_reader, "CMessageLoop::startLoop", "last-message-reader not released");
    QN_ASSERT_X(m_handler != nullptr, "CMessageLoop::startLoop", "handler is not set");
    m_reader = reader;
    // Cleared here, never by the thread: a quit request made right after
    // the start must not be lost.
    m_quit = false;
    start(base::CThread::InheritPriority);
}

void CMessageLoop::run()
{
    QN_ASSERT_X(m_handler != nullptr, "CMessageLoop::run", "m_handler != nullptr");
    QN_ASSERT_X(!m_looping, "CMessageLoop::run", "m_looping == false");
    m_looping = true;
    CMessageEventList events;
    int waitMs = 200;
    while (!m_quit) {
        if (!m_reader->wait(events, waitMs)) {
            waitMs = m_handler->onLoopTurn();
            continue;
        }
        for (const std::shared_ptr<CMessageEvent>& event : events) {
            const CInstanceHandle& handle = event->publicationHandle();
            switch (event->type()) {
            case CMessageEvent::SubscriptionMatched:
                m_handler->onConnectionMatched(handle);
                break;
            case CMessageEvent::SubscriptionLosted:
                m_handler->onConnectionLosted(handle);
                break;
            case CMessageEvent::SubscriptionDataAvailable:
                handleDataAvailable(event->timestamp(), m_handler);
                break;
            case CMessageEvent::PublicationMatched:
                m_handler->onPublicationMatched(handle);
                break;
            case CMessageEvent::PublicationLosted:
                m_handler->onPublicationLosted(handle);
                break;
            default:
                break;
            }
        }
        events.clear();
        waitMs = m_handler->onLoopTurn();
    }
    m_looping = false;
}

void CMessageLoop::handleDataAvailable(const base::CTimestamp&, CMessageHandler* handler)
{
    QN_ASSERT_X(m_looping, "CMessageLoop::handleDataAvailable",
                "You cannot call 'handleDataAvailable()' without starting loop.");
    m_messages.clear();
    if (!m_reader->take(&m_messages, [handler](const CInstanceHandle& writer, bool compressed) {
            return handler->acceptsMessage(writer, compressed);
        }))
        return;
    for (const MessageContext& context : m_messages) handler->onMessage(context);
    m_messages.clear();
}

void CMessageLoop::exitLoop()
{
    QN_ASSERT_X(m_reader != nullptr, "CMessageLoop::exitLoop", "You cannot call 'quit()' without starting loop.");
    m_quit = true;
    if (base::CThread::currentThreadId() != threadId()) m_reader->wakeup();
    wait();
    m_reader.reset();
}

}  // namespace net
