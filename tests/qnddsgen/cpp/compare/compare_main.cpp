// The generated Compare of MUTABLE structs: strings by content, arrays of
// strings element by element, @shared members by pointee.
#include <stdio.h>
#include <string.h>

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

int main()
{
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
