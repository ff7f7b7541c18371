/* The byte files of this folder and the 2 MiB chain, for the C and XRCE-C
 * nesting programs: samples of types.idl's Node (a long, then its @shared
 * next behind a presence word), little-endian. */
#ifndef NESTING_FIXTURE_H
#define NESTING_FIXTURE_H
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

enum { NESTING_LIMIT = 64, NESTING_DEEP_BYTES = 2 * 1024 * 1024 };

/* The whole file `name` of NESTING_DIR; the program ends when it is missing. */
static unsigned char* nestingFile(const char* name, uint32_t* n)
{
    char path[1024];
    FILE* f;
    unsigned char* bytes;
    long size;
    snprintf(path, sizeof path, "%s/%s", NESTING_DIR, name);
    f = fopen(path, "rb");
    if (f == NULL || fseek(f, 0, SEEK_END) != 0 || (size = ftell(f)) < 0 || fseek(f, 0, SEEK_SET) != 0) {
        printf("cannot read %s\n", path);
        exit(1);
    }
    bytes = (unsigned char*)malloc((size_t)size + 1);
    if (bytes == NULL || fread(bytes, 1, (size_t)size, f) != (size_t)size) {
        printf("cannot read %s\n", path);
        exit(1);
    }
    fclose(f);
    *n = (uint32_t)size;
    return bytes;
}

/* A chain of `bytes` / 8 nodes, every presence word 1 but the last. */
static unsigned char* nestingChain(uint32_t bytes)
{
    unsigned char* b = (unsigned char*)malloc(bytes);
    uint32_t i;
    for (i = 0; i < bytes / 8; ++i) {
        int32_t value = (int32_t)i;
        uint32_t present = i + 1 < bytes / 8 ? 1u : 0u;
        memcpy(b + 8 * i, &value, 4);
        memcpy(b + 8 * i + 4, &present, 4);
    }
    return b;
}

/* What the writer puts for the presence-word file: the same chain, words 1. */
static const unsigned char kNestingNormalWords[] = {1, 0, 0, 0, 1, 0, 0, 0, 2, 0, 0, 0, 1, 0, 0, 0,
                                                    3, 0, 0, 0, 0, 0, 0, 0};

#endif
