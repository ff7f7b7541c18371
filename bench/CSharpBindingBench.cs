// The C# half of CSharpBinding_bench: "pub D N" writes N Reading samples as
// fast as the reliable writer takes them; "sub D N" takes them and prints
// "RATE <samples per second>" from its first sample to its last. Both warm
// the coding paths up first.
using System;
using System.Diagnostics;
using System.Threading;
using QNDDS_CSharp;
using QNDDS_CSharp.Demo;

class CSharpBindingBench
{
    static void Need(bool ok, string what)
    {
        if (!ok) {
            Console.WriteLine("FAIL " + what);
            Environment.Exit(1);
        }
    }

    static Reading Sample(int id)
    {
        Reading r = new Reading();
        r.id = id;
        r.name = "bench";
        r.values.length(4);
        for (uint k = 0; k < 4; ++k)
            r.values.set_at(k, (int)k);
        r.tags.length(1);
        r.tags.set_at(0, "tag");
        return r;
    }

    // The JIT compiles the coding paths before anything is timed.
    static void WarmUp(ReadingTypeSupport ts)
    {
        byte[] buf = new byte[256];
        Reading r = Sample(1);
        for (int i = 0; i < 50000; ++i) {
            Serializer cdr = new Serializer(buf, true);
            Need(ts.serialize(r, cdr) >= 0, "warm-up serialize");
            Need(ts.deserialize(new Reading(), new Deserializer(buf, 0, cdr.written(), true)) >= 0, "warm-up deserialize");
        }
    }

    static int Main(string[] args)
    {
        bool pub = args[0] == "pub";
        uint domain = uint.Parse(args[1]);
        int n = int.Parse(args[2]);
        DomainParticipant dp = DomainParticipantFactory.get_instance().create_participant(
            domain, Constants.DOMAINPARTICIPANT_QOS_DEFAULT, null, Constants.STATUS_MASK_NONE);
        Need(dp != null, "participant");
        ReadingTypeSupport ts = ReadingTypeSupport.get_instance();
        Need(ts.register_type(dp, null) == ReturnCode_t.RETCODE_OK, "register");
        Topic t = dp.create_topic("bench_csharp", ts.get_type_name(), Constants.TOPIC_QOS_DEFAULT, null,
                                  Constants.STATUS_MASK_NONE);
        Need(t != null, "topic");
        WarmUp(ts);
        Stopwatch clock = Stopwatch.StartNew();
        const long limitMs = 120000;
        if (pub) {
            Publisher p = dp.create_publisher(Constants.PUBLISHER_QOS_DEFAULT, null, Constants.STATUS_MASK_NONE);
            DataWriterQos q = new DataWriterQos();
            Need(p.get_default_datawriter_qos(q) == ReturnCode_t.RETCODE_OK, "writer qos");
            q.reliability.kind = ReliabilityQosPolicyKind.RELIABLE_RELIABILITY_QOS;
            q.reliability.max_blocking_time = new Duration_t(5, 0);
            q.history.kind = HistoryQosPolicyKind.KEEP_ALL_HISTORY_QOS;
            ReadingDataWriter w = (ReadingDataWriter)p.create_datawriter(t, q, null, Constants.STATUS_MASK_NONE);
            Need(w != null, "writer");
            PublicationMatchedStatus s = new PublicationMatchedStatus();
            while (clock.ElapsedMilliseconds < limitMs &&
                   (w.get_publication_matched_status(s) != ReturnCode_t.RETCODE_OK || s.current_count < 1))
                Thread.Yield();
            Need(s.current_count >= 1, "no reader");
            Reading r = Sample(0);
            for (int i = 0; i < n; ++i) {
                r.id = i;
                Need(w.write(r, InstanceHandle_t.HANDLE_NIL_NATIVE) == ReturnCode_t.RETCODE_OK, "write");
            }
            Need(w.wait_for_acknowledgments(new Duration_t(120, 0)) == ReturnCode_t.RETCODE_OK, "acknowledgments");
        } else {
            Subscriber sub = dp.create_subscriber(Constants.SUBSCRIBER_QOS_DEFAULT, null, Constants.STATUS_MASK_NONE);
            DataReaderQos q = new DataReaderQos();
            Need(sub.get_default_datareader_qos(q) == ReturnCode_t.RETCODE_OK, "reader qos");
            q.reliability.kind = ReliabilityQosPolicyKind.RELIABLE_RELIABILITY_QOS;
            q.history.kind = HistoryQosPolicyKind.KEEP_ALL_HISTORY_QOS;
            ReadingDataReader r = (ReadingDataReader)sub.create_datareader(t, q, null, Constants.STATUS_MASK_NONE);
            Need(r != null, "reader");
            Console.WriteLine("READY");
            ReadingSeq data = new ReadingSeq();
            SampleInfoSeq infos = new SampleInfoSeq();
            int got = 0;
            Stopwatch since = new Stopwatch();
            while (got < n && clock.ElapsedMilliseconds < limitMs) {
                if (r.take(data, infos, Int32.MaxValue, Constants.ANY_SAMPLE_STATE, Constants.ANY_VIEW_STATE,
                           Constants.ANY_INSTANCE_STATE) != ReturnCode_t.RETCODE_OK) {
                    Thread.Yield();
                    continue;
                }
                if (got == 0)
                    since.Start();
                got += (int)infos.length();
                r.return_loan(data, infos);
            }
            Need(got >= n, "took " + got + " of " + n);
            Console.WriteLine("RATE " + (long)((n - 1) / since.Elapsed.TotalSeconds));
        }
        dp.delete_contained_entities();
        DomainParticipantFactory.get_instance().delete_participant(dp);
        DomainParticipantFactory.finalize_instance();
        return 0;
    }
}
