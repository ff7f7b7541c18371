// The generated Compare of MUTABLE structs: strings by content, arrays of
// strings element by element, @shared members by pointee; and the spare
// members it decides on, left out by the writer and restored by the reader.
#include <stdio.h>
#include <string.h>

#include <vector>

#include "CDRSerializer.h"

#include "spares.h"

DDS_Boolean SparesCompare(Spares* dst, const Spares* src);

static int failures = 0;

static void expect(bool ok, const char* what)
{
    if (!ok) {
        printf("FAILED: %s\n", what);
        ++failures;
    }
}

static std::vector<char> written(const Delta* d, void* last)
{
    std::vector<char> buf(4096);
    CDRSerializer* w = CDRSerializerInitialWBuf(buf.data(), (QN_UINT32)buf.size(), false);
    CDRSerializerSetLastSample(w, last);
    const DDS_Long r = DeltaSerialize(d, w);
    const QN_UINT32 n = (QN_UINT32)buf.size() - CDRSerializerGetBufferSpace(w);
    CDRSerializerDestoryBuffer(w);
    expect(r == 0, "a Delta is written");
    buf.resize(r == 0 ? n : 0);
    return buf;
}

static DDS_Long readInto(Delta* d, std::vector<char> bytes, void* last)
{
    CDRDeserializer* r = CDRDeserializerInitialWBuf(bytes.data(), (QN_UINT32)bytes.size(), false);
    CDRDeserializerSetLastSample(r, last);
    const DDS_Long result = DeltaDeserialize(d, r, NULL);
    CDRDeserializerDestoryBuffer(r);
    return result;
}

static void spareMembers()
{
    Delta prev, cur, back;
    DeltaInitializeEx(&prev, NULL, true);
    DeltaInitializeEx(&cur, NULL, true);
    DeltaInitializeEx(&back, NULL, true);
    for (Delta* d : {&prev, &cur}) {
        d->count = 5;
        strcpy(d->label, "label");
        QNDealloc(NULL, d->note);
        d->note = (DDS_Char*)QNMalloc(NULL, 16);
        strcpy(d->note, "a long note");
        d->q.ensure_length(2, 4);
        d->q[1] = 22;
        d->inner.v = 7;
    }
    prev.id = 1;
    cur.id = 2;
    cur.count = 6;
    const std::vector<char> whole = written(&cur, NULL);
    const std::vector<char> delta = written(&cur, &prev);
    // id and count only: two parameters of 4 + 4 bytes and the list end.
    expect(delta.size() == 20, "unchanged spare members are left out");
    expect(delta.size() < whole.size(), "the delta is shorter");
    expect(readInto(&back, delta, &prev) == 0, "the delta is read");
    expect(written(&back, NULL) == whole, "left-out members come back from the previous sample");
    expect(readInto(&back, whole, NULL) == 0 && written(&back, NULL) == whole, "a whole sample reads alone");
    // Without a previous sample the reader keeps what it had.
    Delta fresh;
    DeltaInitializeEx(&fresh, NULL, true);
    expect(readInto(&fresh, delta, NULL) == 0 && fresh.count == 6 && fresh.q.length() == 0,
           "a delta without a previous sample sets what it carries");
    for (Delta* d : {&prev, &cur, &back, &fresh})
        DeltaFinalizeEx(d, NULL, true);
}

int main()
{
    spareMembers();
    char a1[] = "alpha", a2[] = "alpha", b[] = "beta";
    char t1[] = "x", t2[] = "x", t3[] = "y";
    Node n1{}, n2{};
    n1.v = n2.v = 7;
    Plain p1{}, p2{};
    p1.x = p2.x = 3;
    Spares x{}, y{};
    x.bits = y.bits = 5;
    x.grid[1][2] = y.grid[1][2] = 9;
    expect(SparesCompare(&x, &y), "zeroed samples are equal");

    x.name = a1;
    expect(!SparesCompare(&x, &y), "a text and no text differ");
    y.name = a2;
    expect(SparesCompare(&x, &y), "equal texts at two addresses are equal");
    y.name = b;
    expect(!SparesCompare(&x, &y), "different texts differ");
    y.name = a2;

    x.tags[1][1] = t1;
    y.tags[1][1] = t2;
    x.labels[2] = t1;
    y.labels[2] = t2;
    expect(SparesCompare(&x, &y), "string arrays compare by content");
    y.tags[1][1] = t3;
    expect(!SparesCompare(&x, &y), "the last element of a string matrix counts");
    y.tags[1][1] = t2;
    y.labels[2] = t3;
    expect(!SparesCompare(&x, &y), "an array of string aliases compares its elements");
    y.labels[2] = t2;

    x.link = &n1;
    expect(!SparesCompare(&x, &y), "a pointee and none differ");
    y.link = &n2;
    x.held = &p1;
    y.held = &p2;
    expect(SparesCompare(&x, &y), "equal pointees at two addresses are equal");
    n2.v = 8;
    expect(!SparesCompare(&x, &y), "different struct pointees differ");
    n2.v = 7;
    p2.x = 4;
    expect(!SparesCompare(&x, &y), "different plain pointees differ");
    p2.x = 3;

    x.inner.next = &n1;
    y.inner.next = &n2;
    expect(SparesCompare(&x, &y), "nested MUTABLE structs compare their values");
    y.grid[0][0] = 1;
    expect(!SparesCompare(&x, &y), "plain arrays compare their bytes");
    y.grid[0][0] = 0;
    y.bits = 4;
    expect(!SparesCompare(&x, &y), "bit fields compare");
    y.bits = 5;
    expect(SparesCompare(&x, &y), "back to equal");
    if (failures == 0)
        printf("Compare: all checks passed\n");
    return failures == 0 ? 0 : 1;
}
