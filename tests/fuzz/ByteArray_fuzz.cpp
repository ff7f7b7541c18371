// Untrusted bytes through the byte array's decoders, number parsing, search
// and replace: nothing may crash, read outside the input or loop forever.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "QNBase/QNByteArray.h"
#include "QNBase/QNByteArrayMatcher.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 1 << 16) return 0;
    const char* bytes = reinterpret_cast<const char*>(data);
    const base::CByteArray raw = base::CByteArray::fromRawData(bytes, int(size));

    // Length-prefixed frames, the whole input and one byte short of it.
    const char* p = bytes;
    base::CByteArray frame;
    (void)frame.decode(p, unsigned(size));
    p = bytes;
    (void)frame.decode(p, size ? unsigned(size - 1) : 0u);

    (void)base::CByteArray::fromBase64(raw);
    (void)base::CByteArray::fromBase64(raw, base::CByteArray::Base64UrlEncoding);
    (void)base::CByteArray::fromHex(raw);
    (void)base::CByteArray::fromPercentEncoding(raw);
    (void)raw.toPercentEncoding(raw.left(3), raw.mid(3, 3), size ? bytes[0] : '%');
    (void)raw.toBase64();
    (void)raw.toHex();

    bool ok = false;
    (void)raw.toInt(&ok, size ? int(data[0] % 40) : 10);
    (void)raw.toLongLong(&ok, 0);
    (void)raw.toULongLong(&ok, 16);
    (void)raw.toDouble(&ok);
    (void)raw.toFloat(&ok);

    // Split the input into a text, a pattern and a replacement.
    if (size >= 2) {
        const size_t a = data[0] % size;
        const size_t b = data[1] % size;
        const base::CByteArray text(bytes, int(size));
        const base::CByteArray needle = text.mid(int(a), int(b % 9));
        const base::CByteArray after = text.mid(int(b), int(a % 7));
        (void)text.indexOf(needle, int(b) - 4);
        (void)text.lastIndexOf(needle, int(a) - 4);
        (void)text.count(needle);
        base::CByteArrayMatcher m(needle);
        (void)m.IndexIn(text, int(a));
        base::CByteArray edited = text;
        edited.replace(needle, after);
        edited.replace(int(a), int(b), after);
        edited.remove(int(b), int(a));
        edited.insert(int(a), needle);
        (void)edited.simplified();
        (void)edited.trimmed();
        (void)edited.split(char(data[0]));
    }
    (void)base::qnChecksum(bytes, unsigned(size));
    return 0;
}
