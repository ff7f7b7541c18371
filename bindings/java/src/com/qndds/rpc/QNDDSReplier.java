package com.qndds.rpc;

import com.qndds.infrastructure.InstanceHandle_t;
import com.qndds.infrastructure.InstanceStateKind;
import com.qndds.infrastructure.QNSequence;
import com.qndds.infrastructure.ReturnCode_t;
import com.qndds.infrastructure.SampleInfoSeq;
import com.qndds.infrastructure.SampleStateKind;
import com.qndds.infrastructure.ViewStateKind;
import com.qndds.publication.DataWriterImpl;
import com.qndds.rpc.idl.SampleIdentity_t;
import com.qndds.subscription.DataReaderImpl;
import com.qndds.topic.TypeSupport;

/**
 * The service end: reads requests on "S_Request" and writes replies on
 * "S_Reply". A thread of its own calls the listener whenever requests have
 * arrived, and every 100 ms for arrivals that were not signalled.
 */
public class QNDDSReplier<TReq extends QNDDSRequesterType, TRep extends QNDDSReplierType,
        TReqSeq extends QNSequence<TReq>, TRepWriter extends DataWriterImpl<TRep>,
        TReqReader extends DataReaderImpl<TReq, TReqSeq>, TReqTS extends TypeSupport,
        TRepTS extends TypeSupport> extends QNDDSRPCEntity {
    private final QNDDSRPCEntityListener listener;
    private Thread worker;
    private boolean stopping;

    public QNDDSReplier(ReplierParams params, QNDDSRPCEntityListener listener) {
        this.listener = listener;
        TypeSupport requestType = typeSupportOf(typeArgument(QNDDSReplier.class, 5));
        TypeSupport replyType = typeSupportOf(typeArgument(QNDDSReplier.class, 6));
        if (open(params, replyType, "_Reply", requestType, "_Request", true) && listener != null) {
            worker = new Thread(this::serve, "QNDDSReplier " + params.service_name());
            worker.setDaemon(true);
            worker.start();
        }
    }

    private void serve() {
        for (;;) {
            synchronized (changed) {
                if (stopping) {
                    return;
                }
            }
            listener.on_request_received(this);
            synchronized (changed) {
                if (!signalled && !stopping) {
                    try {
                        changed.wait(100);
                    } catch (InterruptedException e) {
                        return;
                    }
                }
                signalled = false;
            }
        }
    }

    @SuppressWarnings("unchecked")
    private TReqReader typedReader() {
        return (TReqReader) reader;
    }

    @SuppressWarnings("unchecked")
    private TRepWriter typedWriter() {
        return (TRepWriter) writer;
    }

    /** Takes up to max_samples requests; samples without data (a requester gone) are left out. */
    public ReturnCode_t take_requests(TReqSeq requests, int max_samples) {
        if (requests == null) {
            return ReturnCode_t.RETCODE_BAD_PARAMETER;
        }
        if (!is_valid()) {
            return ReturnCode_t.RETCODE_PRECONDITION_NOT_MET;
        }
        SampleInfoSeq infos = new SampleInfoSeq();
        ReturnCode_t rc = typedReader().take(requests, infos, max_samples, SampleStateKind.ANY_SAMPLE_STATE,
                ViewStateKind.ANY_VIEW_STATE, InstanceStateKind.ANY_INSTANCE_STATE);
        if (rc != ReturnCode_t.RETCODE_OK) {
            return rc;
        }
        int kept = 0;
        for (int i = 0; i < requests.length() && i < infos.length(); ++i) {
            if (infos.get_at(i).valid_data) {
                TReq r = requests.get_at(i);
                requests.set_at(i, requests.get_at(kept));
                requests.set_at(kept++, r);
            }
        }
        requests.length(kept);
        return kept == 0 ? ReturnCode_t.RETCODE_NO_DATA : ReturnCode_t.RETCODE_OK;
    }

    /** Writes the reply stamped with the identity of the request it answers. */
    public ReturnCode_t send_reply(TRep reply, SampleIdentity_t requestId) {
        if (reply == null || requestId == null) {
            return ReturnCode_t.RETCODE_BAD_PARAMETER;
        }
        if (!is_valid()) {
            return ReturnCode_t.RETCODE_PRECONDITION_NOT_MET;
        }
        reply.get_header().relatedRequestId.copy(requestId);
        return typedWriter().write(reply, InstanceHandle_t.HANDLE_NIL_NATIVE);
    }

    public ReturnCode_t destroy() {
        Thread w;
        synchronized (changed) {
            stopping = true;
            changed.notifyAll();
            w = worker;
            worker = null;
        }
        if (w != null && w != Thread.currentThread()) {
            try {
                w.join();
            } catch (InterruptedException e) {
                Thread.currentThread().interrupt();
            }
        }
        close();
        return ReturnCode_t.RETCODE_OK;
    }
}
