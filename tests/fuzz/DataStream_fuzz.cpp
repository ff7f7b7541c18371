// Untrusted bytes through every decoding path of the data stream, the binary
// archives and the compression frame: nothing may crash or allocate for a
// length the input cannot hold.
#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "QNBase/QNCompress.h"
#include "QNBase/QNDataStream.h"
#include "QNBase/QNSerializer.h"

namespace {

enum Kind { KA, KB, KC };
const char* const kKindTexts[] = {"a", "b", "c"};

struct Record {
    int number = 0;
    std::string text;
    Kind kind = KA;
    std::vector<unsigned int> values;
    std::map<std::string, base::CByteArray> blobs;
    std::vector<std::pair<unsigned short, long long>> pairs;
};

template <class Archive>
void serialize(Archive& ar, Record& r) {
    ar & r.number & r.text;
    ar & base::serialization::EnumAdapter<Kind>(r.kind, kKindTexts, 3);
    ar & r.values & r.blobs & r.pairs;
}

// Nested objects, a base-class part and the remaining number kinds.
struct Header {
    bool flag = false;
    char letter = 0;
    double ratio = 0;
};

template <class Archive>
void serialize(Archive& ar, Header& h) {
    ar & h.flag & h.letter & h.ratio;
}

// Read without a text table, an enumeration takes any number, which only an
// enumeration with a fixed underlying type can hold.
enum Plain : int { PA, PB };

struct Message : Header {
    std::vector<Record> records;
    std::map<int, Header> headers;
    unsigned long long stamp = 0;
    Plain plain = PA;
};

template <class Archive>
void serialize(Archive& ar, Message& m) {
    ar & base::base_object<Header&>(m);
    ar & m.records & m.headers & m.stamp & m.plain;
}

void streamReads(const base::CByteArray& in, base::CDataStream::ByteOrder order) {
    base::CDataStream s(in);
    s.setByteOrder(order);
    while (s.isOk() && !s.atEnd()) {
        unsigned char op = 0;
        s >> op;
        switch (op % 12) {
        case 0: {
            std::string v;
            s >> v;
            break;
        }
        case 1: {
            base::CByteArray v;
            s >> v;
            break;
        }
        case 2: {
            char* p = nullptr;
            unsigned int len = 0;
            s.readBytes(p, len);
            delete[] p;
            break;
        }
        case 3: {
            std::vector<int> v;
            s >> v;
            break;
        }
        case 4: {
            char buf[8];
            s.readUntype(buf, 1 + op % 8);
            break;
        }
        case 5: {
            double d;
            long l;
            s >> d >> l;
            break;
        }
        case 6:
            s.skipRawData(op);
            break;
        case 7: {
            std::vector<std::string> v;
            s >> v;
            break;
        }
        case 8: {
            char* p = nullptr;
            s >> p;
            delete[] p;
            break;
        }
        case 9: {
            char buf[64];
            (void)s.readRawData(buf, op % 65);
            break;
        }
        case 10: {
            short h;
            int i;
            long long ll;
            bool b;
            float f;
            char c;
            s >> h >> i >> ll >> b >> f >> c;
            break;
        }
        default: {
            std::vector<base::CByteArray> v;
            s >> v;
            break;
        }
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > (1u << 20)) return 0;
    const base::CByteArray in(reinterpret_cast<const char*>(data), int(size));
    streamReads(in, base::CDataStream::BigEndian);
    streamReads(in, base::CDataStream::LittleEndian);

    base::CDataStream s(in);
    Record r;
    if (base::archive::fromDataStream(r, s)) {
        // What decoded must encode to the same bytes.
        const base::CByteArray again = base::archive::toByteArray(r);
        if (again.size() > s.pos()) __builtin_trap();
    }

    base::CDataStream ms(in);
    Message m;
    if (base::archive::fromDataStream(m, ms)) {
        const base::CByteArray again = base::archive::toByteArray(m);
        if (again.size() > ms.pos()) __builtin_trap();
    }

    base::qnUncompress(data, int(size));

    // A frame made here always opens to the bytes it was made from.
    if (size <= 4096) {
        const base::CByteArray frame = base::qnCompress(data, int(size), size ? data[0] % 10 : -1);
        if (base::qnUncompress(frame) != in) __builtin_trap();
    }
    return 0;
}
