package com.qndds.rpc;

import com.qndds.infrastructure.Duration_t;
import com.qndds.infrastructure.InstanceHandle_t;
import com.qndds.infrastructure.InstanceStateKind;
import com.qndds.infrastructure.PublicationMatchedStatus;
import com.qndds.infrastructure.QNSequence;
import com.qndds.infrastructure.ReturnCode_t;
import com.qndds.infrastructure.SampleInfoSeq;
import com.qndds.infrastructure.SampleStateKind;
import com.qndds.infrastructure.ViewStateKind;
import com.qndds.publication.DataWriterImpl;
import com.qndds.rpc.idl.SampleIdentity_t;
import com.qndds.subscription.DataReaderImpl;
import com.qndds.topic.TypeSupport;
import java.security.SecureRandom;
import java.util.Arrays;

/**
 * The client end of a service: writes requests on "S_Request" and reads
 * replies on "S_Reply". Each request is stamped with this requester's
 * identity and a new number; only the reply that answers the last request is
 * kept, every other one is dropped.
 */
public class QNDDSRequester<TReq extends QNDDSRequesterType, TRep extends QNDDSReplierType,
        TRepSeq extends QNSequence<TRep>, TReqWriter extends DataWriterImpl<TReq>,
        TRepReader extends DataReaderImpl<TRep, TRepSeq>, TReqTS extends TypeSupport,
        TRepTS extends TypeSupport> extends QNDDSRPCEntity {
    private static final SecureRandom IDS = new SecureRandom();
    private final byte[] guid = new byte[16];
    private final SampleIdentity_t lastId = new SampleIdentity_t();
    private final TypeSupport replyType;
    private final Class<?> replySeqClass;
    private long sequence;
    private boolean pending;
    private boolean unheard;
    private boolean held;
    private TReq request;
    private Object reply;

    public QNDDSRequester(RequesterParams params, QNDDSRPCEntityListener listener) {
        IDS.nextBytes(guid);
        TypeSupport requestType = typeSupportOf(typeArgument(QNDDSRequester.class, 5));
        replyType = typeSupportOf(typeArgument(QNDDSRequester.class, 6));
        replySeqClass = typeArgument(QNDDSRequester.class, 2);
        if (replyType != null) {
            reply = replyType.create_sampleI();
        }
        open(params, requestType, "_Request", replyType, "_Reply", false);
    }

    @SuppressWarnings("unchecked")
    private TReqWriter typedWriter() {
        return (TReqWriter) writer;
    }

    @SuppressWarnings("unchecked")
    private TRepReader typedReader() {
        return (TRepReader) reader;
    }

    private int matched() {
        PublicationMatchedStatus s = new PublicationMatchedStatus();
        return typedWriter().get_publication_matched_status(s) == ReturnCode_t.RETCODE_OK ? s.current_count : 0;
    }

    /** Stamps the request with a new identity and writes it. */
    public ReturnCode_t send_request(TReq req) {
        if (req == null) {
            return ReturnCode_t.RETCODE_BAD_PARAMETER;
        }
        if (!is_valid()) {
            return ReturnCode_t.RETCODE_PRECONDITION_NOT_MET;
        }
        boolean none = matched() == 0;
        synchronized (changed) {
            SampleIdentity_t id = req.get_header().requestId;
            id.writer_guid = guid.clone();
            id.sequence_number = ++sequence;
            lastId.copy(id);
            held = false;
            pending = true;
            request = req;
            unheard = none;
        }
        ReturnCode_t rc = typedWriter().write(req, InstanceHandle_t.HANDLE_NIL_NATIVE);
        if (rc != ReturnCode_t.RETCODE_OK) {
            synchronized (changed) {
                pending = false;
            }
        }
        return rc;
    }

    /** A request written before any service was matched is written again once one is. */
    private ReturnCode_t resendIfUnheard() {
        TReq again;
        synchronized (changed) {
            if (!unheard) {
                return ReturnCode_t.RETCODE_OK;
            }
            again = request;
        }
        if (matched() == 0) {
            return ReturnCode_t.RETCODE_OK;
        }
        synchronized (changed) {
            unheard = false;
        }
        return typedWriter().write(again, InstanceHandle_t.HANDLE_NIL_NATIVE);
    }

    /** RETCODE_OK once the reply to the last request is held; RETCODE_TIMEOUT after timeout. */
    public ReturnCode_t wait_for_replies(Duration_t timeout) {
        if (!is_valid() || timeout == null) {
            return ReturnCode_t.RETCODE_PRECONDITION_NOT_MET;
        }
        long deadline = System.nanoTime() + timeout.sec * 1000000000L + (timeout.nanosec & 0xffffffffL);
        synchronized (changed) {
            if (!pending && !held) {
                return ReturnCode_t.RETCODE_PRECONDITION_NOT_MET;
            }
        }
        for (;;) {
            if (resendIfUnheard() != ReturnCode_t.RETCODE_OK) {
                return ReturnCode_t.RETCODE_ERROR;
            }
            takeReplies();
            synchronized (changed) {
                if (held) {
                    return ReturnCode_t.RETCODE_OK;
                }
                long left = deadline - System.nanoTime();
                if (left <= 0) {
                    return ReturnCode_t.RETCODE_TIMEOUT;
                }
                // An arrival that was not signalled is taken on the next round.
                if (!signalled) {
                    try {
                        changed.wait(Math.max(1, Math.min(100, left / 1000000)));
                    } catch (InterruptedException e) {
                        Thread.currentThread().interrupt();
                        return ReturnCode_t.RETCODE_ERROR;
                    }
                }
                signalled = false;
            }
        }
    }

    private static boolean same(SampleIdentity_t a, SampleIdentity_t b) {
        return a.sequence_number == b.sequence_number && Arrays.equals(a.writer_guid, b.writer_guid);
    }

    @SuppressWarnings("unchecked")
    private void takeReplies() {
        TRepSeq replies;
        try {
            replies = (TRepSeq) replySeqClass.getDeclaredConstructor().newInstance();
        } catch (ReflectiveOperationException | RuntimeException e) {
            return;
        }
        SampleInfoSeq infos = new SampleInfoSeq();
        for (;;) {
            ReturnCode_t rc = typedReader().take(replies, infos, 100, SampleStateKind.ANY_SAMPLE_STATE,
                    ViewStateKind.ANY_VIEW_STATE, InstanceStateKind.ANY_INSTANCE_STATE);
            if (rc != ReturnCode_t.RETCODE_OK) {
                return;
            }
            synchronized (changed) {
                for (int i = 0; i < replies.length() && i < infos.length(); ++i) {
                    TRep r = replies.get_at(i);
                    // Replies to other requesters and to earlier requests are dropped.
                    if (!infos.get_at(i).valid_data || !pending || !same(r.get_header().relatedRequestId, lastId)) {
                        continue;
                    }
                    if (replyType.copy_sampleI(reply, r) > 0) {
                        held = true;
                        pending = false;
                    }
                }
            }
            typedReader().return_loan(replies, infos);
        }
    }

    /** Copies the held reply out; RETCODE_NO_DATA when none is held. */
    public ReturnCode_t take_reply(TRep rep) {
        if (rep == null) {
            return ReturnCode_t.RETCODE_BAD_PARAMETER;
        }
        synchronized (changed) {
            if (!held) {
                return ReturnCode_t.RETCODE_NO_DATA;
            }
            held = false;
            return replyType.copy_sampleI(rep, reply) > 0 ? ReturnCode_t.RETCODE_OK
                                                           : ReturnCode_t.RETCODE_OUT_OF_RESOURCES;
        }
    }

    public ReturnCode_t destroy() {
        close();
        return ReturnCode_t.RETCODE_OK;
    }
}
