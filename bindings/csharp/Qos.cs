// QoS, status, sample-info and listener classes of the QNDDS C# binding, and
// the constants the examples name.
using System;
using System.Collections.Generic;

namespace QNDDS_CSharp
{
    public enum ReliabilityQosPolicyKind { BEST_EFFORT_RELIABILITY_QOS = 1, RELIABLE_RELIABILITY_QOS = 2 }
    public enum HistoryQosPolicyKind { KEEP_LAST_HISTORY_QOS = 0, KEEP_ALL_HISTORY_QOS = 1 }
    public enum DurabilityQosPolicyKind { VOLATILE_DURABILITY_QOS = 0, TRANSIENT_LOCAL_DURABILITY_QOS = 1 }

    public class Duration_t
    {
        public int sec;
        public uint nanosec;
        public Duration_t() {}
        public Duration_t(int sec, uint nanosec) { this.sec = sec; this.nanosec = nanosec; }
    }

    public class Time_t
    {
        public int sec;
        public uint nanosec;
    }

    public class ReliabilityQosPolicy
    {
        public ReliabilityQosPolicyKind kind = ReliabilityQosPolicyKind.BEST_EFFORT_RELIABILITY_QOS;
        public Duration_t max_blocking_time = new Duration_t();
    }

    public class HistoryQosPolicy
    {
        public HistoryQosPolicyKind kind = HistoryQosPolicyKind.KEEP_LAST_HISTORY_QOS;
        public int depth = 1;
    }

    public class DurabilityQosPolicy
    {
        public DurabilityQosPolicyKind kind = DurabilityQosPolicyKind.VOLATILE_DURABILITY_QOS;
    }

    // The policies a writer or reader takes from C#; the rest keep the publisher's or subscriber's defaults.
    public class EndpointQos
    {
        public ReliabilityQosPolicy reliability = new ReliabilityQosPolicy();
        public HistoryQosPolicy history = new HistoryQosPolicy();
        public DurabilityQosPolicy durability = new DurabilityQosPolicy();

        internal void from_slots(int[] v)
        {
            reliability.kind = (ReliabilityQosPolicyKind)v[0];
            reliability.max_blocking_time.sec = v[1];
            reliability.max_blocking_time.nanosec = (uint)v[2];
            history.kind = (HistoryQosPolicyKind)v[3];
            history.depth = v[4];
            durability.kind = (DurabilityQosPolicyKind)v[5];
        }

        internal int[] to_slots()
        {
            return new int[] { (int)reliability.kind, reliability.max_blocking_time.sec,
                               (int)reliability.max_blocking_time.nanosec, (int)history.kind, history.depth,
                               (int)durability.kind };
        }
    }

    public class DataWriterQos : EndpointQos {}
    public class DataReaderQos : EndpointQos {}
    public class DomainParticipantQos {}
    public class TopicQos {}
    public class PublisherQos {}
    public class SubscriberQos {}

    public static class StatusKind
    {
        public const int INCONSISTENT_TOPIC_STATUS = 1;
        public const int OFFERED_DEADLINE_MISSED_STATUS = 2;
        public const int REQUESTED_DEADLINE_MISSED_STATUS = 4;
        public const int OFFERED_INCOMPATIBLE_QOS_STATUS = 32;
        public const int REQUESTED_INCOMPATIBLE_QOS_STATUS = 64;
        public const int SAMPLE_LOST_STATUS = 128;
        public const int SAMPLE_REJECTED_STATUS = 256;
        public const int DATA_ON_READERS_STATUS = 512;
        public const int DATA_AVAILABLE_STATUS = 1024;
        public const int LIVELINESS_LOST_STATUS = 2048;
        public const int LIVELINESS_CHANGED_STATUS = 4096;
        public const int PUBLICATION_MATCHED_STATUS = 8192;
        public const int SUBSCRIPTION_MATCHED_STATUS = 16384;
    }

    public static class Constants
    {
        public static readonly DomainParticipantQos DOMAINPARTICIPANT_QOS_DEFAULT = new DomainParticipantQos();
        public static readonly TopicQos TOPIC_QOS_DEFAULT = new TopicQos();
        public static readonly PublisherQos PUBLISHER_QOS_DEFAULT = new PublisherQos();
        public static readonly SubscriberQos SUBSCRIBER_QOS_DEFAULT = new SubscriberQos();
        public static readonly DataWriterQos DATAWRITER_QOS_DEFAULT = new DataWriterQos();
        public static readonly DataReaderQos DATAREADER_QOS_DEFAULT = new DataReaderQos();
        public const uint STATUS_MASK_NONE = 0u;
        public const uint STATUS_MASK_ALL = 0xFFFFFFFFu;
        public const uint READ_SAMPLE_STATE = 1u;
        public const uint NOT_READ_SAMPLE_STATE = 2u;
        public const uint ANY_SAMPLE_STATE = 0xFFFFFFFFu;
        public const uint NEW_VIEW_STATE = 1u;
        public const uint NOT_NEW_VIEW_STATE = 2u;
        public const uint ANY_VIEW_STATE = 0xFFFFFFFFu;
        public const uint ALIVE_INSTANCE_STATE = 1u;
        public const uint NOT_ALIVE_DISPOSED_INSTANCE_STATE = 2u;
        public const uint NOT_ALIVE_NO_WRITERS_INSTANCE_STATE = 4u;
        public const uint ANY_INSTANCE_STATE = 0xFFFFFFFFu;
    }

    public class MatchedStatus
    {
        public int total_count;
        public int total_count_change;
        public int current_count;
        public int current_count_change;

        internal void set(int a, int b, int c, int d)
        {
            total_count = a;
            total_count_change = b;
            current_count = c;
            current_count_change = d;
        }
    }

    public class PublicationMatchedStatus : MatchedStatus {}
    public class SubscriptionMatchedStatus : MatchedStatus {}

    public class RequestedDeadlineMissedStatus
    {
        public int total_count;
        public int total_count_change;
        public RequestedDeadlineMissedStatus() {}
        internal RequestedDeadlineMissedStatus(int a, int b) { total_count = a; total_count_change = b; }
    }

    public class RequestedIncompatibleQosStatus
    {
        public int total_count;
        public int total_count_change;
        public int last_policy_id;
        public RequestedIncompatibleQosStatus() {}
        internal RequestedIncompatibleQosStatus(int a, int b, int c) { total_count = a; total_count_change = b; last_policy_id = c; }
    }

    public class SampleRejectedStatus
    {
        public int total_count;
        public int total_count_change;
        public int last_reason;
        public SampleRejectedStatus() {}
        internal SampleRejectedStatus(int a, int b, int c) { total_count = a; total_count_change = b; last_reason = c; }
    }

    public class LivelinessChangedStatus
    {
        public int alive_count;
        public int not_alive_count;
        public int alive_count_change;
        public int not_alive_count_change;
        public LivelinessChangedStatus() {}
        internal LivelinessChangedStatus(int a, int b, int c, int d)
        {
            alive_count = a;
            not_alive_count = b;
            alive_count_change = c;
            not_alive_count_change = d;
        }
    }

    public class SampleLostStatus
    {
        public int total_count;
        public int total_count_change;
        public SampleLostStatus() {}
        internal SampleLostStatus(int a, int b) { total_count = a; total_count_change = b; }
    }

    public class SampleInfo
    {
        public uint sample_state;
        public uint view_state;
        public uint instance_state;
        public Time_t source_timestamp = new Time_t();
        public InstanceHandle_t instance_handle = new InstanceHandle_t();
        public InstanceHandle_t publication_handle = new InstanceHandle_t();
        public bool valid_data;
    }

    public class SampleInfoSeq
    {
        readonly List<SampleInfo> items = new List<SampleInfo>();
        uint count;

        public uint length() { return count; }

        public SampleInfo get_at(uint index)
        {
            if (index >= count)
                throw new IndexOutOfRangeException("sample info index " + index + " >= length " + count);
            return items[(int)index];
        }

        // n entries, reused from an earlier take where there are some.
        internal void reset(uint n)
        {
            while (items.Count < n)
                items.Add(new SampleInfo());
            count = n;
        }
    }

    // The listener interfaces the create calls take; only the reader's is called.
    public interface DomainParticipantListener {}
    public interface TopicListener {}
    public interface PublisherListener {}
    public interface SubscriberListener {}
    public interface DataWriterListener {}

    // Called on library threads; what an operation throws is reported and dropped.
    public interface DataReaderListener
    {
        void on_requested_deadline_missed(DataReader the_reader, RequestedDeadlineMissedStatus status);
        void on_requested_incompatible_qos(DataReader the_reader, RequestedIncompatibleQosStatus status);
        void on_sample_rejected(DataReader the_reader, SampleRejectedStatus status);
        void on_liveliness_changed(DataReader the_reader, LivelinessChangedStatus status);
        void on_data_available(DataReader the_reader);
        void on_subscription_matched(DataReader the_reader, SubscriptionMatchedStatus status);
        void on_sample_lost(DataReader the_reader, SampleLostStatus status);
    }
}
