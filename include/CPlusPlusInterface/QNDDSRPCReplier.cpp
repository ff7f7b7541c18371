// The bodies of the replier TRep##Replier; included by generated code with
// TReq and TRep defined, inside the types' namespace.
#define QNDDS_RPC_REPLIER QNDDS_RPC_CAT(TRep, Replier)

QNDDS_RPC_REPLIER::QNDDS_RPC_REPLIER(ServiceParams& params, QNDDSRPCEntityListener* listener)
    : m_listener(listener), m_signalled(false), m_stopping(false)
{
    // The worker starts only once open has succeeded, because serve and drain use the reader that
    // open makes. After a failed open m_worker stays empty and the destructor skips the join.
    if (open(params, QNDDS_RPC_CAT(TRep, TypeSupport)::get_instance(), "_Reply",
             QNDDS_RPC_CAT(TReq, TypeSupport)::get_instance(), "_Request", true))
        m_worker = std::thread(&QNDDS_RPC_REPLIER::serve, this);
}

// The order matters: the worker is stopped and joined first, since it uses m_reader and
// m_listener, which close and delete then take away. It must not run on the worker itself, for
// instance from the listener, as a thread cannot join itself.
QNDDS_RPC_REPLIER::~QNDDS_RPC_REPLIER()
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_stopping = true;
    }
    m_wake.notify_all();
    if (m_worker.joinable())
        m_worker.join();
    close();
    delete m_listener;
}

void QNDDS_RPC_REPLIER::serve()
{
    std::unique_lock<std::mutex> lock(m_mutex);
    m_wake.wait_for(lock, std::chrono::milliseconds(50), [this] { return m_stopping; });
    while (!m_stopping) {
        // Cleared before drain, not after: a signal that comes while drain runs then stays set,
        // and the next wait returns at once instead of sleeping its 100 ms.
        m_signalled = false;
        lock.unlock();
        drain();
        lock.lock();
        // Requests whose arrival was not signalled are found on the next round.
        m_wake.wait_for(lock, std::chrono::milliseconds(100), [this] { return m_stopping || m_signalled; });
    }
}

void QNDDS_RPC_REPLIER::drain()
{
    QNDDS_RPC_CAT(TReq, DataReader)* reader = dynamic_cast<QNDDS_RPC_CAT(TReq, DataReader)*>(m_reader);
    if (reader == NULL || m_listener == NULL)
        return;
    for (int round = 0; round < kMaxRounds; ++round) {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            if (m_stopping)
                return;
        }
        QNDDS_RPC_CAT(TReq, Seq) waiting;
        DDS_SampleInfoSeq infos;
        // Reads one sample as a probe and leaves it in the reader, so that the listener can fetch
        // it with take_requests. Samples already read match too, so a request the listener leaves
        // behind is announced again, up to kMaxRounds times before serve waits.
        if (reader->read(waiting, infos, 1, DDS::ANY_SAMPLE_STATE, DDS::ANY_VIEW_STATE, DDS::ANY_INSTANCE_STATE) !=
            DDS::RETCODE_OK)
            return;
        // The probe's loan goes back before the listener runs, so drain holds none while the
        // listener takes.
        reader->return_loan(waiting, infos);
        m_listener->on_request_received(this);
    }
}

DDS_ReturnCode_t QNDDS_RPC_REPLIER::take_requests(QNDDS_RPC_CAT(TReq, Seq) & requests)
{
    QNDDS_RPC_CAT(TReq, DataReader)* reader = dynamic_cast<QNDDS_RPC_CAT(TReq, DataReader)*>(m_reader);
    if (reader == NULL)
        return DDS::RETCODE_PRECONDITION_NOT_MET;
    if (!m_valid.empty())
        return DDS::RETCODE_PRECONDITION_NOT_MET;  // the last requests are still lent
    DDS_ReturnCode_t rc =
        reader->take(m_taken, m_infos, 100, DDS::ANY_SAMPLE_STATE, DDS::ANY_VIEW_STATE, DDS::ANY_INSTANCE_STATE);
    if (rc != DDS::RETCODE_OK)
        return rc;
    // A sample without data (a requester gone) is no request.
    for (DDS_ULong i = 0; i < m_taken.length() && i < m_infos.length(); ++i)
        if (m_infos[i].valid_data)
            m_valid.push_back(&m_taken[i]);
    const DDS_ULong n = static_cast<DDS_ULong>(m_valid.size());
    // The caller's sequence borrows m_valid's pointer array, so m_valid must not change until
    // return_loan. With three samples of which the second has no data, it holds the addresses of
    // m_taken[0] and m_taken[2], and n is 2. If nothing is lent, the reader gets its samples back
    // here, as the caller has nothing to return.
    if (n == 0 || !requests.loan_discontiguous(m_valid.data(), n, n)) {
        m_valid.clear();
        reader->return_loan(m_taken, m_infos);
        return n == 0 ? DDS::RETCODE_NO_DATA : DDS::RETCODE_PRECONDITION_NOT_MET;
    }
    return DDS::RETCODE_OK;
}

DDS_ReturnCode_t QNDDS_RPC_REPLIER::return_loan(QNDDS_RPC_CAT(TReq, Seq) & requests)
{
    QNDDS_RPC_CAT(TReq, DataReader)* reader = dynamic_cast<QNDDS_RPC_CAT(TReq, DataReader)*>(m_reader);
    if (reader == NULL || m_valid.empty())
        return DDS::RETCODE_PRECONDITION_NOT_MET;
    // The caller's sequence lets go first, while the pointers it borrowed still exist. Emptying
    // m_valid is what lets take_requests run again.
    requests.unloan();
    m_valid.clear();
    return reader->return_loan(m_taken, m_infos);
}

DDS_ReturnCode_t QNDDS_RPC_REPLIER::send_reply(TRep& reply, const SampleIdentity_t& requestId)
{
    QNDDS_RPC_CAT(TRep, DataWriter)* writer = dynamic_cast<QNDDS_RPC_CAT(TRep, DataWriter)*>(m_writer);
    if (writer == NULL)
        return DDS::RETCODE_PRECONDITION_NOT_MET;
    // Overwrites the identity in the caller's reply; the requester compares it with that of its
    // last request and drops a reply that differs.
    reply.header.relatedRequestId = requestId;
    return writer->write(reply, DDS::HANDLE_NIL_NATIVE);
}

void QNDDS_RPC_REPLIER::dataAvailable()
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_signalled = true;
    }
    m_wake.notify_all();
}

#undef QNDDS_RPC_REPLIER
