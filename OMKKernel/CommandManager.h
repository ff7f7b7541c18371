#pragma once
// Hands the kernel commands (INIT, START, STOP, ...) to the model, by its
// command callback or for the model to read, and sends each command's
// result to the task server.
#include <atomic>
#include <cstdint>
#include <list>

#include "Function.h"
#include "OMKKernel/OMKKernel.h"
#include "QNBase/QNByteArray.h"
#include "QNBase/QNMutex.h"
#include "QNBase/QNWaitCondition.h"

class CServerManager;

class CCommandManager {
public:
    enum UpdateFlag { CmdNot = 0, CmdUpdate = 1, CmdCalledback = 2 };

    CCommandManager();
    // Deletes the callbacker and the blocks read never gave back.
    ~CCommandManager();
    CCommandManager(const CCommandManager&) = delete;
    CCommandManager& operator=(const CCommandManager&) = delete;

    void setServer(CServerManager* server) { m_server = server; }
    void setPassive(bool passive) { m_passive.store(passive); }
    // Deletes the callbacker held so far (null allowed).
    void setCallback(CCommandCallbacker* cb);

    void initialize();
    // Ends every wait with 1 and forgets the current command.
    void release();

    // Records the command and delivers it; safe to call from the model's own
    // command callback.
    void command(long long sequenceNo, _OMKCommandType type, const base::CByteArray& extraData);
    _OMKReturnCode read(_OMKCommandData* data, int waitMs);
    void end(const _OMKCommandData* data, int retcode, const char* errorString);
    _OMKReturnCode waitInitCommand(int waitMs);
    void endInitCommand(int retcode, const char* errorString);
    // The command result (301/43); type is not sent.
    void sendCommandResult(long long seqNo, _OMKCommandType type, int retcode, const char* errorString);

    bool running() const { return running_.load(); }

private:
    CServerManager* m_server;
    std::atomic<bool> running_;
    std::atomic<bool> m_passive;
    base::CMutex m_mutex;
    base::CWaitCondition m_cond;
    // Replaced only before join; read on the delivering thread.
    std::atomic<CCommandCallbacker*> m_callback;
    _OMKCommandData m_cmd;
    // The task server's full number of the current command.
    long long m_sequenceNo;
    // The full number of the command read last handed out.
    long long m_readSequenceNo;
    bool m_skipCommandInit;
    bool m_recvCommandInit;
    base::CByteArray m_extraData;
    UpdateFlag m_updateFlag;
    std::list<char*> m_pointers;
};
