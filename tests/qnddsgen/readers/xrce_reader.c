/* The generated XRCE-C reader of probe.idl: "decode CASES" reads each byte
 * string of CASES with ProbeDeserialize into caller storage of exactly the
 * sizes the header promises, and prints what the other probe readers print:
 * "S <dump>" for a delivered sample, then "M <i>" for the end of case i.
 * XRCE-C keeps its strings in the caller's buffers: a zero length word reads
 * as the empty string. */
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "CaseFile.h"
#include "DDSXRCECdrBuffer.h"
#include "probe.h"

typedef struct Storage {
    Probe s;
    char name[9], note[256], word[5], words[2][5];
    char* slots[2];
    int32_t nums[3];
    Inner inner;
} Storage;

static void setUp(Storage* st)
{
    memset(st, 0, sizeof *st);
    st->s.name = st->name;
    st->s.note = st->note;
    st->slots[0] = st->words[0];
    st->slots[1] = st->words[1];
    DDS_XRCE_StringSeq_Init(&st->s.words, st->slots, 2);
    DDS_XRCE_Int32Seq_Init(&st->s.nums, st->nums, 3);
    st->s.pick._u.word = st->word;
    st->s.inner = &st->inner;
}

static void text(const char* s)
{
    if (s == NULL)
        printf("NULL");
    else
        printf("\"%s\"", s);
}

static void dump(const Probe* p)
{
    uint32_t i;
    printf("S flags=%u id=%d pair=[%d,%d] small=%u big=%lld name=", (unsigned)p->flags, (int)p->id, (int)p->pair[0],
           (int)p->pair[1], (unsigned)p->small, (long long)p->big);
    text(p->name);
    printf(" note=");
    text(p->note);
    printf(" nums=[");
    for (i = 0; i < p->nums.length; ++i)
        printf("%s%d", i == 0 ? "" : ",", (int)p->nums.buf[i]);
    printf("] words=[");
    for (i = 0; i < p->words.length; ++i) {
        printf("%s", i == 0 ? "" : ",");
        text(p->words.buf[i]);
    }
    printf("] color=%d pick=%d:", (int)p->color, (int)p->pick._d);
    if (p->pick._d == ROSE)
        printf("%d", (int)p->pick._u.n);
    else if (p->pick._d == LIME)
        text(p->pick._u.word);
    else
        printf("-");
    if (p->inner == NULL)
        printf(" inner=NULL");
    else
        printf(" inner={%d}", (int)p->inner->a);
    printf(" tail=%d\n", (int)p->tail);
}

int main(int argc, char** argv)
{
    unsigned n = 0, i;
    ProbeCase* cases;
    if (argc != 3 || strcmp(argv[1], "decode") != 0) {
        printf("usage: %s decode CASES\n", argv[0]);
        return 2;
    }
    cases = probeCases(argv[2], &n);
    for (i = 0; i < n; ++i) {
        Storage* st = (Storage*)malloc(sizeof *st);
        /* The bytes in a buffer of their own size: a read past them is an overrun. */
        uint8_t* exact = (uint8_t*)malloc(cases[i].length + 1);
        DDS_XRCE_CdrBuffer cdr;
        memcpy(exact, cases[i].bytes, cases[i].length);
        setUp(st);
        DDS_XRCE_CdrBufferInit(&cdr, exact, cases[i].length, true);
        if (ProbeDeserialize(&cdr, &st->s))
            dump(&st->s);
        printf("M %u\n", i);
        free(exact);
        free(st);
    }
    probeCasesFree(cases, n);
    return 0;
}
