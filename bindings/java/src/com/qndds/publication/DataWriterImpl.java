package com.qndds.publication;

import com.qndds.infrastructure.CDRSerializer;
import com.qndds.infrastructure.Duration_t;
import com.qndds.infrastructure.InstanceHandle_t;
import com.qndds.infrastructure.PublicationMatchedStatus;
import com.qndds.infrastructure.QNDDSNative;
import com.qndds.infrastructure.ReturnCode_t;
import com.qndds.topic.TypeSupport;

/**
 * The writer of samples of type T that every generated typed writer extends.
 * A write codes the sample (and its key) in Java into streams the writer
 * keeps, and hands the bytes to the library in one native call.
 */
public class DataWriterImpl<T> implements DataWriter {
    private long handle;
    private TypeSupport type;
    private Publisher publisher;
    private long data;
    private long key;
    private long hashKey;
    private boolean little;

    public DataWriterImpl() {
    }

    /** The type support's writer, or null when the type makes none. */
    public static DataWriterImpl<?> make(TypeSupport type) {
        DataWriter w = type.create_data_writer();
        return w instanceof DataWriterImpl ? (DataWriterImpl<?>) w : null;
    }

    public synchronized void bind(long handle, TypeSupport type, Publisher publisher) {
        this.handle = handle;
        this.type = type;
        this.publisher = publisher;
        little = QNDDSNative.writer_little_endian(handle);
        data = CDRSerializer.create(256, little);
        if (type.has_keyI()) {
            key = CDRSerializer.create(64, little);
            // The key hash is taken over the big-endian key, as the library takes it.
            hashKey = CDRSerializer.create(64, false);
        }
    }

    synchronized void unbind() {
        handle = 0;
        CDRSerializer.destroy(data);
        CDRSerializer.destroy(key);
        CDRSerializer.destroy(hashKey);
        data = key = hashKey = 0;
    }

    long handle() {
        return handle;
    }

    public Publisher get_publisher() {
        return publisher;
    }

    public ReturnCode_t get_publication_matched_status(PublicationMatchedStatus status) {
        int[] v = new int[4];
        ReturnCode_t rc = ReturnCode_t.from_int(QNDDSNative.writer_matched(handle, v));
        if (rc == ReturnCode_t.RETCODE_OK && status != null) {
            status.from_native(v);
        }
        return rc;
    }

    /** Waits until every matched reliable reader has acknowledged what was written, or max_wait passes. */
    public ReturnCode_t wait_for_acknowledgments(Duration_t max_wait) {
        if (max_wait == null) {
            return ReturnCode_t.RETCODE_BAD_PARAMETER;
        }
        return ReturnCode_t.from_int(QNDDSNative.wait_for_acknowledgments(handle, max_wait.sec, max_wait.nanosec));
    }

    public ReturnCode_t write(T sample, InstanceHandle_t handle) {
        if (sample == null) {
            return ReturnCode_t.RETCODE_BAD_PARAMETER;
        }
        synchronized (this) {
            if (this.handle == 0) {
                return ReturnCode_t.RETCODE_ALREADY_DELETED;
            }
            CDRSerializer.reset(data);
            if (type.serializeI(sample, data) < 0) {
                return ReturnCode_t.RETCODE_BAD_PARAMETER;
            }
            byte[] keyBytes = null;
            byte[] hash = null;
            int keyLength = 0;
            if (key != 0) {
                CDRSerializer.reset(key);
                CDRSerializer.reset(hashKey);
                if (type.serialize_keyI(sample, key) < 0) {
                    return ReturnCode_t.RETCODE_BAD_PARAMETER;
                }
                hash = TypeSupport.hash_bytes(type.get_keyhashI(sample, hashKey));
                if (hash == null) {
                    return ReturnCode_t.RETCODE_BAD_PARAMETER;
                }
                keyBytes = CDRSerializer.buffer(key);
                keyLength = CDRSerializer.get_length(key);
            }
            return ReturnCode_t.from_int(QNDDSNative.write(this.handle, CDRSerializer.buffer(data),
                    CDRSerializer.get_length(data), little, keyBytes,
                    keyLength, hash));
        }
    }
}
