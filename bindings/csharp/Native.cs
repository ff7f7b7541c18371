// The C entry points of libqnddscsharp, and the two calls it makes back into
// C#: the key hash of bytes that came without one, and a reader's listener
// event. Their delegates live in static fields, so they stay alive for as
// long as the native library may call them: the life of the process.
using System;
using System.Runtime.InteropServices;

namespace QNDDS_CSharp
{
    internal static class Native
    {
        const string Lib = "qnddscsharp";
        internal const int QosSlots = 6;
        internal const int MetaInts = 8;

        [UnmanagedFunctionPointer(CallingConvention.Cdecl)]
        internal delegate int KeyHashFn(IntPtr managedType, IntPtr data, uint length, int little, int keyOnly, IntPtr hash16);
        [UnmanagedFunctionPointer(CallingConvention.Cdecl)]
        internal delegate void StatusFn(IntPtr managedReader, IntPtr reader, int kind, int a, int b, int c, int d);

        static readonly KeyHashFn keyHash = KeyHashOf;
        static readonly StatusFn status = StatusOf;

        static Native()
        {
            qncs_set_callbacks(keyHash, status);
        }

        // The GCHandles the binding holds, for the tests of what a program leaves behind.
        internal static int liveHandles;

        internal static GCHandle Hold(object o)
        {
            System.Threading.Interlocked.Increment(ref liveHandles);
            return GCHandle.Alloc(o);
        }

        // A handle the generated register_type made, from now on the binding's.
        internal static GCHandle Adopt(IntPtr h)
        {
            System.Threading.Interlocked.Increment(ref liveHandles);
            return GCHandle.FromIntPtr(h);
        }

        internal static void Free(GCHandle h)
        {
            System.Threading.Interlocked.Decrement(ref liveHandles);
            h.Free();
        }

        // Makes sure the callbacks are in place before the first entity exists.
        internal static void Init() {}

        static int KeyHashOf(IntPtr managedType, IntPtr data, uint length, int little, int keyOnly, IntPtr hash16)
        {
            try {
                ITypeSupport ts = GCHandle.FromIntPtr(managedType).Target as ITypeSupport;
                if (ts == null || length > int.MaxValue)
                    return -1;
                byte[] bytes = new byte[length];
                if (length != 0)
                    Marshal.Copy(data, bytes, 0, (int)length);
                object sample = ts.create_sample();
                Deserializer cdr = new Deserializer(bytes, little != 0);
                if ((keyOnly != 0 ? ts.deserialize_key(sample, cdr) : ts.deserialize(sample, cdr)) < 0)
                    return -1;
                InstanceHandle_t h = new InstanceHandle_t();
                if (ts.get_key_hash(sample, TypeSupportKeys.HashStream(ts, sample), h) < 0)
                    return -1;
                Marshal.Copy(h.value, 0, hash16, 16);
                return 0;
            } catch (Exception e) {
                Console.Error.WriteLine("QNDDS C# binding: the key hash threw; it is dropped: " + e);
                return -1;
            }
        }

        // An exception of a listener is reported here and never reaches the library.
        static void StatusOf(IntPtr managedReader, IntPtr reader, int kind, int a, int b, int c, int d)
        {
            string what = DataReader.operation(kind);
            try {
                DataReader r = GCHandle.FromIntPtr(managedReader).Target as DataReader;
                if (r != null)
                    r.dispatch(reader, kind, a, b, c, d);
            } catch (Exception e) {
                Console.Error.WriteLine("QNDDS C# binding: " + what + " threw; the exception is dropped: " + e);
            }
        }

        [DllImport(Lib)] static extern void qncs_set_callbacks(KeyHashFn keyHash, StatusFn status);
        [DllImport(Lib)] internal static extern IntPtr qncs_factory_get_instance();
        [DllImport(Lib)] internal static extern int qncs_factory_finalize();
        [DllImport(Lib)] internal static extern IntPtr qncs_create_participant(IntPtr factory, int domain);
        [DllImport(Lib)] internal static extern int qncs_delete_participant(IntPtr factory, IntPtr dp);
        [DllImport(Lib)] internal static extern int qncs_delete_contained_entities(IntPtr dp);
        [DllImport(Lib)] internal static extern IntPtr qncs_create_publisher(IntPtr dp);
        [DllImport(Lib)] internal static extern IntPtr qncs_create_subscriber(IntPtr dp);
        [DllImport(Lib)] internal static extern IntPtr qncs_new_type(IntPtr managed, string name, int hasKey, uint maxSize, uint maxKeySize);
        [DllImport(Lib)] internal static extern int qncs_register_type(IntPtr type, IntPtr dp, string name);
        [DllImport(Lib)] internal static extern IntPtr qncs_create_topic(IntPtr dp, string topic, string type);
        [DllImport(Lib)] internal static extern int qncs_default_writer_qos(IntPtr pub, [Out] int[] qos);
        [DllImport(Lib)] internal static extern IntPtr qncs_create_writer(IntPtr pub, IntPtr topic, [In] int[] qos);
        [DllImport(Lib)] internal static extern int qncs_writer_little_endian(IntPtr writer);
        [DllImport(Lib)] internal static extern int qncs_write(IntPtr writer, [In] byte[] data, int length, int little,
                                                                [In] byte[] key, int keyLength, [In] byte[] keyHash);
        [DllImport(Lib)] internal static extern int qncs_writer_matched(IntPtr writer, [Out] int[] status);
        [DllImport(Lib)] internal static extern int qncs_wait_for_acknowledgments(IntPtr writer, int sec, int nanosec);
        [DllImport(Lib)] internal static extern int qncs_default_reader_qos(IntPtr sub, [Out] int[] qos);
        [DllImport(Lib)] internal static extern IntPtr qncs_create_reader(IntPtr sub, IntPtr topic, [In] int[] qos, IntPtr managed,
                                                                          int hasListener, uint mask);
        [DllImport(Lib)] internal static extern int qncs_set_listener(IntPtr reader, int hasListener, uint mask);
        [DllImport(Lib)] internal static extern int qncs_reader_matched(IntPtr reader, [Out] int[] status);
        [DllImport(Lib)] internal static extern int qncs_take(IntPtr reader, int max, uint sampleMask, uint viewMask, uint instanceMask,
                                                               out IntPtr bytes, out int bytesLength, out IntPtr meta,
                                                               out IntPtr handles, out int count);
    }

    internal static class TypeSupportKeys
    {
        // A stream for the key hash: big-endian, as the key hash is defined, and as large as the key.
        internal static Serializer HashStream(ITypeSupport ts, object sample)
        {
            uint size = ts.get_serialized_key_size(sample, 0);
            return new Serializer((int)Math.Min(size + 8, int.MaxValue), false);
        }
    }
}
