/* One line per delivered Probe sample, as every probe reader prints it: the
 * members in declaration order, strings quoted or NULL, the union as
 * discriminator:case ("-" for no case). The C and the C++ readers share it:
 * their types have the same members. The line is printed by one call, after
 * a line end: the generated readers print their messages without one, on
 * the receive threads too. */
#ifndef PROBE_DUMP_H
#define PROBE_DUMP_H
#include <stdarg.h>
#include <stdio.h>

typedef struct ProbeLine {
    char text[2048];
    size_t used;
} ProbeLine;

static void probeAdd(ProbeLine* l, const char* format, ...)
{
    va_list a;
    int n;
    va_start(a, format);
    n = vsnprintf(l->text + l->used, sizeof l->text - l->used, format, a);
    va_end(a);
    if (n > 0)
        l->used += (size_t)n < sizeof l->text - l->used ? (size_t)n : sizeof l->text - l->used - 1;
}

static void probeText(ProbeLine* l, const char* s)
{
    if (s == NULL)
        probeAdd(l, "NULL");
    else
        probeAdd(l, "\"%s\"", s);
}

static void probePrint(Probe* p)
{
    ProbeLine l;
    DDS_ULong i;
    l.used = 0;
    l.text[0] = '\0';
    probeAdd(&l, "S flags=%u id=%d pair=[%d,%d] small=%u big=%lld name=", (unsigned)p->flags, (int)p->id,
             (int)p->pair[0], (int)p->pair[1], (unsigned)p->small, (long long)p->big);
    probeText(&l, p->name);
    probeAdd(&l, " note=");
    probeText(&l, p->note);
    probeAdd(&l, " nums=[");
    for (i = 0; i < p->nums._length; ++i)
        probeAdd(&l, "%s%d", i == 0 ? "" : ",", (int)*DDS_LongSeq_get_reference(&p->nums, i));
    probeAdd(&l, "] words=[");
    for (i = 0; i < p->words._length; ++i) {
        probeAdd(&l, "%s", i == 0 ? "" : ",");
        probeText(&l, *DDS_StringSeq_get_reference(&p->words, i));
    }
    probeAdd(&l, "] color=%d pick=%d:", (int)p->color, (int)p->pick._d);
    if (p->pick._d == ROSE)
        probeAdd(&l, "%d", (int)p->pick._u.n);
    else if (p->pick._d == LIME)
        probeText(&l, p->pick._u.word);
    else
        probeAdd(&l, "-");
    if (p->inner == NULL)
        probeAdd(&l, " inner=NULL");
    else
        probeAdd(&l, " inner={%d}", (int)p->inner->a);
    probeAdd(&l, " tail=%d", (int)p->tail);
    printf("\n%s\n", l.text);
}

#endif
