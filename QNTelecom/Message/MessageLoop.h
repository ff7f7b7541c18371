#pragma once
// The thread of one connection: it drains the connection's event queue and
// hands matching, loss and messages to a handler, one at a time, in order.
#include <atomic>
#include <memory>
#include <vector>

#include "QNBase/QNThread.h"
#include "QNTelecom/Message/MessageReader.h"

namespace net {

class CMessageHandler {
public:
    virtual ~CMessageHandler() {}
    virtual void onMessage(const MessageContext& context) = 0;
    // The reader matched (lost) a remote writer: the peer's sending side.
    virtual void onConnectionMatched(const CInstanceHandle& handle) = 0;
    virtual void onConnectionLosted(const CInstanceHandle& handle) = 0;
    // The writer matched (lost) a remote reader.
    virtual void onPublicationMatched(const CInstanceHandle&) {}
    virtual void onPublicationLosted(const CInstanceHandle&) {}
    // Whether messages of this writer are taken; a refused one is neither
    // copied nor expanded.
    virtual bool acceptsWriter(const CInstanceHandle&) { return true; }
    // The same for one message, before it is copied or expanded.
    virtual bool acceptsMessage(const CInstanceHandle& writer, bool /*compressed*/) { return acceptsWriter(writer); }
    // After every wait of the loop: the longest the next one may last, in ms.
    virtual int onLoopTurn() { return 200; }
};

class CMessageLoop : public base::CThread {
public:
    CMessageLoop();
    ~CMessageLoop() override;

    // Before startLoop; the handler is not owned.
    void setHandler(CMessageHandler* handler);
    void startLoop(std::shared_ptr<CMessageReader>& reader);
    // Ends the loop and joins its thread; never from a handler callback.
    void exitLoop();
    void run() override;
    void handleDataAvailable(const base::CTimestamp& timestamp, CMessageHandler* handler);

private:
    std::atomic<bool> m_looping;
    std::atomic<bool> m_quit;
    std::shared_ptr<CMessageReader> m_reader;
    CMessageHandler* m_handler;
    // Kept between batches so that steady traffic reuses their storage.
    std::vector<MessageContext> m_messages;
};

}  // namespace net
