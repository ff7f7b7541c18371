/* The byte strings of cases.txt, in order, for the C, C++ and XRCE-C probe
 * readers: every "bytes" line, its hex groups joined. The program ends when
 * the file cannot be read or holds something else than hex there. */
#ifndef PROBE_CASE_FILE_H
#define PROBE_CASE_FILE_H
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

typedef struct ProbeCase {
    unsigned char* bytes;
    unsigned length;
} ProbeCase;

static int probeHexDigit(int c)
{
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

/* The cases of `path`; their number in `count`. */
static ProbeCase* probeCases(const char* path, unsigned* count)
{
    static char line[1 << 16];
    ProbeCase* cases = NULL;
    unsigned n = 0;
    FILE* f = fopen(path, "r");
    if (f == NULL) {
        printf("FAIL cannot read %s\n", path);
        exit(1);
    }
    while (fgets(line, sizeof line, f) != NULL) {
        const char* p = line + 6;
        ProbeCase c;
        if (strncmp(line, "bytes ", 6) != 0 && strcmp(line, "bytes\n") != 0)
            continue;
        c.bytes = (unsigned char*)malloc(strlen(line) / 2 + 1);
        c.length = 0;
        while (*p != '\0' && *p != '\n') {
            int hi, lo;
            if (*p == ' ') {
                ++p;
                continue;
            }
            hi = probeHexDigit(p[0]);
            lo = hi < 0 ? -1 : probeHexDigit(p[1]);
            if (lo < 0) {
                printf("FAIL bad bytes line in %s: %s", path, line);
                exit(1);
            }
            c.bytes[c.length++] = (unsigned char)(hi * 16 + lo);
            p += 2;
        }
        cases = (ProbeCase*)realloc(cases, (n + 1) * sizeof *cases);
        cases[n++] = c;
    }
    fclose(f);
    *count = n;
    return cases;
}

static void probeCasesFree(ProbeCase* cases, unsigned count)
{
    unsigned i;
    for (i = 0; i < count; ++i)
        free(cases[i].bytes);
    free(cases);
}

#endif
