// The C# side of the C# binding's tests, over the generated C# Reading (and
// Blob), one role per run:
//   local D N                     N samples through one participant
//   pub D N TOPIC / sub D N TOPIC N reliable Reading samples, in order
//   listen D N TOPIC              takes N samples in its listener; its first call throws
//   keypub D TOPIC                one Reading of id 7
//   blobpub D / blobsub D         one Blob sample of 70,000 bytes
//   rounds D N                    registers the type and creates and deletes a participant N times
// Prints "OK <role>" and exits 0 on success, "FAIL ..." and 1 otherwise.
using System;
using System.Diagnostics;
using System.Reflection;
using System.Runtime.InteropServices;
using System.Threading;
using QNDDS_CSharp;
using QNDDS_CSharp.Demo;

class BindingPeer
{
    const int WaitMs = 60000;

    static void Fail(string what)
    {
        Console.WriteLine("FAIL " + what);
        Environment.Exit(1);
    }

    static void Check(bool ok, string what)
    {
        if (!ok)
            Fail(what);
    }

    // The sample i of every peer: the C++ and Java peers build the same.
    static void Fill(Reading r, int i)
    {
        r.id = i;
        r.name = "reading-" + i;
        Check(r.values.length(3), "values");
        for (uint k = 0; k < 3; ++k)
            r.values.set_at(k, i * 3 + (int)k);
        Check(r.tags.length(2) && r.tags.set_at(0, "t" + (i % 10)) && r.tags.set_at(1, "x"), "tags");
    }

    static bool Same(Reading a, Reading b)
    {
        if (a.id != b.id || a.name != b.name || a.values.length() != b.values.length() ||
            a.tags.length() != b.tags.length())
            return false;
        for (uint k = 0; k < a.values.length(); ++k)
            if (a.values.get_at(k) != b.values.get_at(k))
                return false;
        for (uint k = 0; k < a.tags.length(); ++k)
            if (a.tags.get_at(k) != b.tags.get_at(k))
                return false;
        return true;
    }

    static void Reliable(EndpointQos q)
    {
        q.reliability.kind = ReliabilityQosPolicyKind.RELIABLE_RELIABILITY_QOS;
        q.reliability.max_blocking_time = new Duration_t(5, 0);
        q.history.kind = HistoryQosPolicyKind.KEEP_ALL_HISTORY_QOS;
    }

    static DomainParticipant Participant(int domain)
    {
        DomainParticipant dp = DomainParticipantFactory.get_instance().create_participant(
            (uint)domain, Constants.DOMAINPARTICIPANT_QOS_DEFAULT, null, Constants.STATUS_MASK_NONE);
        Check(dp != null, "participant");
        return dp;
    }

    static Topic MakeTopic(DomainParticipant dp, TypePlugin ts, string name)
    {
        Check(ts.register_type(dp, null) == ReturnCode_t.RETCODE_OK, "register");
        Topic t = dp.create_topic(name, ts.get_type_name(), Constants.TOPIC_QOS_DEFAULT, null, Constants.STATUS_MASK_NONE);
        Check(t != null, "topic");
        return t;
    }

    static DataWriter Writer(DomainParticipant dp, Topic t, bool waitMatch)
    {
        Publisher pub = dp.create_publisher(Constants.PUBLISHER_QOS_DEFAULT, null, Constants.STATUS_MASK_NONE);
        Check(pub != null, "publisher");
        DataWriterQos q = new DataWriterQos();
        Check(pub.get_default_datawriter_qos(q) == ReturnCode_t.RETCODE_OK, "writer qos");
        Reliable(q);
        DataWriter w = pub.create_datawriter(t, q, null, Constants.STATUS_MASK_NONE);
        Check(w != null, "writer");
        if (waitMatch) {
            Stopwatch clock = Stopwatch.StartNew();
            PublicationMatchedStatus s = new PublicationMatchedStatus();
            while (clock.ElapsedMilliseconds < WaitMs &&
                   (w.get_publication_matched_status(s) != ReturnCode_t.RETCODE_OK || s.current_count < 1))
                Thread.Sleep(1);
            Check(s.current_count >= 1, "no reader matched");
        }
        return w;
    }

    static DataReader Reader(DomainParticipant dp, Topic t, DataReaderListener l, uint mask, bool ready)
    {
        Subscriber sub = dp.create_subscriber(Constants.SUBSCRIBER_QOS_DEFAULT, null, Constants.STATUS_MASK_NONE);
        Check(sub != null, "subscriber");
        DataReaderQos q = new DataReaderQos();
        Check(sub.get_default_datareader_qos(q) == ReturnCode_t.RETCODE_OK, "reader qos");
        Reliable(q);
        DataReader r = sub.create_datareader(t, q, l, mask);
        Check(r != null, "reader");
        if (ready)
            Console.WriteLine("READY");
        return r;
    }

    static void Publish(ReadingDataWriter w, int n)
    {
        Reading s = new Reading();
        for (int i = 0; i < n; ++i) {
            Fill(s, i);
            Check(w.write(s, InstanceHandle_t.HANDLE_NIL_NATIVE) == ReturnCode_t.RETCODE_OK, "write " + i);
        }
        Check(w.wait_for_acknowledgments(new Duration_t(60, 0)) == ReturnCode_t.RETCODE_OK, "acknowledgments");
    }

    // Checks the taken samples against the expected sequence; returns how many valid ones there were.
    static int CheckTaken(ReadingSeq data, SampleInfoSeq infos, ref int next)
    {
        int got = 0;
        Reading want = new Reading();
        for (uint i = 0; i < infos.length(); ++i) {
            if (!infos.get_at(i).valid_data)
                continue;
            Fill(want, next);
            Reading s = data.get_at(i);
            Check(Same(s, want), "sample " + next + " differs or is out of order (id " + s.id + ")");
            ++next;
            ++got;
        }
        return got;
    }

    static int TakeAll(ReadingDataReader r, int n)
    {
        int got = 0, next = 0;
        Stopwatch clock = Stopwatch.StartNew();
        while (got < n && clock.ElapsedMilliseconds < WaitMs) {
            ReadingSeq data = new ReadingSeq();
            SampleInfoSeq infos = new SampleInfoSeq();
            if (r.take(data, infos, Int32.MaxValue, Constants.ANY_SAMPLE_STATE, Constants.ANY_VIEW_STATE,
                       Constants.ANY_INSTANCE_STATE) != ReturnCode_t.RETCODE_OK) {
                Thread.Sleep(1);
                continue;
            }
            got += CheckTaken(data, infos, ref next);
            r.return_loan(data, infos);
        }
        return got;
    }

    class Listener : DataReaderListener
    {
        public int got, next, calls;
        public readonly object guard = new object();

        public void on_data_available(DataReader the_reader)
        {
            lock (guard) {
                if (calls++ == 0)
                    throw new InvalidOperationException("thrown by the test's listener");
                ReadingDataReader r = (ReadingDataReader)the_reader;
                ReadingSeq data = new ReadingSeq();
                SampleInfoSeq infos = new SampleInfoSeq();
                if (r.take(data, infos, Int32.MaxValue, Constants.ANY_SAMPLE_STATE, Constants.ANY_VIEW_STATE,
                           Constants.ANY_INSTANCE_STATE) != ReturnCode_t.RETCODE_OK)
                    return;
                got += CheckTaken(data, infos, ref next);
                r.return_loan(data, infos);
                Monitor.PulseAll(guard);
            }
        }
        public void on_liveliness_changed(DataReader the_reader, LivelinessChangedStatus status) {}
        public void on_requested_deadline_missed(DataReader the_reader, RequestedDeadlineMissedStatus status) {}
        public void on_requested_incompatible_qos(DataReader the_reader, RequestedIncompatibleQosStatus status) {}
        public void on_sample_lost(DataReader the_reader, SampleLostStatus status) {}
        public void on_sample_rejected(DataReader the_reader, SampleRejectedStatus status) {}
        public void on_subscription_matched(DataReader the_reader, SubscriptionMatchedStatus status) {}
    }

    static void Close(DomainParticipant dp)
    {
        Check(dp.delete_contained_entities() == ReturnCode_t.RETCODE_OK, "delete contained entities");
        Check(DomainParticipantFactory.get_instance().delete_participant(dp) == ReturnCode_t.RETCODE_OK,
              "delete participant");
        Check(DomainParticipantFactory.finalize_instance() == ReturnCode_t.RETCODE_OK, "finalize");
    }

    [StructLayout(LayoutKind.Sequential)]
    struct Mallinfo2
    {
        public UIntPtr arena, ordblks, smblks, hblks, hblkhd, usmblks, fsmblks, uordblks, fordblks, keepcost;
    }

    [DllImport("__Internal")] static extern UIntPtr __sanitizer_get_current_allocated_bytes();
    [DllImport("libc.so.6")] static extern Mallinfo2 mallinfo2();

    // The native heap in use: the sanitizer's count when it is loaded, else malloc's.
    static long NativeBytes()
    {
        try {
            return (long)__sanitizer_get_current_allocated_bytes();
        } catch (EntryPointNotFoundException) {
            Mallinfo2 m = mallinfo2();
            return (long)m.uordblks + (long)m.hblkhd;
        }
    }

    // The GCHandles the binding holds.
    static int Handles()
    {
        FieldInfo f = typeof(DomainParticipant).Assembly.GetType("QNDDS_CSharp.Native")
                          .GetField("liveHandles", BindingFlags.NonPublic | BindingFlags.Static);
        return (int)f.GetValue(null);
    }

    static int Main(string[] args)
    {
        Check(args.Length >= 2, "usage: role D ...");
        string role = args[0];
        int domain = int.Parse(args[1]);
        switch (role) {
        case "local": {
            int n = int.Parse(args[2]);
            DomainParticipant dp = Participant(domain);
            Topic t = MakeTopic(dp, ReadingTypeSupport.get_instance(), "cs_local");
            ReadingDataReader r = (ReadingDataReader)Reader(dp, t, null, Constants.STATUS_MASK_NONE, false);
            Publish((ReadingDataWriter)Writer(dp, t, true), n);
            int got = TakeAll(r, n);
            Check(got == n, "took " + got + " of " + n);
            Close(dp);
            break;
        }
        case "pub":
        case "sub": {
            Check(args.Length == 4, "arguments");
            int n = int.Parse(args[2]);
            DomainParticipant dp = Participant(domain);
            Topic t = MakeTopic(dp, ReadingTypeSupport.get_instance(), args[3]);
            if (role == "pub") {
                Publish((ReadingDataWriter)Writer(dp, t, true), n);
            } else {
                int got = TakeAll((ReadingDataReader)Reader(dp, t, null, Constants.STATUS_MASK_NONE, true), n);
                Check(got == n, "took " + got + " of " + n);
            }
            Close(dp);
            break;
        }
        case "listen": {
            Check(args.Length == 4, "arguments");
            int n = int.Parse(args[2]);
            DomainParticipant dp = Participant(domain);
            Topic t = MakeTopic(dp, ReadingTypeSupport.get_instance(), args[3]);
            Listener l = new Listener();
            DataReader r = Reader(dp, t, l, Constants.STATUS_MASK_ALL, true);
            Stopwatch clock = Stopwatch.StartNew();
            lock (l.guard) {
                while (l.got < n && clock.ElapsedMilliseconds < WaitMs)
                    Monitor.Wait(l.guard, 1000);
            }
            // The first call threw before it took: what it left is taken by a later call.
            Check(l.got == n, "the listener took " + l.got + " of " + n);
            Check(r.set_listener(null, Constants.STATUS_MASK_ALL) == ReturnCode_t.RETCODE_OK, "set_listener(null)");
            Close(dp);
            break;
        }
        case "keypub": {
            DomainParticipant dp = Participant(domain);
            Topic t = MakeTopic(dp, ReadingTypeSupport.get_instance(), args[2]);
            ReadingDataWriter w = (ReadingDataWriter)Writer(dp, t, true);
            Reading s = new Reading();
            Fill(s, 7);
            Check(w.write(s, InstanceHandle_t.HANDLE_NIL_NATIVE) == ReturnCode_t.RETCODE_OK, "write");
            Check(w.wait_for_acknowledgments(new Duration_t(60, 0)) == ReturnCode_t.RETCODE_OK, "acknowledgments");
            Close(dp);
            break;
        }
        case "blobpub":
        case "blobsub": {
            DomainParticipant dp = Participant(domain);
            Topic t = MakeTopic(dp, BlobTypeSupport.get_instance(), "java_blob");
            if (role == "blobpub") {
                BlobDataWriter w = (BlobDataWriter)Writer(dp, t, true);
                Blob b = new Blob();
                b.id = 3;
                b.t = 2.5;
                Check(b.data.length(70000), "blob length");
                for (uint k = 0; k < 70000; ++k)
                    b.data.set_at(k, (byte)(k * 7));
                Check(w.write(b, InstanceHandle_t.HANDLE_NIL_NATIVE) == ReturnCode_t.RETCODE_OK, "write blob");
                Check(w.wait_for_acknowledgments(new Duration_t(60, 0)) == ReturnCode_t.RETCODE_OK, "acknowledgments");
            } else {
                BlobDataReader r = (BlobDataReader)Reader(dp, t, null, Constants.STATUS_MASK_NONE, true);
                bool got = false;
                Stopwatch clock = Stopwatch.StartNew();
                while (!got && clock.ElapsedMilliseconds < WaitMs) {
                    BlobSeq data = new BlobSeq();
                    SampleInfoSeq infos = new SampleInfoSeq();
                    if (r.take(data, infos, 1, Constants.ANY_SAMPLE_STATE, Constants.ANY_VIEW_STATE,
                               Constants.ANY_INSTANCE_STATE) != ReturnCode_t.RETCODE_OK || !infos.get_at(0).valid_data) {
                        Thread.Sleep(1);
                        continue;
                    }
                    Blob b = data.get_at(0);
                    Check(b.id == 3 && b.t == 2.5 && b.data.length() == 70000, "blob head");
                    for (uint k = 0; k < 70000; ++k)
                        Check(b.data.get_at(k) == (byte)(k * 7), "blob byte " + k);
                    got = true;
                    r.return_loan(data, infos);
                }
                Check(got, "no blob arrived");
            }
            Close(dp);
            break;
        }
        case "rounds": {
            int n = int.Parse(args[2]);
            long first = 0, middle = 0;
            int firstHandles = 0;
            for (int i = 0; i < n; ++i) {
                DomainParticipant dp = Participant(domain);
                Topic t = MakeTopic(dp, ReadingTypeSupport.get_instance(), "cs_rounds");
                Reader(dp, t, new Listener(), Constants.STATUS_MASK_ALL, false);
                Writer(dp, t, false);
                Check(dp.delete_contained_entities() == ReturnCode_t.RETCODE_OK, "delete contained entities");
                Check(DomainParticipantFactory.get_instance().delete_participant(dp) == ReturnCode_t.RETCODE_OK,
                      "delete participant");
                GC.Collect();
                GC.WaitForPendingFinalizers();
                if (i == 0) {
                    first = NativeBytes();
                    firstHandles = Handles();
                }
                if (i == n / 2 - 1)
                    middle = NativeBytes();
            }
            long last = NativeBytes();
            int lastHandles = Handles();
            long perRound = (last - middle) / (n - n / 2);
            Console.WriteLine("native heap after the first round " + first + ", half way " + middle + ", after the last " +
                              last + " (" + perRound + " bytes a round in the second half); handles " + firstHandles +
                              ", " + lastHandles);
            Check(lastHandles <= firstHandles, "handles grew from " + firstHandles + " to " + lastHandles);
            // The process heap holds the runtime's own allocations too, which
            // move by some kilobytes a round here; a leak of a participant's
            // records (tens of kilobytes a round) shows over the second half.
            Check(perRound < 16 * 1024, "the native heap grew by " + perRound + " bytes a round");
            Check(DomainParticipantFactory.finalize_instance() == ReturnCode_t.RETCODE_OK, "finalize");
            break;
        }
        default:
            Fail("unknown role " + role);
            break;
        }
        Console.WriteLine("OK " + role);
        return 0;
    }
}
