#pragma once
// The compression frame: a 4-byte big-endian count of the uncompressed bytes,
// then the zlib stream of them.
#include "QNBase/QNByteArray.h"

namespace base {

// Frame of nbytes bytes; a level outside -1..9 means zlib's default.
// 0 bytes give 00 00 00 00; a null pointer a null array; an empty array
// when zlib runs out of memory.
CByteArray qnCompress(const unsigned char* data, int nbytes, int compressionLevel = -1);

// The bytes of a frame, or a null array on any error. The declared size
// must be at most 1 GiB and must equal what the zlib stream holds.
CByteArray qnUncompress(const unsigned char* data, int nbytes);
CByteArray qnUncompress(const CByteArray& data);

}  // namespace base
