// The bodies of the requester TReq##Requester; included by generated code
// with TReq and TRep defined, inside the types' namespace.
#define QNDDS_RPC_REQUESTER QNDDS_RPC_CAT(TReq, Requester)

QNDDS_RPC_REQUESTER::QNDDS_RPC_REQUESTER(ClientParams& params, QNDDSRPCEntityListener*)
    : m_lastId(), m_sequence(0), m_pending(false), m_unheard(false), m_held(false), m_writing(false)
{
    // Both samples are initialized before open, since a reply may arrive as soon as the reader
    // exists and dataAvailable copies into m_reply.
    QNDDS_RPC_CAT(TReq, Initialize)(&m_request);
    QNDDS_RPC_CAT(TRep, Initialize)(&m_reply);
    open(params, QNDDS_RPC_CAT(TReq, TypeSupport)::get_instance(), "_Request",
         QNDDS_RPC_CAT(TRep, TypeSupport)::get_instance(), "_Reply", false);
}

QNDDS_RPC_REQUESTER::~QNDDS_RPC_REQUESTER()
{
    // Closed before the samples are finalized, because a callback could still copy into m_reply.
    close();
    QNDDS_RPC_CAT(TRep, Finalize)(&m_reply);
    QNDDS_RPC_CAT(TReq, Finalize)(&m_request);
}

// No middleware call is made while m_mutex is held: the middleware calls the
// listener operations, which take it, under locks of its own.
DDS_ReturnCode_t QNDDS_RPC_REQUESTER::send_request(TReq& request)
{
    QNDDS_RPC_CAT(TReq, DataWriter)* writer = dynamic_cast<QNDDS_RPC_CAT(TReq, DataWriter)*>(m_writer);
    if (writer == NULL)
        return DDS::RETCODE_PRECONDITION_NOT_MET;
    const DDS_InstanceHandle_t self = m_writer->get_instance_handle();
    DDS_PublicationMatchedStatus matched;
    // Read before the write, so a service that appears between the two still counts as absent: the
    // request may then go out twice, but it is not left unsent to that service.
    m_writer->get_publication_matched_status(matched);
    std::unique_lock<std::mutex> lock(m_mutex);
    memcpy(request.header.requestId.writer_guid, self.value, sizeof request.header.requestId.writer_guid);
    request.header.requestId.sequence_number = ++m_sequence;
    m_lastId = request.header.requestId;
    // A reply to an earlier request that was not taken yet is given up here.
    m_held = false;
    // Set before the write, because the reply can arrive before write returns and dataAvailable
    // drops replies while nothing is pending.
    m_pending = true;
    // Keeps a copy of its own for resendIfUnheard, which may write it after the caller's request
    // is gone.
    if (!QNDDS_RPC_CAT(TReq, CopyEx)(&m_request, &request, NULL)) {
        m_pending = false;
        return DDS::RETCODE_OUT_OF_RESOURCES;
    }
    m_unheard = matched.current_count == 0;
    lock.unlock();
    DDS_ReturnCode_t rc = writer->write(request, DDS::HANDLE_NIL_NATIVE);
    if (rc != DDS::RETCODE_OK) {
        lock.lock();
        m_pending = false;
    }
    return rc;
}

// Called with the lock held and returns with it held, but releases it around the middleware calls,
// so the caller must check its state again. True means that nothing failed, including when there
// was nothing to send; m_writing keeps a second waiter from sending the same request meanwhile.
bool QNDDS_RPC_REQUESTER::resendIfUnheard(std::unique_lock<std::mutex>& lock)
{
    if (!m_unheard || m_writing)
        return true;
    m_writing = true;
    lock.unlock();
    DDS_PublicationMatchedStatus matched;
    m_writer->get_publication_matched_status(matched);
    // Written before any service was there: nobody has it, send it again.
    const bool resend = matched.current_count > 0;
    DDS_ReturnCode_t rc = DDS::RETCODE_OK;
    // The cast needs no null check: m_unheard becomes true only in send_request, after the same
    // cast has succeeded.
    if (resend)
        rc = dynamic_cast<QNDDS_RPC_CAT(TReq, DataWriter)*>(m_writer)->write(m_request, DDS::HANDLE_NIL_NATIVE);
    lock.lock();
    m_writing = false;
    if (resend)
        m_unheard = false;
    return rc == DDS::RETCODE_OK;
}

DDS_ReturnCode_t QNDDS_RPC_REQUESTER::wait_for_replies(const Duration_t& timeout)
{
    if (!is_valid())
        return DDS::RETCODE_PRECONDITION_NOT_MET;
    // Fixed once on the steady clock, so that neither wakeups nor clock changes stretch the wait.
    // With a timeout of 250 ms the rounds below end at about 100, 200 and 250 ms.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(timeout.sec) +
                          std::chrono::nanoseconds(timeout.nanosec);
    std::unique_lock<std::mutex> lock(m_mutex);
    // With no request awaited and no reply held, waiting could not succeed. A timeout leaves
    // m_pending set, so a later call can still wait for the same reply.
    if (!m_pending && !m_held)
        return DDS::RETCODE_PRECONDITION_NOT_MET;
    while (!m_held) {
        if (!resendIfUnheard(lock))
            return DDS::RETCODE_ERROR;
        // The reply may have come while resendIfUnheard had released the lock; its notification is
        // past, so waiting now would sleep a round for nothing.
        if (m_held)
            break;
        if (std::chrono::steady_clock::now() >= deadline)
            return DDS::RETCODE_TIMEOUT;
        // A reply whose arrival was not signalled is taken here.
        const auto next = std::min(deadline, std::chrono::steady_clock::now() + std::chrono::milliseconds(100));
        if (m_changed.wait_until(lock, next) == std::cv_status::timeout && !m_held) {
            // dataAvailable locks m_mutex itself, and a std::mutex cannot be locked twice by one
            // thread.
            lock.unlock();
            dataAvailable();
            lock.lock();
        }
    }
    return DDS::RETCODE_OK;
}

DDS_ReturnCode_t QNDDS_RPC_REQUESTER::take_reply(TRep& reply)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (!m_held)
        return DDS::RETCODE_NO_DATA;
    // The reply counts as taken even if the copy fails; the next call returns RETCODE_NO_DATA.
    m_held = false;
    return QNDDS_RPC_CAT(TRep, CopyEx)(&reply, &m_reply, NULL) ? DDS::RETCODE_OK : DDS::RETCODE_OUT_OF_RESOURCES;
}

// Runs on the middleware's call and also from wait_for_replies, perhaps at the same time, so the
// loaned sequences are locals and only the matching is done under the lock. It takes batches of up
// to 100 until take returns something other than RETCODE_OK. If the last request has sequence
// number 5 and replies for 4, 5 and 5 arrive, the first does not match, the second is copied, and
// the third is dropped because m_pending is false by then.
void QNDDS_RPC_REQUESTER::dataAvailable()
{
    QNDDS_RPC_CAT(TRep, DataReader)* reader = dynamic_cast<QNDDS_RPC_CAT(TRep, DataReader)*>(m_reader);
    if (reader == NULL)
        return;
    bool got = false;
    for (;;) {
        QNDDS_RPC_CAT(TRep, Seq) replies;
        DDS_SampleInfoSeq infos;
        if (reader->take(replies, infos, 100, DDS::ANY_SAMPLE_STATE, DDS::ANY_VIEW_STATE, DDS::ANY_INSTANCE_STATE) !=
            DDS::RETCODE_OK)
            break;
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            for (DDS_ULong i = 0; i < replies.length() && i < infos.length(); ++i) {
                // Replies to other requesters and to earlier requests are dropped.
                if (!infos[i].valid_data || !m_pending || !(replies[i].header.relatedRequestId == m_lastId))
                    continue;
                if (QNDDS_RPC_CAT(TRep, CopyEx)(&m_reply, &replies[i], NULL)) {
                    m_held = true;
                    m_pending = false;
                    got = true;
                }
            }
        }
        reader->return_loan(replies, infos);
    }
    if (got)
        m_changed.notify_all();
}

// Changes no state: a waiter that wakes reads the match count again in resendIfUnheard. Passing
// through the mutex keeps the notification from falling between a waiter's last check under the
// lock and its wait. A match that comes while the waiter has the lock released is found in its
// next round, at most about 100 ms later.
void QNDDS_RPC_REQUESTER::publicationMatched()
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
    }
    m_changed.notify_all();
}

#undef QNDDS_RPC_REQUESTER
