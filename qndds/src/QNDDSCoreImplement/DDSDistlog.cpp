// The distributed-log sample: lifecycle, copy, plain CDR and type code.
#include "DDSDistlog.h"

#include <stdio.h>
#include <string.h>

#include <atomic>

#include "MonitoringTypePlugin.h"
#include "QNMemPool.h"
#include "QNSequenceImpl.h"

namespace {

const QN_UINT32 kPrealloc = 256;

void say(const char* text)
{
    fputs(text, stdout);
}

struct Text {
    char* DDSLogMessage::*field;
    QN_UINT32 slot; // index into m_bufferSizes
    const char* name;
};

const Text kTexts[5] = {{&DDSLogMessage::rtps_app_name, 0, "rtps_app_name"},
                        {&DDSLogMessage::function, 1, "function"},
                        {&DDSLogMessage::debug_topic_name, 2, "debug_topic_name"},
                        {&DDSLogMessage::content, 3, "content"},
                        {&DDSLogMessage::file, 4, "file"}};

void release(DDSLogMessage* s, const Text& t, QNMemPool* pool)
{
    QNDealloc(pool, s->*t.field);
    s->*t.field = NULL;
    s->m_bufferSizes[t.slot] = 0;
}

// A buffer of at least need bytes for the member; false when memory is out.
bool reserve(DDSLogMessage* s, const Text& t, QNMemPool* pool, QN_UINT32 need)
{
    if (s->*t.field != NULL && s->m_bufferSizes[t.slot] >= need) {
        return true;
    }
    char* b = static_cast<char*>(QNMalloc(pool, need));
    if (b == NULL) {
        return false;
    }
    QNDealloc(pool, s->*t.field);
    s->*t.field = b;
    s->m_bufferSizes[t.slot] = need;
    return true;
}

QN_UINT32 alignUp(QN_UINT32 n, QN_UINT32 a)
{
    return (n + a - 1) / a * a;
}

QN_UINT32 textSize(const char* text, QN_UINT32 at)
{
    return alignUp(at, 4) + 4 + (text == NULL ? 0 : (QN_UINT32)strlen(text) + 1) - at;
}

bool putText(CDRSerializer* cdr, const char* text)
{
    return CDRSerializerPutString(cdr, text, text == NULL ? 0 : (QN_UINT32)strlen(text) + 1);
}

bool putNumber(CDRSerializer* cdr, const void* v, QN_UINT32 size, const char* message)
{
    if (!CDRSerializerPutUntype(cdr, v, size)) {
        say(message);
        return false;
    }
    return true;
}

}  // namespace

QNDDS_SEQUENCE_DEFINE_ELEMENT(DDSLogMessageSeq, DDSLogMessage, DDSLogMessageInitializeEx, DDSLogMessageCopySampleEx,
                              DDSLogMessageFinalizeEx)
QNDDS_SEQUENCE_CLASS_DEFINE(DDSLogMessageSeq, DDSLogMessage)

DDS_Boolean DDSLogMessageInitializeEx(DDSLogMessage* self, QNMemPool* pool, DDS_Boolean allocateMemory)
{
    if (self == NULL) {
        return 0;
    }
    self->rtps_host_id = 0;
    self->rtps_app_id = 0;
    self->level = 0;
    self->debug_num = 0;
    self->thread_id = 0;
    self->line_no = 0;
    self->time = 0;
    memset(self->version, 0, sizeof(self->version));
    memset(self->entity_id, 0, sizeof(self->entity_id));
    for (const Text& t : kTexts) {
        self->*t.field = NULL;
        self->m_bufferSizes[t.slot] = 0;
    }
    if (!allocateMemory) {
        return 1;
    }
    static const char* const kMessages[5] = {
        "Malloc for self->rtps_app_name failed.", "Malloc for self->function failed.",
        "Malloc for self->debug_topic_name failed.", "Malloc for self->content failed.",
        "Malloc for self->file failed."};
    for (const Text& t : kTexts) {
        if (!reserve(self, t, pool, kPrealloc)) {
            say(kMessages[t.slot]);
            return 0;
        }
        (self->*t.field)[0] = '\0';
    }
    return 1;
}

DDS_Boolean DDSLogMessageInitialize(DDSLogMessage* self)
{
    return DDSLogMessageInitializeEx(self, NULL, 1);
}

DDS_Boolean DDSLogMessageFinalizeEx(DDSLogMessage* self, QNMemPool* pool, DDS_Boolean deletePointers)
{
    if (self == NULL) {
        return 0;
    }
    if (deletePointers) {
        for (const Text& t : kTexts) {
            release(self, t, pool);
        }
    }
    return 1;
}

DDS_Boolean DDSLogMessageFinalize(DDSLogMessage* self)
{
    return DDSLogMessageFinalizeEx(self, NULL, 1);
}

DDS_Boolean DDSLogMessageCopySampleEx(DDSLogMessage* dst, const DDSLogMessage* src, QNMemPool* pool)
{
    if (dst == NULL || src == NULL) {
        return 0;
    }
    if (dst == src) {
        return 1;
    }
    memcpy(dst->version, src->version, sizeof(dst->version));
    dst->rtps_host_id = src->rtps_host_id;
    dst->rtps_app_id = src->rtps_app_id;
    dst->level = src->level;
    dst->debug_num = src->debug_num;
    dst->thread_id = src->thread_id;
    dst->line_no = src->line_no;
    memcpy(dst->entity_id, src->entity_id, sizeof(dst->entity_id));
    dst->time = src->time;
    static const char* const kMessages[5] = {"malloc for rtps_app_name failed.", "malloc for function failed.",
                                             "malloc for debug_topic_name failed.", "malloc for content failed.",
                                             "malloc for file failed."};
    for (const Text& t : kTexts) {
        const char* from = src->*t.field;
        if (from == NULL) {
            release(dst, t, pool);
            continue;
        }
        const size_t n = strlen(from) + 1;
        // A string longer than the buffer goes whole into one of its own size.
        if (n > 0x7FFFFFFFu || !reserve(dst, t, pool, n > kPrealloc ? (QN_UINT32)n : kPrealloc)) {
            say(kMessages[t.slot]);
            return 0;
        }
        memcpy(dst->*t.field, from, n);
    }
    return 1;
}

DDS_Boolean DDSLogMessageCopySample(DDSLogMessage* dst, const DDSLogMessage* src)
{
    return DDSLogMessageCopySampleEx(dst, src, NULL);
}

DDSLogMessage* DDSLogMessageCreateSample(QNMemPool* pool, DDS_Boolean allocateMemory)
{
    DDSLogMessage* s = static_cast<DDSLogMessage*>(QNMalloc(pool, sizeof(DDSLogMessage)));
    if (s == NULL) {
        say("malloc for DDSLogMessagefailed.");
        return NULL;
    }
    if (!DDSLogMessageInitializeEx(s, pool, allocateMemory)) {
        say("initial Sample failed.");
        DDSLogMessageDestroySample(pool, s);
        return NULL;
    }
    return s;
}

void DDSLogMessageDestroySample(QNMemPool* pool, DDSLogMessage* sample)
{
    if (sample != NULL) {
        DDSLogMessageFinalizeEx(sample, pool, 1);
        QNDealloc(pool, sample);
    }
}

void DDSLogMessagePrintData(const DDSLogMessage* sample)
{
    if (sample == NULL) {
        printf("NULL\n");
        return;
    }
    printf("sample->version: %02x %02x\n", sample->version[0], sample->version[1]);
    printf("sample->rtps_host_id: %u\n", (unsigned)sample->rtps_host_id);
    printf("sample->rtps_app_id: %u\n", (unsigned)sample->rtps_app_id);
    printf("sample->level: %u\n", (unsigned)sample->level);
    printf("sample->debug_num: %d\n", (int)sample->debug_num);
    printf("sample->thread_id: %llu\n", (unsigned long long)sample->thread_id);
    printf("sample->line_no: %u\n", (unsigned)sample->line_no);
    printf("sample->entity_id: %u %u %u %u\n", (unsigned)sample->entity_id[0], (unsigned)sample->entity_id[1],
           (unsigned)sample->entity_id[2], (unsigned)sample->entity_id[3]);
    printf("sample->time: %lld\n", (long long)sample->time);
    for (const Text& t : kTexts) {
        const char* v = sample->*t.field;
        printf("sample->%s(%u): %s\n", t.name, v == NULL ? 0u : (unsigned)strlen(v), v == NULL ? "NULL" : v);
    }
    printf("\n");
}

TypeCodeHeader* DDSLogMessageGetTypeCode(void)
{
    static std::atomic<TypeCodeHeader*> s_cache{NULL};
    return QNMonitoringCachedTypeCode(s_cache, []() {
        TypeCodeFactoryImpl* f = TypeCodeFactoryGetInstance();
        const QN_UINT32 two = 2;
        const QN_UINT32 four = 4;
        QNMonitoringMember m[14] = {
            {"version", TypeCodeFactoryCreateArrayTC(f, 1, &two, TypeCodeFactoryGetPrimitiveTC(f, DDS_TK_UCHAR)), true},
            {"rtps_host_id", TypeCodeFactoryGetPrimitiveTC(f, DDS_TK_UINT), false},
            {"rtps_app_id", TypeCodeFactoryGetPrimitiveTC(f, DDS_TK_UINT), false},
            {"rtps_app_name", TypeCodeFactoryCreateStringTC(f, 255), true},
            {"level", TypeCodeFactoryGetPrimitiveTC(f, DDS_TK_UINT), false},
            {"function", TypeCodeFactoryCreateStringTC(f, 255), true},
            {"debug_num", TypeCodeFactoryGetPrimitiveTC(f, DDS_TK_INT), false},
            {"debug_topic_name", TypeCodeFactoryCreateStringTC(f, 255), true},
            {"content", TypeCodeFactoryCreateStringTC(f, 255), true},
            {"thread_id", TypeCodeFactoryGetPrimitiveTC(f, DDS_TK_ULONGLONG), false},
            {"file", TypeCodeFactoryCreateStringTC(f, 255), true},
            {"line_no", TypeCodeFactoryGetPrimitiveTC(f, DDS_TK_UINT), false},
            {"entity_id", TypeCodeFactoryCreateArrayTC(f, 1, &four, TypeCodeFactoryGetPrimitiveTC(f, DDS_TK_UINT)),
             true},
            {"time", TypeCodeFactoryGetPrimitiveTC(f, DDS_TK_LONGLONG), false},
        };
        return QNMonitoringBuildStruct("DDSLogMessage", DDS_EXTENSIBLE_EXTENSIBILITY, m, 14,
                                       "create struct DDSLogMessage typecode failed.");
    });
}

TypeCodeHeader* DDSLogMessageGetInnerTypeCode(void)
{
    return DDSLogMessageGetTypeCode();
}

DDS_Long DDSLogMessageSerialize(const DDSLogMessage* sample, CDRSerializer* cdr)
{
    if (sample == NULL || !CDRSerializerPutUntypeArray(cdr, sample->version, 2, 1)) {
        say("serialize sample->version failed.");
        return -2;
    }
    if (!putNumber(cdr, &sample->rtps_host_id, 4, "serialize sample->rtps_host_idfailed.") ||
        !putNumber(cdr, &sample->rtps_app_id, 4, "serialize sample->rtps_app_idfailed.")) {
        return -2;
    }
    if (!putText(cdr, sample->rtps_app_name)) {
        say("serialize sample->rtps_app_name failed.");
        return -2;
    }
    if (!putNumber(cdr, &sample->level, 4, "serialize sample->levelfailed.")) {
        return -2;
    }
    if (!putText(cdr, sample->function)) {
        say("serialize sample->function failed.");
        return -2;
    }
    if (!putNumber(cdr, &sample->debug_num, 4, "serialize sample->debug_numfailed.")) {
        return -2;
    }
    if (!putText(cdr, sample->debug_topic_name)) {
        say("serialize sample->debug_topic_name failed.");
        return -2;
    }
    if (!putText(cdr, sample->content)) {
        say("serialize sample->content failed.");
        return -2;
    }
    if (!putNumber(cdr, &sample->thread_id, 8, "serialize sample->thread_idfailed.")) {
        return -2;
    }
    if (!putText(cdr, sample->file)) {
        say("serialize sample->file failed.");
        return -2;
    }
    if (!putNumber(cdr, &sample->line_no, 4, "serialize sample->line_nofailed.")) {
        return -2;
    }
    if (!CDRSerializerPutUntypeArray(cdr, sample->entity_id, 4, 4)) {
        say("serialize sample->entity_id failed.");
        return -2;
    }
    if (!putNumber(cdr, &sample->time, 8, "serialize sample->timefailed.")) {
        return -2;
    }
    return 0;
}

namespace {

enum Step { S_HOST, S_APP, S_APPNAME, S_LEVEL, S_FUNCTION, S_DEBUGNUM, S_TOPIC, S_CONTENT, S_THREAD, S_FILE, S_LINE,
            S_ENTITY, S_TIME, S_END };

// Resets the members from step on (numbers 0, strings released); the two
// arrays keep what they hold.
void resetFrom(DDSLogMessage* s, int step, QNMemPool* pool)
{
    if (step <= S_HOST) s->rtps_host_id = 0;
    if (step <= S_APP) s->rtps_app_id = 0;
    if (step <= S_APPNAME) release(s, kTexts[0], pool);
    if (step <= S_LEVEL) s->level = 0;
    if (step <= S_FUNCTION) release(s, kTexts[1], pool);
    if (step <= S_DEBUGNUM) s->debug_num = 0;
    if (step <= S_TOPIC) release(s, kTexts[2], pool);
    if (step <= S_CONTENT) release(s, kTexts[3], pool);
    if (step <= S_THREAD) s->thread_id = 0;
    if (step <= S_FILE) release(s, kTexts[4], pool);
    if (step <= S_LINE) s->line_no = 0;
    if (step <= S_TIME) s->time = 0;
}

// 1 read, 0 the data ended before the length, or a negative result.
int getText(DDSLogMessage* s, const Text& t, CDRDeserializer* cdr, QNMemPool* pool)
{
    QN_UINT32 n = 0;
    if (!CDRDeserializerGetUntype(cdr, &n, 4)) {
        return 0;
    }
    if (n == 0) {
        release(s, t, pool);
        return 1;
    }
    char message[96];
    if (n > CDRDeserializerGetBufferLength(cdr)) {
        snprintf(message, sizeof(message), "deserialize member sample->%s failed.", t.name);
        say(message);
        return -4;
    }
    if (!reserve(s, t, pool, n)) {
        snprintf(message, sizeof(message), "malloc for sample->%s failed(%u).", t.name, (unsigned)n);
        say(message);
        return -3;
    }
    if (!CDRDeserializerGetUntypeArray(cdr, s->*t.field, n, 1) || (s->*t.field)[n - 1] != '\0') {
        // Nothing later may run off the end of an unterminated text.
        (s->*t.field)[0] = '\0';
        snprintf(message, sizeof(message), "deserialize member sample->%s failed.", t.name);
        say(message);
        return -4;
    }
    return 1;
}

}  // namespace

DDS_Long DDSLogMessageDeserialize(DDSLogMessage* sample, CDRDeserializer* cdr, QNMemPool* pool)
{
    if (sample == NULL) {
        return -2;
    }
    if (!CDRDeserializerGetUntypeArray(cdr, sample->version, 2, 1)) {
        resetFrom(sample, S_HOST, pool);
        return 0;
    }
    struct Number {
        int step;
        void* value;
        QN_UINT32 size;
    };
    const Number numbers[] = {{S_HOST, &sample->rtps_host_id, 4}, {S_APP, &sample->rtps_app_id, 4}};
    for (const Number& m : numbers) {
        if (!CDRDeserializerGetUntype(cdr, m.value, m.size)) {
            resetFrom(sample, m.step, pool);
            return 0;
        }
    }
    // The rest in order: text members by their index, numbers by address.
    struct Item {
        int step;
        int text; // index into kTexts, or -1
        void* value;
        QN_UINT32 size;
        QN_UINT32 count;
    };
    const Item items[] = {
        {S_APPNAME, 0, NULL, 0, 0},       {S_LEVEL, -1, &sample->level, 4, 1},
        {S_FUNCTION, 1, NULL, 0, 0},      {S_DEBUGNUM, -1, &sample->debug_num, 4, 1},
        {S_TOPIC, 2, NULL, 0, 0},         {S_CONTENT, 3, NULL, 0, 0},
        {S_THREAD, -1, &sample->thread_id, 8, 1}, {S_FILE, 4, NULL, 0, 0},
        {S_LINE, -1, &sample->line_no, 4, 1},     {S_ENTITY, -1, sample->entity_id, 4, 4},
        {S_TIME, -1, &sample->time, 8, 1},
    };
    for (const Item& it : items) {
        if (it.text >= 0) {
            int r = getText(sample, kTexts[it.text], cdr, pool);
            if (r < 0) {
                return r;
            }
            if (r == 0) {
                resetFrom(sample, it.step, pool);
                return 0;
            }
            continue;
        }
        bool got = it.count == 1 ? CDRDeserializerGetUntype(cdr, it.value, it.size)
                                 : CDRDeserializerGetUntypeArray(cdr, it.value, it.count, it.size);
        if (!got) {
            resetFrom(sample, it.step, pool);
            return 0;
        }
    }
    return 0;
}

DDS_ULong DDSLogMessageGetSerializedSampleSize(const DDSLogMessage* sample, DDS_ULong currentAlignment)
{
    if (sample == NULL) {
        return 0;
    }
    QN_UINT32 p = currentAlignment + 2;
    p = alignUp(p, 4) + 8;
    p += textSize(sample->rtps_app_name, p);
    p = alignUp(p, 4) + 4;
    p += textSize(sample->function, p);
    p = alignUp(p, 4) + 4;
    p += textSize(sample->debug_topic_name, p);
    p += textSize(sample->content, p);
    p = alignUp(p, 8) + 8;
    p += textSize(sample->file, p);
    p = alignUp(p, 4) + 4 + 16;
    p = alignUp(p, 8) + 8;
    return p - currentAlignment;
}

DDS_ULong DDSLogMessageGetSerializedSampleMaxSize(void)
{
    return 1360;
}

QNDDS_MONITORING_KEY_OPS(DDSLogMessage)
