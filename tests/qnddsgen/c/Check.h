/* The check macro of the generated-code test programs: reports and counts. */
#ifndef GEN_TEST_CHECK_H
#define GEN_TEST_CHECK_H
#include <stdio.h>

/* Lets a test program print a failed condition with its place and carry on; each source file that
   includes it keeps its own count. */
static int g_failures = 0;

/* The do and while (0) make the macro one statement, so it fits an if without braces. */
#define CHECK(cond)                                                                \
    do {                                                                           \
        if (!(cond)) {                                                             \
            printf("%s:%d: check failed: %s\n", __FILE__, __LINE__, #cond);        \
            ++g_failures;                                                          \
        }                                                                          \
    } while (0)

#endif
