// The entities of the QNDDS C# binding over libqnddscsharp: a participant
// factory, participants, topics, publishers, subscribers and the untyped and
// typed data writers and readers the generated classes derive from.
using System;
using System.Collections.Generic;
using System.Runtime.InteropServices;

namespace QNDDS_CSharp
{
    public class DomainParticipantFactory
    {
        static DomainParticipantFactory instance;
        static readonly object guard = new object();
        readonly IntPtr native;
        readonly List<DomainParticipant> participants = new List<DomainParticipant>();

        DomainParticipantFactory(IntPtr native)
        {
            this.native = native;
        }

        public static DomainParticipantFactory get_instance()
        {
            lock (guard) {
                if (instance == null) {
                    Native.Init();
                    IntPtr f = Native.qncs_factory_get_instance();
                    if (f != IntPtr.Zero)
                        instance = new DomainParticipantFactory(f);
                }
                return instance;
            }
        }

        public DomainParticipant create_participant(uint domain_id, DomainParticipantQos qos,
                                                    DomainParticipantListener listener, uint mask)
        {
            if (domain_id > int.MaxValue)
                return null;
            IntPtr dp = Native.qncs_create_participant(native, (int)domain_id);
            if (dp == IntPtr.Zero)
                return null;
            DomainParticipant p = new DomainParticipant(dp);
            lock (participants)
                participants.Add(p);
            return p;
        }

        public ReturnCode_t delete_participant(DomainParticipant dp)
        {
            if (dp == null || dp.native == IntPtr.Zero)
                return ReturnCode_t.RETCODE_BAD_PARAMETER;
            ReturnCode_t rc = (ReturnCode_t)Native.qncs_delete_participant(native, dp.native);
            if (rc == ReturnCode_t.RETCODE_OK) {
                dp.released();
                lock (participants)
                    participants.Remove(dp);
            }
            return rc;
        }

        // Ends the library; every participant the factory made is gone with it.
        public static ReturnCode_t finalize_instance()
        {
            lock (guard) {
                ReturnCode_t rc = (ReturnCode_t)Native.qncs_factory_finalize();
                if (instance != null && rc == ReturnCode_t.RETCODE_OK) {
                    lock (instance.participants) {
                        foreach (DomainParticipant p in instance.participants)
                            p.released();
                        instance.participants.Clear();
                    }
                    instance = null;
                }
                return rc;
            }
        }
    }

    public class DomainParticipant
    {
        internal IntPtr native;
        // The type supports registered under their names, and the handles by
        // which the native readers reach their C# readers.
        readonly Dictionary<string, GCHandle> types = new Dictionary<string, GCHandle>();
        readonly List<GCHandle> readers = new List<GCHandle>();

        internal DomainParticipant(IntPtr native)
        {
            this.native = native;
        }

        // A native record per type support, for the life of the process: a
        // participant holds the plugin until it is deleted.
        static readonly Dictionary<object, IntPtr> nativeTypes = new Dictionary<object, IntPtr>();
        static readonly List<GCHandle> typeHandles = new List<GCHandle>();

        static IntPtr nativeTypeOf(ITypeSupport ts, string name)
        {
            lock (nativeTypes) {
                IntPtr t;
                if (nativeTypes.TryGetValue(ts, out t))
                    return t;
                GCHandle h = Native.Hold(ts);
                t = Native.qncs_new_type(GCHandle.ToIntPtr(h), name, ts.has_key() ? 1 : 0, ts.get_max_size(),
                                         ts.get_max_key_size());
                if (t == IntPtr.Zero) {
                    Native.Free(h);
                    return t;
                }
                typeHandles.Add(h);
                nativeTypes[ts] = t;
                return t;
            }
        }

        internal ReturnCode_t register(string name, IntPtr plugin)
        {
            GCHandle h = Native.Adopt(plugin);
            lock (types) {
                GCHandle old;
                if (types.TryGetValue(name, out old)) {
                    // The same name again: kept once, the new handle let go.
                    bool same = old.Target == h.Target;
                    Native.Free(h);
                    return same ? ReturnCode_t.RETCODE_OK : ReturnCode_t.RETCODE_PRECONDITION_NOT_MET;
                }
                ITypeSupport ts = h.Target as ITypeSupport;
                IntPtr t = ts == null || native == IntPtr.Zero ? IntPtr.Zero : nativeTypeOf(ts, name);
                ReturnCode_t rc = t == IntPtr.Zero ? ReturnCode_t.RETCODE_BAD_PARAMETER
                                                   : (ReturnCode_t)Native.qncs_register_type(t, native, name);
                if (rc != ReturnCode_t.RETCODE_OK) {
                    Native.Free(h);
                    return rc;
                }
                types[name] = h;
                return rc;
            }
        }

        public object lookup_type(string name)
        {
            lock (types) {
                GCHandle h;
                return name != null && types.TryGetValue(name, out h) ? h.Target : null;
            }
        }

        public Topic create_topic(string topic_name, string type_name, TopicQos qos, TopicListener listener, uint mask)
        {
            ITypeSupport ts = lookup_type(type_name) as ITypeSupport;
            if (ts == null || topic_name == null || native == IntPtr.Zero)
                return null;
            IntPtr t = Native.qncs_create_topic(native, topic_name, type_name);
            return t == IntPtr.Zero ? null : new Topic(t, this, topic_name, type_name, ts);
        }

        public Publisher create_publisher(PublisherQos qos, PublisherListener listener, uint mask)
        {
            IntPtr p = native == IntPtr.Zero ? IntPtr.Zero : Native.qncs_create_publisher(native);
            return p == IntPtr.Zero ? null : new Publisher(p, this);
        }

        public Subscriber create_subscriber(SubscriberQos qos, SubscriberListener listener, uint mask)
        {
            IntPtr s = native == IntPtr.Zero ? IntPtr.Zero : Native.qncs_create_subscriber(native);
            return s == IntPtr.Zero ? null : new Subscriber(s, this);
        }

        public ReturnCode_t delete_contained_entities()
        {
            if (native == IntPtr.Zero)
                return ReturnCode_t.RETCODE_ALREADY_DELETED;
            ReturnCode_t rc = (ReturnCode_t)Native.qncs_delete_contained_entities(native);
            if (rc == ReturnCode_t.RETCODE_OK)
                freeReaders();
            return rc;
        }

        internal GCHandle holdReader(DataReader r)
        {
            GCHandle h = Native.Hold(r);
            lock (readers)
                readers.Add(h);
            return h;
        }

        internal void dropReader(GCHandle h)
        {
            lock (readers)
                readers.Remove(h);
            Native.Free(h);
        }

        void freeReaders()
        {
            lock (readers) {
                foreach (GCHandle h in readers) {
                    DataReader r = h.Target as DataReader;
                    if (r != null)
                        r.released();
                    Native.Free(h);
                }
                readers.Clear();
            }
        }

        // The native participant is gone: what it held of C# is let go.
        internal void released()
        {
            freeReaders();
            lock (types) {
                foreach (GCHandle h in types.Values)
                    Native.Free(h);
                types.Clear();
            }
            native = IntPtr.Zero;
        }
    }

    public class Topic
    {
        internal readonly IntPtr native;
        internal readonly DomainParticipant participant;
        internal readonly ITypeSupport type;
        readonly string name;
        readonly string typeName;

        internal Topic(IntPtr native, DomainParticipant participant, string name, string typeName, ITypeSupport type)
        {
            this.native = native;
            this.participant = participant;
            this.name = name;
            this.typeName = typeName;
            this.type = type;
        }

        public string get_name() { return name; }
        public string get_type_name() { return typeName; }
    }

    public class Publisher
    {
        internal readonly IntPtr native;
        readonly DomainParticipant participant;

        internal Publisher(IntPtr native, DomainParticipant participant)
        {
            this.native = native;
            this.participant = participant;
        }

        public DomainParticipant get_participant() { return participant; }

        public ReturnCode_t get_default_datawriter_qos(DataWriterQos qos)
        {
            if (qos == null)
                return ReturnCode_t.RETCODE_BAD_PARAMETER;
            int[] v = new int[Native.QosSlots];
            ReturnCode_t rc = (ReturnCode_t)Native.qncs_default_writer_qos(native, v);
            if (rc == ReturnCode_t.RETCODE_OK)
                qos.from_slots(v);
            return rc;
        }

        // The typed writer of the topic's type, as the untyped class the examples cast.
        public DataWriter create_datawriter(Topic topic, DataWriterQos qos, DataWriterListener listener, uint mask)
        {
            if (topic == null)
                return null;
            if (qos == null || qos == Constants.DATAWRITER_QOS_DEFAULT) {
                qos = new DataWriterQos();
                if (get_default_datawriter_qos(qos) != ReturnCode_t.RETCODE_OK)
                    return null;
            }
            IntPtr w = Native.qncs_create_writer(native, topic.native, qos.to_slots());
            if (w == IntPtr.Zero)
                return null;
            DataWriter untyped = new DataWriter(w, topic.type, this);
            return topic.type.datawriter_createI(untyped) ?? untyped;
        }
    }

    public class Subscriber
    {
        internal readonly IntPtr native;
        readonly DomainParticipant participant;

        internal Subscriber(IntPtr native, DomainParticipant participant)
        {
            this.native = native;
            this.participant = participant;
        }

        public DomainParticipant get_participant() { return participant; }

        public ReturnCode_t get_default_datareader_qos(DataReaderQos qos)
        {
            if (qos == null)
                return ReturnCode_t.RETCODE_BAD_PARAMETER;
            int[] v = new int[Native.QosSlots];
            ReturnCode_t rc = (ReturnCode_t)Native.qncs_default_reader_qos(native, v);
            if (rc == ReturnCode_t.RETCODE_OK)
                qos.from_slots(v);
            return rc;
        }

        // The typed reader of the topic's type; the native reader holds it
        // from its creation, so that the first listener call finds it.
        public DataReader create_datareader(Topic topic, DataReaderQos qos, DataReaderListener listener, uint mask)
        {
            if (topic == null)
                return null;
            if (qos == null || qos == Constants.DATAREADER_QOS_DEFAULT) {
                qos = new DataReaderQos();
                if (get_default_datareader_qos(qos) != ReturnCode_t.RETCODE_OK)
                    return null;
            }
            DataReader untyped = new DataReader(topic.type, this);
            DataReader typed = topic.type.datareader_createI(untyped) ?? untyped;
            typed.bind(untyped);
            typed.listener = listener;
            GCHandle h = participant.holdReader(typed);
            IntPtr r = Native.qncs_create_reader(native, topic.native, qos.to_slots(), GCHandle.ToIntPtr(h),
                                                 listener != null ? 1 : 0, mask);
            if (r == IntPtr.Zero) {
                participant.dropReader(h);
                return null;
            }
            untyped.native = r;
            return typed;
        }
    }

    public class DataWriter
    {
        internal IntPtr native;
        internal ITypeSupport type;
        internal Publisher publisher;
        internal bool little = true;
        // Kept between writes, so that a steady writer stops allocating.
        internal byte[] data = new byte[256];
        internal byte[] key = new byte[64];
        internal byte[] hash = new byte[16];

        protected DataWriter() {}

        internal DataWriter(IntPtr native, ITypeSupport type, Publisher publisher)
        {
            this.native = native;
            this.type = type;
            this.publisher = publisher;
            little = Native.qncs_writer_little_endian(native) != 0;
        }

        public Publisher get_publisher() { return publisher; }

        public ReturnCode_t get_publication_matched_status(PublicationMatchedStatus status)
        {
            if (status == null)
                return ReturnCode_t.RETCODE_BAD_PARAMETER;
            int[] v = new int[4];
            ReturnCode_t rc = (ReturnCode_t)Native.qncs_writer_matched(native, v);
            if (rc == ReturnCode_t.RETCODE_OK)
                status.set(v[0], v[1], v[2], v[3]);
            return rc;
        }

        public ReturnCode_t wait_for_acknowledgments(Duration_t max_wait)
        {
            if (max_wait == null)
                return ReturnCode_t.RETCODE_BAD_PARAMETER;
            return (ReturnCode_t)Native.qncs_wait_for_acknowledgments(native, max_wait.sec, (int)max_wait.nanosec);
        }

        static byte[] fit(byte[] buf, uint size)
        {
            return buf.Length >= size ? buf : new byte[Math.Max(size, (uint)buf.Length * 2)];
        }

        // Codes the sample with its type support and hands the bytes over once.
        internal ReturnCode_t write_untyped(object sample)
        {
            if (sample == null)
                return ReturnCode_t.RETCODE_BAD_PARAMETER;
            lock (this) {
                if (native == IntPtr.Zero)
                    return ReturnCode_t.RETCODE_ALREADY_DELETED;
                uint size = type.get_serialized_sample_size(sample, 0);
                if (size > int.MaxValue - 8)
                    return ReturnCode_t.RETCODE_BAD_PARAMETER;
                data = fit(data, size + 8);
                Serializer cdr = new Serializer(data, little);
                if (type.serialize(sample, cdr) < 0)
                    return ReturnCode_t.RETCODE_BAD_PARAMETER;
                if (!type.has_key())
                    return (ReturnCode_t)Native.qncs_write(native, data, cdr.written(), little ? 1 : 0, null, 0, null);
                uint keySize = type.get_serialized_key_size(sample, 0);
                if (keySize > int.MaxValue - 8)
                    return ReturnCode_t.RETCODE_BAD_PARAMETER;
                key = fit(key, keySize + 8);
                Serializer keyCdr = new Serializer(key, little);
                InstanceHandle_t h = new InstanceHandle_t();
                if (type.serialize_key(sample, keyCdr) < 0 ||
                    type.get_key_hash(sample, TypeSupportKeys.HashStream(type, sample), h) < 0)
                    return ReturnCode_t.RETCODE_BAD_PARAMETER;
                return (ReturnCode_t)Native.qncs_write(native, data, cdr.written(), little ? 1 : 0, key,
                                                       keyCdr.written(), h.value);
            }
        }
    }

    public class DataReader
    {
        internal IntPtr native;
        internal ITypeSupport type;
        internal Subscriber subscriber;
        internal DataReaderListener listener;
        DataReader impl;

        protected DataReader() {}

        internal DataReader(ITypeSupport type, Subscriber subscriber)
        {
            this.type = type;
            this.subscriber = subscriber;
        }

        // The typed reader works through the untyped one it wraps.
        internal void bind(DataReader untyped)
        {
            if (untyped != this)
                impl = untyped;
        }

        internal DataReader core() { return impl ?? this; }

        public Subscriber get_subscriber() { return core().subscriber; }

        public ReturnCode_t set_listener(DataReaderListener a_listener, uint mask)
        {
            DataReader c = core();
            if (c.native == IntPtr.Zero)
                return ReturnCode_t.RETCODE_ALREADY_DELETED;
            listener = a_listener;
            return (ReturnCode_t)Native.qncs_set_listener(c.native, a_listener != null ? 1 : 0, mask);
        }

        public DataReaderListener get_listener() { return listener; }

        public ReturnCode_t get_subscription_matched_status(SubscriptionMatchedStatus status)
        {
            DataReader c = core();
            if (status == null)
                return ReturnCode_t.RETCODE_BAD_PARAMETER;
            int[] v = new int[4];
            ReturnCode_t rc = (ReturnCode_t)Native.qncs_reader_matched(c.native, v);
            if (rc == ReturnCode_t.RETCODE_OK)
                status.set(v[0], v[1], v[2], v[3]);
            return rc;
        }

        internal void released()
        {
            core().native = IntPtr.Zero;
            listener = null;
        }

        internal static string operation(int kind)
        {
            switch (kind) {
            case StatusKind.DATA_AVAILABLE_STATUS: return "on_data_available";
            case StatusKind.REQUESTED_DEADLINE_MISSED_STATUS: return "on_requested_deadline_missed";
            case StatusKind.REQUESTED_INCOMPATIBLE_QOS_STATUS: return "on_requested_incompatible_qos";
            case StatusKind.SAMPLE_REJECTED_STATUS: return "on_sample_rejected";
            case StatusKind.LIVELINESS_CHANGED_STATUS: return "on_liveliness_changed";
            case StatusKind.SUBSCRIPTION_MATCHED_STATUS: return "on_subscription_matched";
            case StatusKind.SAMPLE_LOST_STATUS: return "on_sample_lost";
            }
            return "listener";
        }

        // One listener event from a library thread.
        internal void dispatch(IntPtr reader, int kind, int a, int b, int c, int d)
        {
            DataReader k = core();
            if (k.native == IntPtr.Zero)
                k.native = reader;  // an event before create_datareader returned
            DataReaderListener l = listener;
            if (l == null)
                return;
            switch (kind) {
            case StatusKind.DATA_AVAILABLE_STATUS:
                l.on_data_available(this);
                break;
            case StatusKind.REQUESTED_DEADLINE_MISSED_STATUS:
                l.on_requested_deadline_missed(this, new RequestedDeadlineMissedStatus(a, b));
                break;
            case StatusKind.REQUESTED_INCOMPATIBLE_QOS_STATUS:
                l.on_requested_incompatible_qos(this, new RequestedIncompatibleQosStatus(a, b, c));
                break;
            case StatusKind.SAMPLE_REJECTED_STATUS:
                l.on_sample_rejected(this, new SampleRejectedStatus(a, b, c));
                break;
            case StatusKind.LIVELINESS_CHANGED_STATUS:
                l.on_liveliness_changed(this, new LivelinessChangedStatus(a, b, c, d));
                break;
            case StatusKind.SUBSCRIPTION_MATCHED_STATUS:
                SubscriptionMatchedStatus s = new SubscriptionMatchedStatus();
                s.set(a, b, c, d);
                l.on_subscription_matched(this, s);
                break;
            case StatusKind.SAMPLE_LOST_STATUS:
                l.on_sample_lost(this, new SampleLostStatus(a, b));
                break;
            }
        }

        byte[] bytes = new byte[0];
        int[] meta = new int[0];
        byte[] handles = new byte[0];

        // One native take: each sample decoded by the type support into a new
        // sample of the type, its info next to it.
        internal ReturnCode_t take_untyped(Func<uint, object> slot, SampleInfoSeq infos, int max, uint sampleStates,
                                           uint viewStates, uint instanceStates, out uint taken)
        {
            taken = 0;
            DataReader k = core();
            if (infos == null || max <= 0)
                return ReturnCode_t.RETCODE_BAD_PARAMETER;
            lock (k) {
                if (k.native == IntPtr.Zero)
                    return ReturnCode_t.RETCODE_ALREADY_DELETED;
                IntPtr pb, pm, ph;
                int nb, n;
                ReturnCode_t rc = (ReturnCode_t)Native.qncs_take(k.native, max, sampleStates, viewStates, instanceStates,
                                                                 out pb, out nb, out pm, out ph, out n);
                if (rc != ReturnCode_t.RETCODE_OK)
                    return rc;
                if (n <= 0 || nb < 0)
                    return ReturnCode_t.RETCODE_NO_DATA;
                if (bytes.Length < nb)
                    bytes = new byte[Math.Max(nb, bytes.Length * 2)];
                if (meta.Length < n * Native.MetaInts)
                    meta = new int[n * Native.MetaInts];
                if (handles.Length < n * 32)
                    handles = new byte[n * 32];
                if (nb > 0)
                    Marshal.Copy(pb, bytes, 0, nb);
                Marshal.Copy(pm, meta, 0, n * Native.MetaInts);
                Marshal.Copy(ph, handles, 0, n * 32);
                infos.reset((uint)n);
                for (int i = 0; i < n; ++i) {
                    int m = i * Native.MetaInts;
                    int at = meta[m], len = meta[m + 1], flags = meta[m + 2];
                    SampleInfo info = infos.get_at((uint)i);
                    info.valid_data = (flags & 2) != 0;
                    info.sample_state = (uint)meta[m + 3];
                    info.view_state = (uint)meta[m + 4];
                    info.instance_state = (uint)meta[m + 5];
                    info.source_timestamp.sec = meta[m + 6];
                    info.source_timestamp.nanosec = (uint)meta[m + 7];
                    Array.Copy(handles, i * 32, info.instance_handle.value, 0, 16);
                    info.instance_handle.valid = (flags & 4) != 0;
                    Array.Copy(handles, i * 32 + 16, info.publication_handle.value, 0, 16);
                    info.publication_handle.valid = (flags & 8) != 0;
                    object sample = slot((uint)i);
                    if (info.valid_data && (at < 0 || len < 0 || at > nb - len ||
                        type.deserialize(sample, new Deserializer(bytes, at, len, (flags & 1) != 0)) < 0)) {
                        Console.Error.WriteLine("QNDDS C# binding: a sample that does not decode is dropped");
                        info.valid_data = false;
                    }
                }
                taken = (uint)n;
                return ReturnCode_t.RETCODE_OK;
            }
        }
    }

    public class QNDDSDataWriterCSharp<T> : DataWriter where T : class, IQNDDSDeepCopy, new()
    {
        protected DataWriter impl;

        public QNDDSDataWriterCSharp(DataWriter impl)
        {
            this.impl = impl;
            if (impl != null) {
                native = impl.native;
                type = impl.type;
                publisher = impl.publisher;
                little = impl.little;
            }
        }

        public DataWriter untyped()
        {
            return impl;
        }

        public ReturnCode_t write(T sample, InstanceHandle_t handle)
        {
            return impl == null ? ReturnCode_t.RETCODE_BAD_PARAMETER : impl.write_untyped(sample);
        }
    }

    public class QNDDSDataReaderCSharp<T, TSeq> : DataReader where T : class, IQNDDSDeepCopy, new()
        where TSeq : ObjectSequence<T>, new()
    {
        protected DataReader impl;

        public QNDDSDataReaderCSharp(DataReader impl)
        {
            this.impl = impl;
            if (impl != null) {
                type = impl.type;
                subscriber = impl.subscriber;
            }
        }

        public DataReader untyped()
        {
            return impl;
        }

        // The taken samples are the caller's own objects: return_loan only empties the sequences.
        public ReturnCode_t take(TSeq data_values, SampleInfoSeq sample_infos, int max_samples, uint sample_states,
                                 uint view_states, uint instance_states)
        {
            if (data_values == null || sample_infos == null)
                return ReturnCode_t.RETCODE_BAD_PARAMETER;
            // No more than the sequence can hold, so that nothing taken is lost.
            int max = max_samples <= 0 ? int.MaxValue : max_samples;
            if ((uint)max > data_values.maximum())
                max = (int)Math.Min(data_values.maximum(), (uint)int.MaxValue);
            if (max == 0)
                return ReturnCode_t.RETCODE_PRECONDITION_NOT_MET;
            uint taken;
            List<T> fresh = new List<T>();
            ReturnCode_t rc = take_untyped(i => { T s = new T(); fresh.Add(s); return s; }, sample_infos, max,
                                           sample_states, view_states, instance_states, out taken);
            if (rc != ReturnCode_t.RETCODE_OK || !data_values.length(taken)) {
                data_values.length(0);
                sample_infos.reset(0);
                return rc != ReturnCode_t.RETCODE_OK ? rc : ReturnCode_t.RETCODE_ERROR;
            }
            T[] items = data_values.get_contiguous_buffer();
            for (int i = 0; i < fresh.Count; ++i)
                items[i] = fresh[i];
            return ReturnCode_t.RETCODE_OK;
        }

        public ReturnCode_t return_loan(TSeq data_values, SampleInfoSeq sample_infos)
        {
            if (data_values == null || sample_infos == null)
                return ReturnCode_t.RETCODE_BAD_PARAMETER;
            data_values.length(0);
            sample_infos.reset(0);
            return ReturnCode_t.RETCODE_OK;
        }
    }
}
