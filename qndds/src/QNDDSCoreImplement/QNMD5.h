#ifndef QNDDS_QNMD5_H
#define QNDDS_QNMD5_H
// MD5 message digest (RFC 1321), used for instance key hashes.
#include "QNDDSBasicTypes.h"

class QNMD5 {
public:
    QNMD5();
    // Hashes the bytes and finalises at once.
    QNMD5(const void* bytes, QN_UINT32 length);

    void update(const void* bytes, QN_UINT32 length);
    // Pads, appends the bit count and stores the digest; no-op once finalised.
    void finalize();
    // 16 bytes; 0, or -1 when not finalised.
    QN_INT32 getDigest(QN_UINT8* digestOut) const;
    // 32 lower-case hex digits and a NUL (33 bytes); 0, or -1 when not finalised.
    QN_INT32 hexDigest(char* hexOut) const;

private:
    void init();
    void transform(const QN_UINT8 block[64]);

    bool finalized;
    QN_UINT8 buffer[64];
    QN_UINT32 count[2];
    QN_UINT32 state[4];
    QN_UINT8 digest[16];
};

#endif /* QNDDS_QNMD5_H */
