/* A model program's view of the kernel header, built as C11 and as C++17
 * from this one source: the record layouts must agree, and the program runs
 * against the shared library alone. Exit code 0 when every check holds. */
#include "OMKKernel/OMKKernel.h"

#include <stddef.h>
#include <stdio.h>
#include <string.h>

#ifdef __cplusplus
/* static_assert is a keyword in C++ and _Static_assert one in C11, so the same list is checked by
   both compilers without a further header. A mismatch stops the build. */
#define LAYOUT(cond, what) static_assert(cond, what)
#else
#define LAYOUT(cond, what) _Static_assert(cond, what)
#endif

/* The sizes below are those of a platform with 8-byte pointers. */
LAYOUT(sizeof(OMKHandle) == sizeof(void*), "OMKHandle");
LAYOUT(sizeof(OMKTimeval) == 16, "OMKTimeval");
LAYOUT(sizeof(OMKStepPara) == 24, "OMKStepPara");
LAYOUT(sizeof(OMKMessageHead) == 32, "OMKMessageHead");
LAYOUT(sizeof(OMKCommandData) == 48, "OMKCommandData");
/* data starts at 32, which is also the size of OMKMessageHead, and takes the 8 bytes up to
   dataLength at 40; the record ends at 48. The offsets are checked besides the size because two
   fields could change places and leave the size the same. */
LAYOUT(offsetof(OMKCommandData, data) == 32, "OMKCommandData.data");
LAYOUT(offsetof(OMKCommandData, dataLength) == 40, "OMKCommandData.dataLength");
LAYOUT(sizeof(OMKTypeInfo) == 32, "OMKTypeInfo");
LAYOUT(sizeof(OMKTypeSupport) == 112, "OMKTypeSupport");
LAYOUT(offsetof(OMKTypeSupport, size) == 32, "OMKTypeSupport.size");
/* The last 8 bytes of the 112, so a function pointer added or taken out before it moves this
   offset. */
LAYOUT(offsetof(OMKTypeSupport, fnDeserialize) == 104, "OMKTypeSupport.fnDeserialize");
LAYOUT(sizeof(OMKDDSTypeSupport) == 24, "OMKDDSTypeSupport");
LAYOUT(sizeof(OMKLogParam) == 40, "OMKLogParam");
/* The 16 bytes before toConsole are room for two pointers. A field that shifts one of these three
   offsets breaks the build instead of garbling the settings a program hands to omkLogSet. */
LAYOUT(offsetof(OMKLogParam, toConsole) == 16, "OMKLogParam.toConsole");
LAYOUT(offsetof(OMKLogParam, consoleMaxSeverity) == 20, "OMKLogParam.consoleMaxSeverity");
LAYOUT(offsetof(OMKLogParam, fileMaxSize) == 32, "OMKLogParam.fileMaxSize");
LAYOUT(sizeof(OMKUuid) == 16, "OMKUuid");
/* These codes must be 4 bytes wide in both languages, or a caller and the library would disagree
   on the layout of records that hold them. */
LAYOUT(sizeof(OMKReturnCode) == 4, "OMKReturnCode");
LAYOUT(sizeof(OMKCommandType) == 4, "OMKCommandType");
LAYOUT(sizeof(OMKModeType) == 4, "OMKModeType");
LAYOUT(sizeof(OMKModelStatus) == 4, "OMKModelStatus");
LAYOUT(sizeof(OMKTriggerType) == 4, "OMKTriggerType");
LAYOUT(sizeof(OMKTriggerWhen) == 4, "OMKTriggerWhen");

static int failures = 0;

/* Counts a failure and goes on, so one run lists all that is wrong; main turns the count into the
   exit code. */
static void check(int ok, const char* what)
{
    if (!ok) {
        printf("FAILED: %s\n", what);
        ++failures;
    }
}

struct BuiltinText {
    const char* name;
    const char* uuid;
    const char* unicode;
};

static void checkBuiltinTexts(void)
{
    /* The order of the rows matters: row n must carry the number n in both its texts, from VOID at
       0 over REAL32 at 10 to ENUM at 13. */
    const struct BuiltinText table[14] = {
        {"VOID", OMK_UUID_VOID, OMK_UNICODE_VOID},       {"BOOL", OMK_UUID_BOOL, OMK_UNICODE_BOOL},
        {"INT8", OMK_UUID_INT8, OMK_UNICODE_INT8},       {"UINT8", OMK_UUID_UINT8, OMK_UNICODE_UINT8},
        {"INT16", OMK_UUID_INT16, OMK_UNICODE_INT16},    {"UINT16", OMK_UUID_UINT16, OMK_UNICODE_UINT16},
        {"INT32", OMK_UUID_INT32, OMK_UNICODE_INT32},    {"UINT32", OMK_UUID_UINT32, OMK_UNICODE_UINT32},
        {"INT64", OMK_UUID_INT64, OMK_UNICODE_INT64},    {"UINT64", OMK_UUID_UINT64, OMK_UNICODE_UINT64},
        {"REAL32", OMK_UUID_REAL32, OMK_UNICODE_REAL32}, {"REAL64", OMK_UUID_REAL64, OMK_UNICODE_REAL64},
        {"STRING", OMK_UUID_STRING, OMK_UNICODE_STRING}, {"ENUM", OMK_UUID_ENUM, OMK_UNICODE_ENUM},
    };
    int n;
    for (n = 0; n < 14; ++n) {
        char uuid[64];
        char unicode[64];
        /* The number is written in decimal, padded with zeros to 12 digits: row 10 ends in
           000000000010 and not in 00000000000a. */
        snprintf(uuid, sizeof(uuid), "00000000-0000-0000-0000-%012d", n);
        snprintf(unicode, sizeof(unicode), "%032d", n);
        if (strcmp(table[n].uuid, uuid) != 0 || strcmp(table[n].unicode, unicode) != 0) {
            printf("FAILED: texts of %s: %s %s\n", table[n].name, table[n].uuid, table[n].unicode);
            ++failures;
        }
        check(strpbrk(table[n].uuid, "abcdefABCDEF") == NULL, "no hexadecimal letter in a UUID text");
        check(strpbrk(table[n].unicode, "abcdefABCDEF") == NULL, "no hexadecimal letter in a unicode text");
    }
    /* One text spelled out by hand, so the rule does not rest on the format string above alone. */
    check(strcmp(OMK_UUID_REAL32, "00000000-0000-0000-0000-000000000010") == 0, "REAL32 UUID");
}

static void checkInvalidHandles(void)
{
    /* Filling the bytes gives the all-ones pointer without an integer cast, a second way to the
       same value as the cast below. */
    OMKHandle minusOne;
    memset(&minusOne, 0xFF, sizeof(minusOne));
    check(OMK_INVALID_HANDLE == minusOne, "OMK_INVALID_HANDLE is all bits set");
    /* The cast goes through intptr_t so that -1 has the width of a pointer before it becomes one. */
    check(OMK_INVALID_HANDLE == (OMKHandle)(intptr_t)-1, "OMK_INVALID_HANDLE is -1");
    check(OMK_INVALID_HANDLE != NULL, "OMK_INVALID_HANDLE differs from null");

    check(omkCloseHandle(NULL) == OMK_RETCODE_BAD_PARAMETER, "omkCloseHandle(NULL) gives 3");
    check(omkCloseHandle(OMK_INVALID_HANDLE) == OMK_RETCODE_BAD_PARAMETER, "omkCloseHandle(-1) gives 3");
    check(omkGetName(NULL) == NULL, "omkGetName(NULL)");
    check(omkGetName(OMK_INVALID_HANDLE) == NULL, "omkGetName(-1)");
    check(omkGetParent(NULL) == NULL, "omkGetParent(NULL)");
    check(omkGetParent(OMK_INVALID_HANDLE) == NULL, "omkGetParent(-1)");
    /* Asked after the refused calls above on purpose: they must not leave an error behind. */
    check(omkGetLastError() == OMK_RETCODE_OK, "omkGetLastError gives 0");
}

/* The serializer functions as a C model's type support calls them. */
static void checkSerializers(void)
{
    /* A string is a 4-byte length, high byte first, and then its characters without a terminator:
       0 0 0 3 and "abc". The bytes 1 2 3 4 are the word read after it. */
    static const char bytes[] = {0, 0, 0, 3, 'a', 'b', 'c', 1, 2, 3, 4};
    OMKSerializer* s = omkSerializerCreate(64, 0);
    OMKDeserializer* d = omkDeserializerCreate(bytes, (uint32_t)sizeof(bytes), 0);
    const uint32_t word = 0x01020304;
    uint32_t back = 0;
    char text[8];
    /* Goes in as the room in text and comes back as 4, the three characters and the terminator
       that the reader adds. */
    uint32_t size = (uint32_t)sizeof(text);
    check(s != NULL && d != NULL, "serializer objects are made");
    check(omkSerializerPutUntype(s, (const uint8_t*)&word, 4) == OMK_RETCODE_OK, "omkSerializerPutUntype");
    check(omkSerializerPutString(s, "abc", 3) == OMK_RETCODE_OK, "omkSerializerPutString");
    check(omkDeserializerGetString(d, text, &size) == OMK_RETCODE_OK && size == 4 && strcmp(text, "abc") == 0,
          "omkDeserializerGetString");
    /* The bytes 1 2 3 4 must come back as 0x01020304 in the machine's own order, so the reader has
       to swap them on a little-endian machine. */
    check(omkDeserializerGetUntype(d, (uint8_t*)&back, 4) == OMK_RETCODE_OK && back == word,
          "omkDeserializerGetUntype big-endian");
    /* 4 + 3 + 4 bytes have used up all 11, so even one more byte must be refused. */
    check(omkDeserializerGetUntype(d, (uint8_t*)&back, 1) == OMK_RETCODE_ERROR, "a read past the end gives 1");
    omkSerializerDestroy(s);
    omkDeserializerDestroy(d);
    /* There is no result to compare: with null arguments the call only has to return. */
    omkDataAvailable(NULL, NULL, NULL, 0);
}

int main(void)
{
    checkBuiltinTexts();
    checkInvalidHandles();
    checkSerializers();
    if (failures == 0)
        printf("kernel header checks passed\n");
    /* The count itself is not returned, since an exit status keeps just its low 8 bits and 256
       failures would look like none. */
    return failures == 0 ? 0 : 1;
}
