// The generated C# reader of probe.idl, one role per run:
//   decode CASES          reads each byte string of CASES with ProbeTypeSupport
//   sub DOMAIN TOPIC N    takes samples from a reliable, transient-local reader
//                         until the marker of case N - 1 has come
// Every delivered sample is printed as "S <dump>" (the C reader's dump), the
// end of case i as "M <i>" (in a subscriber: the marker sample of id
// 1000000 + i). Each line starts on a line of its own: the generated code
// prints its messages too.
using System;
using System.Collections.Generic;
using System.Diagnostics;
using System.IO;
using System.Text;
using System.Threading;
using QNDDS_CSharp;

class ProbeReader
{
    const int Marker = 1000000;
    const int WaitMs = 200000;

    static string Text(string s)
    {
        return s == null ? "NULL" : "\"" + s + "\"";
    }

    static string Dump(Probe p)
    {
        StringBuilder b = new StringBuilder("S flags=").Append(p.flags).Append(" id=").Append(p.id);
        b.Append(" pair=[").Append(p.pair[0]).Append(',').Append(p.pair[1]).Append("] small=").Append(p.small);
        b.Append(" big=").Append(p.big).Append(" name=").Append(Text(p.name)).Append(" note=").Append(Text(p.note));
        b.Append(" nums=[");
        for (uint i = 0; i < p.nums.length(); ++i)
            b.Append(i == 0 ? "" : ",").Append(p.nums.get_at(i));
        b.Append("] words=[");
        for (uint i = 0; i < p.words.length(); ++i)
            b.Append(i == 0 ? "" : ",").Append(Text(p.words.get_at(i)));
        int d = p.pick._d;
        b.Append("] color=").Append((int)p.color).Append(" pick=").Append(d).Append(':');
        b.Append(d == (int)Tint.ROSE ? p.pick.n.ToString() : d == (int)Tint.LIME ? Text(p.pick.word) : "-");
        b.Append(" inner=").Append(p.inner == null ? "NULL" : "{" + p.inner.a + "}");
        return b.Append(" tail=").Append(p.tail).ToString();
    }

    static void Line(string s)
    {
        Console.WriteLine();
        Console.WriteLine(s);
    }

    static List<byte[]> Cases(string path)
    {
        List<byte[]> all = new List<byte[]>();
        foreach (string l in File.ReadAllLines(path, Encoding.ASCII)) {
            if (l != "bytes" && !l.StartsWith("bytes "))
                continue;
            string hex = l.Substring(5).Replace(" ", "");
            byte[] b = new byte[hex.Length / 2];
            for (int i = 0; i < b.Length; ++i)
                b[i] = Convert.ToByte(hex.Substring(2 * i, 2), 16);
            all.Add(b);
        }
        return all;
    }

    static int Decode(string path)
    {
        List<byte[]> all = Cases(path);
        for (int i = 0; i < all.Count; ++i) {
            Probe sample = new Probe();
            if (ProbeTypeSupport.get_instance().deserialize(sample, new Deserializer(all[i], true)) >= 0)
                Line(Dump(sample));
            Line("M " + i);
        }
        return 0;
    }

    static int Subscribe(int domain, string topicName, int count)
    {
        DomainParticipant dp = DomainParticipantFactory.get_instance().create_participant(
            (uint)domain, Constants.DOMAINPARTICIPANT_QOS_DEFAULT, null, Constants.STATUS_MASK_NONE);
        ProbeTypeSupport ts = ProbeTypeSupport.get_instance();
        if (dp == null || ts.register_type(dp, null) != ReturnCode_t.RETCODE_OK) {
            Console.WriteLine("FAIL participant");
            return 1;
        }
        Topic t = dp.create_topic(topicName, ts.get_type_name(), Constants.TOPIC_QOS_DEFAULT, null,
                                  Constants.STATUS_MASK_NONE);
        Subscriber sub = dp.create_subscriber(Constants.SUBSCRIBER_QOS_DEFAULT, null, Constants.STATUS_MASK_NONE);
        DataReaderQos q = new DataReaderQos();
        if (t == null || sub == null || sub.get_default_datareader_qos(q) != ReturnCode_t.RETCODE_OK) {
            Console.WriteLine("FAIL topic");
            return 1;
        }
        q.reliability.kind = ReliabilityQosPolicyKind.RELIABLE_RELIABILITY_QOS;
        q.durability.kind = DurabilityQosPolicyKind.TRANSIENT_LOCAL_DURABILITY_QOS;
        q.history.kind = HistoryQosPolicyKind.KEEP_ALL_HISTORY_QOS;
        ProbeDataReader r = (ProbeDataReader)sub.create_datareader(t, q, null, Constants.STATUS_MASK_NONE);
        if (r == null) {
            Console.WriteLine("FAIL reader");
            return 1;
        }
        Console.WriteLine("READY");
        int next = 0;
        Stopwatch clock = Stopwatch.StartNew();
        while (next < count && clock.ElapsedMilliseconds < WaitMs) {
            ProbeSeq data = new ProbeSeq();
            SampleInfoSeq infos = new SampleInfoSeq();
            if (r.take(data, infos, Int32.MaxValue, Constants.ANY_SAMPLE_STATE, Constants.ANY_VIEW_STATE,
                       Constants.ANY_INSTANCE_STATE) != ReturnCode_t.RETCODE_OK) {
                Thread.Sleep(1);
                continue;
            }
            for (uint i = 0; i < infos.length(); ++i) {
                if (!infos.get_at(i).valid_data)
                    continue;
                Probe s = data.get_at(i);
                if (s.id >= Marker) {
                    Line("M " + (s.id - Marker));
                    next = s.id - Marker + 1;
                } else {
                    Line(Dump(s));
                }
            }
            r.return_loan(data, infos);
        }
        dp.delete_contained_entities();
        DomainParticipantFactory.get_instance().delete_participant(dp);
        DomainParticipantFactory.finalize_instance();
        if (next < count) {
            Console.WriteLine("FAIL only " + next + " of " + count + " cases came");
            return 1;
        }
        Console.WriteLine("DONE");
        return 0;
    }

    static int Main(string[] args)
    {
        if (args.Length == 2 && args[0] == "decode")
            return Decode(args[1]);
        if (args.Length == 4 && args[0] == "sub")
            return Subscribe(Int32.Parse(args[1]), args[2], Int32.Parse(args[3]));
        Console.WriteLine("usage: ProbeReader.exe decode CASES | sub DOMAIN TOPIC N");
        return 2;
    }
}
