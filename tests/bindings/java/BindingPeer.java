import Demo.Blob;
import Demo.BlobDataReader;
import Demo.BlobDataWriter;
import Demo.BlobSeq;
import Demo.BlobTypeSupport;
import Demo.Reading;
import Demo.ReadingDataReader;
import Demo.ReadingDataWriter;
import Demo.ReadingSeq;
import Demo.ReadingTypeSupport;
import com.qndds.domain.DomainParticipant;
import com.qndds.domain.DomainParticipantFactory;
import com.qndds.infrastructure.*;
import com.qndds.publication.DataWriterQos;
import com.qndds.publication.Publisher;
import com.qndds.subscription.DataReader;
import com.qndds.subscription.DataReaderListener;
import com.qndds.subscription.DataReaderQos;
import com.qndds.subscription.Subscriber;
import com.qndds.topic.Topic;
import com.qndds.topic.TypeSupport;
import java.util.concurrent.CountDownLatch;
import java.util.concurrent.TimeUnit;
import java.util.concurrent.atomic.AtomicInteger;

/**
 * The Java side of the binding's tests, one role per run:
 *   local D N       writer and reader in this process, N samples
 *   pub D N TOPIC   N Reading samples to TOPIC; sub D N TOPIC takes and checks them
 *   blobpub D / blobsub D   one Blob sample of 70,000 bytes
 *   keypub D TOPIC  one Reading of id 7
 *   listen D N TOPIC  takes N samples in a listener whose first call throws
 *   typecode D      prints the library's type code the Java Reading registers
 *   exitonly D      makes a reader and exits without clean-up
 * Prints "OK <role>" and exits 0 on success, prints the failure and exits 1.
 */
public class BindingPeer {
    static final long WAIT_MS = 60000;

    static void fail(String what) {
        System.out.println("FAIL " + what);
        System.out.flush();
        System.exit(1);
    }

    static void check(boolean ok, String what) {
        if (!ok) {
            fail(what);
        }
    }

    static Reading reading(int i) {
        Reading r = new Reading();
        r.id = i;
        r.name = "reading-" + i;
        r.values.length(3);
        for (int k = 0; k < 3; ++k) {
            r.values.set_at(k, i * 3 + k);
        }
        r.tags.length(2);
        r.tags.set_at(0, "t" + (i % 10));
        r.tags.set_at(1, "x");
        return r;
    }

    static boolean same(Reading a, Reading b) {
        if (a.id != b.id || !a.name.equals(b.name) || a.values.length() != b.values.length()
                || a.tags.length() != b.tags.length()) {
            return false;
        }
        for (int k = 0; k < a.values.length(); ++k) {
            if (!a.values.get_at(k).equals(b.values.get_at(k))) {
                return false;
            }
        }
        for (int k = 0; k < a.tags.length(); ++k) {
            if (!a.tags.get_at(k).equals(b.tags.get_at(k))) {
                return false;
            }
        }
        return true;
    }

    static DomainParticipant participant(int domain) {
        DomainParticipant dp = DomainParticipantFactory.get_instance().create_participant(domain,
                DomainParticipantFactory.PARTICIPANT_QOS_DEFAULT, null, StatusKind.STATUS_MASK_NONE);
        check(dp != null, "create participant");
        return dp;
    }

    static Topic topic(DomainParticipant dp, TypeSupport ts, String name) {
        check(ts.register_type(dp, null) == ReturnCode_t.RETCODE_OK, "register type");
        Topic t = dp.create_topic(name, ts.get_type_name(), DomainParticipant.TOPIC_QOS_DEFAULT, null,
                StatusKind.STATUS_MASK_NONE);
        check(t != null, "create topic");
        return t;
    }

    static <Q extends EndpointQos> Q reliable(Q q) {
        q.reliability.kind = ReliabilityQosPolicyKind.RELIABLE_RELIABILITY_QOS;
        q.reliability.max_blocking_time = new Duration_t(5, 0);
        q.history.kind = HistoryQosPolicyKind.KEEP_ALL_HISTORY_QOS;
        return q;
    }

    static Object writer(DomainParticipant dp, Topic t) {
        Publisher pub = dp.create_publisher(DomainParticipant.PUBLISHER_QOS_DEFAULT, null, StatusKind.STATUS_MASK_NONE);
        check(pub != null, "create publisher");
        DataWriterQos q = new DataWriterQos();
        check(pub.get_default_datawriter_qos(q) == ReturnCode_t.RETCODE_OK, "default writer qos");
        Object w = pub.create_datawriter(t, reliable(q), null, StatusKind.STATUS_MASK_NONE);
        check(w != null, "create writer");
        return w;
    }

    static DataReader reader(DomainParticipant dp, Topic t, DataReaderListener l, int mask) {
        Subscriber sub = dp.create_subscriber(DomainParticipant.SUBSCRIBER_QOS_DEFAULT, null,
                StatusKind.STATUS_MASK_NONE);
        check(sub != null, "create subscriber");
        DataReaderQos q = new DataReaderQos();
        check(sub.get_default_datareader_qos(q) == ReturnCode_t.RETCODE_OK, "default reader qos");
        DataReader r = sub.create_datareader(t, reliable(q), l, mask);
        check(r != null, "create reader");
        return r;
    }

    static void waitMatched(com.qndds.publication.DataWriterImpl<?> w, int count) {
        long end = System.nanoTime() + WAIT_MS * 1000000L;
        PublicationMatchedStatus s = new PublicationMatchedStatus();
        while (System.nanoTime() < end) {
            check(w.get_publication_matched_status(s) == ReturnCode_t.RETCODE_OK, "matched status");
            if (s.current_count >= count) {
                return;
            }
            Thread.onSpinWait();
            Thread.yield();
        }
        fail("no reader matched");
    }

    // Takes until count samples came or the wait ends; checks order and fields.
    static int takeReadings(ReadingDataReader r, int count, int[] next) {
        ReadingSeq data = new ReadingSeq();
        SampleInfoSeq infos = new SampleInfoSeq();
        ReturnCode_t rc = r.take(data, infos, Integer.MAX_VALUE, SampleStateKind.ANY_SAMPLE_STATE,
                ViewStateKind.ANY_VIEW_STATE, InstanceStateKind.ANY_INSTANCE_STATE);
        if (rc == ReturnCode_t.RETCODE_NO_DATA) {
            return 0;
        }
        check(rc == ReturnCode_t.RETCODE_OK, "take: " + rc);
        int got = 0;
        for (int i = 0; i < infos.length(); ++i) {
            if (!infos.get_at(i).valid_data) {
                continue;
            }
            check(same(data.get_at(i), reading(next[0])), "sample " + next[0] + " differs or is out of order (got id "
                    + data.get_at(i).id + ")");
            ++next[0];
            ++got;
        }
        check(r.return_loan(data, infos) == ReturnCode_t.RETCODE_OK, "return loan");
        return got;
    }

    static void cleanUp(DomainParticipant dp) {
        check(dp.delete_contained_entities() == ReturnCode_t.RETCODE_OK, "delete contained entities");
        check(DomainParticipantFactory.get_instance().delete_participant(dp) == ReturnCode_t.RETCODE_OK,
                "delete participant");
        check(DomainParticipantFactory.finalize_instance() == ReturnCode_t.RETCODE_OK, "finalize");
    }

    public static void main(String[] args) throws Exception {
        String role = args[0];
        int domain = Integer.parseInt(args[1]);
        DomainParticipant dp = participant(domain);
        TypeSupport ts = ReadingTypeSupport.get_instance();
        switch (role) {
        case "local": {
            int n = Integer.parseInt(args[2]);
            Topic t = topic(dp, ts, "java_local");
            ReadingDataWriter w = (ReadingDataWriter) writer(dp, t);
            ReadingDataReader r = (ReadingDataReader) reader(dp, t, null, StatusKind.STATUS_MASK_NONE);
            waitMatched(w, 1);
            for (int i = 0; i < n; ++i) {
                check(w.write(reading(i), InstanceHandle_t.HANDLE_NIL_NATIVE) == ReturnCode_t.RETCODE_OK, "write");
            }
            int[] next = {0};
            long end = System.nanoTime() + WAIT_MS * 1000000L;
            while (next[0] < n && System.nanoTime() < end) {
                takeReadings(r, n, next);
                Thread.yield();
            }
            check(next[0] == n, "took " + next[0] + " of " + n);
            break;
        }
        case "pub": {
            int n = Integer.parseInt(args[2]);
            Topic t = topic(dp, ts, args[3]);
            ReadingDataWriter w = (ReadingDataWriter) writer(dp, t);
            waitMatched(w, 1);
            for (int i = 0; i < n; ++i) {
                check(w.write(reading(i), InstanceHandle_t.HANDLE_NIL_NATIVE) == ReturnCode_t.RETCODE_OK, "write " + i);
            }
            check(w.wait_for_acknowledgments(new Duration_t(60, 0)) == ReturnCode_t.RETCODE_OK, "acknowledgments");
            break;
        }
        case "sub": {
            int n = Integer.parseInt(args[2]);
            Topic t = topic(dp, ts, args[3]);
            ReadingDataReader r = (ReadingDataReader) reader(dp, t, null, StatusKind.STATUS_MASK_NONE);
            System.out.println("READY");
            System.out.flush();
            int[] next = {0};
            long end = System.nanoTime() + WAIT_MS * 1000000L;
            while (next[0] < n && System.nanoTime() < end) {
                takeReadings(r, n, next);
                Thread.yield();
            }
            check(next[0] == n, "took " + next[0] + " of " + n);
            break;
        }
        case "keypub": {
            Topic t = topic(dp, ts, args[2]);
            ReadingDataWriter w = (ReadingDataWriter) writer(dp, t);
            waitMatched(w, 1);
            check(w.write(reading(7), InstanceHandle_t.HANDLE_NIL_NATIVE) == ReturnCode_t.RETCODE_OK, "write");
            check(w.wait_for_acknowledgments(new Duration_t(60, 0)) == ReturnCode_t.RETCODE_OK, "acknowledgments");
            break;
        }
        case "blobpub":
        case "blobsub": {
            TypeSupport bts = BlobTypeSupport.get_instance();
            Topic t = topic(dp, bts, "java_blob");
            if (role.equals("blobpub")) {
                BlobDataWriter w = (BlobDataWriter) writer(dp, t);
                waitMatched(w, 1);
                Blob b = new Blob();
                b.id = 3;
                b.t = 2.5;
                b.data.length(70000);
                for (int k = 0; k < 70000; ++k) {
                    b.data.set_at(k, (byte) (k * 7));
                }
                check(w.write(b, InstanceHandle_t.HANDLE_NIL_NATIVE) == ReturnCode_t.RETCODE_OK, "write blob");
                check(w.wait_for_acknowledgments(new Duration_t(60, 0)) == ReturnCode_t.RETCODE_OK, "acknowledgments");
            } else {
                BlobDataReader r = (BlobDataReader) reader(dp, t, null, StatusKind.STATUS_MASK_NONE);
                System.out.println("READY");
                System.out.flush();
                BlobSeq data = new BlobSeq();
                SampleInfoSeq infos = new SampleInfoSeq();
                long end = System.nanoTime() + WAIT_MS * 1000000L;
                boolean got = false;
                while (!got && System.nanoTime() < end) {
                    if (r.take(data, infos, 1, SampleStateKind.ANY_SAMPLE_STATE, ViewStateKind.ANY_VIEW_STATE,
                            InstanceStateKind.ANY_INSTANCE_STATE) == ReturnCode_t.RETCODE_OK && infos.length() == 1
                            && infos.get_at(0).valid_data) {
                        Blob b = data.get_at(0);
                        check(b.id == 3 && b.t == 2.5 && b.data.length() == 70000, "blob head");
                        for (int k = 0; k < 70000; ++k) {
                            check(b.data.get_at(k) == (byte) (k * 7), "blob byte " + k);
                        }
                        got = true;
                    }
                    Thread.yield();
                }
                check(got, "no blob arrived");
            }
            break;
        }
        case "listen": {
            int n = Integer.parseInt(args[2]);
            Topic t = topic(dp, ts, args[3]);
            CountDownLatch all = new CountDownLatch(n);
            AtomicInteger calls = new AtomicInteger();
            int[] next = {0};
            DataReaderListener l = new DataReaderListener() {
                public void on_requested_deadline_missed(DataReader d, RequestedDeadlineMissedStatus s) {
                }

                public void on_requested_incompatible_qos(DataReader d, RequestedIncompatibleQosStatus s) {
                }

                public void on_sample_rejected(DataReader d, SampleRejectedStatus s) {
                }

                public void on_liveliness_changed(DataReader d, LivelinessChangedStatus s) {
                }

                public void on_data_available(DataReader d) {
                    if (calls.getAndIncrement() == 0) {
                        throw new IllegalStateException("thrown by the test's listener");
                    }
                    int got = takeReadings((ReadingDataReader) d, n, next);
                    for (int i = 0; i < got; ++i) {
                        all.countDown();
                    }
                }

                public void on_data_arrived(DataReader d, Object o, SampleInfo i) {
                }

                public void on_sample_lost(DataReader d, SampleLostStatus s) {
                }

                public void on_subscription_matched(DataReader d, SubscriptionMatchedStatus s) {
                }
            };
            DataReader r = reader(dp, t, l, StatusKind.STATUS_MASK_ALL);
            System.out.println("READY");
            System.out.flush();
            check(all.await(WAIT_MS, TimeUnit.MILLISECONDS), "listener took " + next[0] + " of " + n);
            check(QNDDSNative.attached_threads() > 0, "no library thread was attached");
            check(r.set_listener(null, StatusKind.STATUS_MASK_NONE) == ReturnCode_t.RETCODE_OK, "unset listener");
            cleanUp(dp);
            check(QNDDSNative.attached_threads() == 0, QNDDSNative.attached_threads() + " threads left attached");
            System.out.println("OK " + role);
            return;
        }
        case "typecode": {
            String text = QNDDSNative.type_code_text(ts.native_type());
            check(text != null, "no type code");
            System.out.println("TYPECODE<" + text + ">");
            break;
        }
        case "exitonly": {
            Topic t = topic(dp, ts, "java_exitonly");
            reader(dp, t, null, StatusKind.STATUS_MASK_NONE);
            System.out.println("OK " + role);
            return; // no clean-up: the JVM must still exit
        }
        default:
            fail("unknown role " + role);
        }
        cleanUp(dp);
        System.out.println("OK " + role);
    }
}
