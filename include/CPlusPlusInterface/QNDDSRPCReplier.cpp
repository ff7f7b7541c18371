// The bodies of the replier TRep##Replier; included by generated code with
// TReq and TRep defined, inside the types' namespace.
#define QNDDS_RPC_REPLIER QNDDS_RPC_CAT(TRep, Replier)

QNDDS_RPC_REPLIER::QNDDS_RPC_REPLIER(ServiceParams& params, QNDDSRPCEntityListener* listener) : m_listener(listener)
{
    open(params, QNDDS_RPC_CAT(TRep, TypeSupport)::get_instance(), "_Reply",
         QNDDS_RPC_CAT(TReq, TypeSupport)::get_instance(), "_Request", true);
}

QNDDS_RPC_REPLIER::~QNDDS_RPC_REPLIER()
{
    close();
    delete m_listener;
}

DDS_ReturnCode_t QNDDS_RPC_REPLIER::take_requests(QNDDS_RPC_CAT(TReq, Seq) & requests)
{
    QNDDS_RPC_CAT(TReq, DataReader)* reader = dynamic_cast<QNDDS_RPC_CAT(TReq, DataReader)*>(m_reader);
    if (reader == NULL)
        return DDS::RETCODE_PRECONDITION_NOT_MET;
    DDS_ReturnCode_t rc =
        reader->take(requests, m_infos, 100, DDS::ANY_SAMPLE_STATE, DDS::ANY_VIEW_STATE, DDS::ANY_INSTANCE_STATE);
    if (rc != DDS::RETCODE_OK)
        return rc;
    // A sample without data (a requester gone) becomes an unknown operation
    // from nobody, whose reply send_reply drops.
    for (DDS_ULong i = 0; i < requests.length() && i < m_infos.length(); ++i) {
        if (!m_infos[i].valid_data) {
            memset(&requests[i].header, 0, sizeof requests[i].header);
            requests[i].data._d = static_cast<decltype(requests[i].data._d)>(-1);
        }
    }
    return rc;
}

DDS_ReturnCode_t QNDDS_RPC_REPLIER::return_loan(QNDDS_RPC_CAT(TReq, Seq) & requests)
{
    QNDDS_RPC_CAT(TReq, DataReader)* reader = dynamic_cast<QNDDS_RPC_CAT(TReq, DataReader)*>(m_reader);
    if (reader == NULL)
        return DDS::RETCODE_PRECONDITION_NOT_MET;
    return reader->return_loan(requests, m_infos);
}

DDS_ReturnCode_t QNDDS_RPC_REPLIER::send_reply(TRep& reply, const SampleIdentity_t& requestId)
{
    QNDDS_RPC_CAT(TRep, DataWriter)* writer = dynamic_cast<QNDDS_RPC_CAT(TRep, DataWriter)*>(m_writer);
    if (writer == NULL)
        return DDS::RETCODE_PRECONDITION_NOT_MET;
    if (requestId.sequence_number == 0)
        return DDS::RETCODE_OK;
    reply.header.relatedRequestId = requestId;
    return writer->write(reply, DDS::HANDLE_NIL_NATIVE);
}

void QNDDS_RPC_REPLIER::dataAvailable()
{
    if (m_listener != NULL)
        m_listener->on_request_received(this);
}

#undef QNDDS_RPC_REPLIER
