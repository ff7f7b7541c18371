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
import com.qndds.subscription.DataReaderQos;
import com.qndds.subscription.Subscriber;
import com.qndds.topic.Topic;

/**
 * The Java half of JavaBinding_bench: "pub D N" writes N Reading samples as
 * fast as the reliable writer takes them; "sub D N" takes them and prints
 * "RATE <samples per second>" from its first sample to its last. Both warm
 * the coding paths up first.
 */
public class JavaBindingBench {
    static void need(boolean ok, String what) {
        if (!ok) {
            System.out.println("FAIL " + what);
            System.exit(1);
        }
    }

    static Reading sample(int id) {
        Reading r = new Reading();
        r.id = id;
        r.name = "bench";
        r.values.length(4);
        for (int k = 0; k < 4; ++k) {
            r.values.set_at(k, k);
        }
        r.tags.length(1);
        r.tags.set_at(0, "tag");
        return r;
    }

    // The JIT compiles the coding paths before anything is timed, as in JavaCodec_bench.
    static void warmUp(ReadingTypeSupport ts) {
        long out = CDRSerializer.create(256, true);
        Reading r = sample(1);
        Reading back = new Reading();
        for (int i = 0; i < 50000; ++i) {
            CDRSerializer.reset(out);
            need(ts.serializeI(r, out) >= 0, "warm-up serialize");
            long in = CDRDeserializer.create(CDRSerializer.buffer(out), 0, CDRSerializer.get_length(out), true);
            need(ts.deserializeI(back, in) >= 0, "warm-up deserialize");
            CDRDeserializer.destroy(in);
        }
        CDRSerializer.destroy(out);
    }

    public static void main(String[] args) throws Exception {
        boolean pub = args[0].equals("pub");
        int domain = Integer.parseInt(args[1]);
        int n = Integer.parseInt(args[2]);
        DomainParticipant dp = DomainParticipantFactory.get_instance().create_participant(domain,
                DomainParticipantFactory.PARTICIPANT_QOS_DEFAULT, null, StatusKind.STATUS_MASK_NONE);
        need(dp != null, "participant");
        ReadingTypeSupport ts = (ReadingTypeSupport) ReadingTypeSupport.get_instance();
        need(ts.register_type(dp, null) == ReturnCode_t.RETCODE_OK, "register");
        Topic t = dp.create_topic("bench_java", ts.get_type_name(), DomainParticipant.TOPIC_QOS_DEFAULT, null,
                StatusKind.STATUS_MASK_NONE);
        need(t != null, "topic");
        warmUp(ts);
        long deadline = System.nanoTime() + 120_000_000_000L;
        if (pub) {
            Publisher p = dp.create_publisher(DomainParticipant.PUBLISHER_QOS_DEFAULT, null, StatusKind.STATUS_MASK_NONE);
            DataWriterQos q = new DataWriterQos();
            need(p.get_default_datawriter_qos(q) == ReturnCode_t.RETCODE_OK, "writer qos");
            q.reliability.kind = ReliabilityQosPolicyKind.RELIABLE_RELIABILITY_QOS;
            q.reliability.max_blocking_time = new Duration_t(5, 0);
            q.history.kind = HistoryQosPolicyKind.KEEP_ALL_HISTORY_QOS;
            ReadingDataWriter w = (ReadingDataWriter) p.create_datawriter(t, q, null, StatusKind.STATUS_MASK_NONE);
            need(w != null, "writer");
            PublicationMatchedStatus s = new PublicationMatchedStatus();
            while (System.nanoTime() < deadline && (w.get_publication_matched_status(s) != ReturnCode_t.RETCODE_OK
                    || s.current_count < 1)) {
                Thread.yield();
            }
            need(s.current_count >= 1, "no reader");
            Reading r = sample(0);
            for (int i = 0; i < n; ++i) {
                r.id = i;
                need(w.write(r, InstanceHandle_t.HANDLE_NIL_NATIVE) == ReturnCode_t.RETCODE_OK, "write");
            }
            need(w.wait_for_acknowledgments(new Duration_t(120, 0)) == ReturnCode_t.RETCODE_OK, "acknowledgments");
        } else {
            Subscriber sub = dp.create_subscriber(DomainParticipant.SUBSCRIBER_QOS_DEFAULT, null,
                    StatusKind.STATUS_MASK_NONE);
            DataReaderQos q = new DataReaderQos();
            need(sub.get_default_datareader_qos(q) == ReturnCode_t.RETCODE_OK, "reader qos");
            q.reliability.kind = ReliabilityQosPolicyKind.RELIABLE_RELIABILITY_QOS;
            q.history.kind = HistoryQosPolicyKind.KEEP_ALL_HISTORY_QOS;
            ReadingDataReader r = (ReadingDataReader) sub.create_datareader(t, q, null, StatusKind.STATUS_MASK_NONE);
            need(r != null, "reader");
            System.out.println("READY");
            System.out.flush();
            ReadingSeq data = new ReadingSeq();
            SampleInfoSeq infos = new SampleInfoSeq();
            int got = 0;
            long first = 0;
            while (got < n && System.nanoTime() < deadline) {
                if (r.take(data, infos, Integer.MAX_VALUE, SampleStateKind.ANY_SAMPLE_STATE,
                        ViewStateKind.ANY_VIEW_STATE, InstanceStateKind.ANY_INSTANCE_STATE) != ReturnCode_t.RETCODE_OK) {
                    Thread.yield();
                    continue;
                }
                if (got == 0) {
                    first = System.nanoTime();
                }
                got += infos.length();
                r.return_loan(data, infos);
            }
            need(got >= n, "took " + got + " of " + n);
            double secs = (System.nanoTime() - first) / 1e9;
            System.out.println("RATE " + (long) ((n - 1) / secs));
        }
        dp.delete_contained_entities();
        DomainParticipantFactory.get_instance().delete_participant(dp);
        DomainParticipantFactory.finalize_instance();
    }
}
