// Type supports of the builtin sample types and the string and
// builtin-sample sequences.
#include "QNBuiltinTypes.h"

#include <stdio.h>
#include <string.h>

#include <atomic>

#include "MessageBlock.h"
#include "QNMemPool.h"
#include "QNSequenceImpl.h"

namespace {

// Uses fputs rather than printf, so a percent sign in text is printed as it stands. No newline is
// added, so successive messages run together on one line unless the text brings its own.
void say(const char* text)
{
    fputs(text, stdout);
}

// Texts measured as their CDR length (characters plus NUL, 0 for null); a
// text too long for the bound is refused.
bool textLength(const char* text, QN_UINT32* length)
{
    // Null and empty text stay distinct on the wire: null gives length 0, "" gives 1 for its NUL,
    // and "abc" gives 4. getText turns a length of 0 back into a null pointer.
    if (text == NULL) {
        *length = 0;
        return true;
    }
    size_t n = strlen(text) + 1;
    // Compared while still a size_t, so the narrowing cast below runs just for lengths that are
    // within the bound.
    if (n > QNDDS_BUILTIN_UNBOUNDED) {
        return false;
    }
    *length = static_cast<QN_UINT32>(n);
    return true;
}

// The result of textLength is ignored on purpose of sizing alone: a text over the bound leaves n
// at 0 and is sized like a null one. The refusal itself comes from putText.
QN_UINT32 textSize(const char* text, QN_UINT32 alignment)
{
    QN_UINT32 n = 0;
    (void)textLength(text, &n);
    return CDRSerializerGetStringSize(n, alignment);
}

// The length is checked first and && stops there, so a refused text puts nothing into the stream.
// A null text passes with n = 0 and is a valid value, not an error.
bool putText(CDRSerializer* cdr, const char* text)
{
    QN_UINT32 n = 0;
    return textLength(text, &n) && CDRSerializerPutString(cdr, text, n);
}

// Message set that getText reports with. m_realloc and m_malloc are used as printf formats with
// one unsigned argument, so each must hold exactly one %u; m_length and m_member are printed
// verbatim.
struct TextMessages {
    const char* m_length;
    const char* m_realloc;
    const char* m_malloc;
    const char* m_member;
};

// Serves the value member of DDS_KeyedString and also DDS_String, where the whole sample is the
// text.
const TextMessages kValueMessages = {"deserialize length of sample->valuefailed.",
                                     "realloc for sample->value failed(%u).",
                                     "malloc for sample->value failed(%u).",
                                     "deserialize member sample->value failed."};
// Used wherever a key is read, both as part of a full sample and by the DeserializeKey functions
// of the keyed types.
const TextMessages kKeyMessages = {"deserialize length of sample->keyfailed.", "realloc for sample->key failed(%u).",
                                   "malloc for sample->key failed(%u).", "deserialize member sample->key failed."};

// Reads one CDR string into *slot, reusing its storage when long enough.
// The stated length is checked against the bound and the unread bytes
// before anything is allocated, and the text must end in its NUL.
DDS_Long getText(char** slot, CDRDeserializer* cdr, QNMemPool* pool, const TextMessages& msg)
{
    QN_UINT32 n = 0;
    // Results of getText: 0 for success, -2 when the length word can't be read, -3 when storage
    // runs out, -4 when the characters are refused. The null check on slot comes first because the
    // steps below dereference it.
    if (slot == NULL || !CDRDeserializerGetUntype(cdr, &n, 4)) {
        say(msg.m_length);
        return -2;
    }
    // Length 0 is how a null text is sent, so the old text is released and the slot becomes null.
    // An empty text arrives as length 1 and goes through the normal path.
    if (n == 0) {
        QNDealloc(pool, *slot);
        *slot = NULL;
        return 0;
    }
    // A stated length of 1000 with 20 bytes left unread ends here with -4, and the slot still
    // holds its previous text.
    if (n > QNDDS_BUILTIN_UNBOUNDED || n > CDRDeserializerGetBufferLength(cdr)) {
        say(msg.m_member);
        return -4;
    }
    if (*slot != NULL) {
        // The capacity of the slot isn't recorded, so the length of its present text stands in for
        // it. A slot holding "hello" counts as 6 bytes: n = 6 reuses it, n = 7 replaces it. The
        // slot must therefore be null or a NUL-terminated text from this same pool, which is why
        // samples have to be initialised before they are deserialized.
        if (strlen(*slot) + 1 < n) {
            QNDealloc(pool, *slot);
            *slot = static_cast<char*>(QNMalloc(pool, n));
            // The old text is already gone at this point and the slot holds null, so a later
            // finalize has no stale pointer to release.
            if (*slot == NULL) {
                printf(msg.m_realloc, n);
                return -3;
            }
        }
    } else {
        *slot = static_cast<char*>(QNMalloc(pool, n));
        if (*slot == NULL) {
            printf(msg.m_malloc, n);
            return -3;
        }
    }
    // If the read fails, the slot is cut to an empty text. It stays terminated, which the next
    // strlen on it depends on; n is at least 1 here, so the first character exists.
    if (!CDRDeserializerGetUntypeArray(cdr, *slot, n, 1)) {
        (*slot)[0] = '\0';
        say(msg.m_member);
        return -4;
    }
    // The last byte is forced to NUL before the text is refused, so that the slot can still be
    // measured, reused or released afterwards. Just the last byte is tested: a NUL further forward
    // is accepted and makes the text end there for strlen.
    if ((*slot)[n - 1] != '\0') {
        (*slot)[n - 1] = '\0';
        say(msg.m_member);
        return -4;
    }
    return 0;
}

// The String copy rule: reuse the destination when long enough.
bool copyText(char** dst, const char* src, QNMemPool* pool, const char* failMsg)
{
    // Copying null clears the destination, so old text doesn't survive beside a source that has
    // none.
    if (src == NULL) {
        QNDealloc(pool, *dst);
        *dst = NULL;
        return true;
    }
    // Both sides already point at the same text: nothing is copied and, more to the point, nothing
    // is released.
    if (*dst == src) {
        return true;
    }
    size_t m = strlen(src);
    // With "hello" in the destination, copying "abc" moves 4 bytes into the existing storage. A
    // source that points into the destination's own text can't be longer than that text, so it
    // lands in this branch instead of being released below; memmove is there for that overlap.
    if (*dst != NULL && strlen(*dst) >= m) {
        memmove(*dst, src, m + 1);
        return true;
    }
    // The old text goes back before the new storage is requested. If the request then fails, the
    // destination is null, not its former value.
    QNDealloc(pool, *dst);
    *dst = NULL;
    // The pool takes its size as an unsigned, so the size is checked before the cast can cut it
    // down.
    if (m + 1 > UINT32_MAX) {
        say(failMsg);
        return false;
    }
    char* copy = static_cast<char*>(QNMalloc(pool, static_cast<unsigned>(m + 1)));
    if (copy == NULL) {
        say(failMsg);
        return false;
    }
    // The count of m + 1 takes the NUL along with the characters.
    memcpy(copy, src, m + 1);
    *dst = copy;
    return true;
}

// Nulling the slot after the release means a second finalize of the same sample passes null
// instead of a dangling pointer.
void freeText(char** slot, QNMemPool* pool)
{
    QNDealloc(pool, *slot);
    *slot = NULL;
}

// The number printed is the character count without the NUL, so "abc" shows as 3 although its CDR
// length is 4.
void printText(const char* label, const char* text)
{
    if (text == NULL) {
        printf("%s(0): NULL\n", label);
    } else {
        printf("%s(%u): %s\n", label, static_cast<unsigned>(strlen(text)), text);
    }
}

// Last step of the GetKeyHash functions. They call SerializeKey while forming the keyResult
// argument, so by the time this body runs the key bytes are already in cdr and can be hashed.
DDS_Long finishKeyHash(DDS_Long keyResult, CDRSerializer* cdr, DDS_KeyHash_t* result)
{
    if (result == NULL) {
        return -1;
    }
    // On this failure and the next, the result is overwritten with the nil handle, so a hash left
    // from an earlier call can't be mistaken for the key of this sample.
    if (keyResult < 0) {
        say("serialize key failed.");
        *result = DDS_HANDLE_NIL_NATIVE;
        return -1;
    }
    if (CDRSerializeGetKeyHash(cdr, result->value, true) < 0) {
        say("get keyhash failed.");
        *result = DDS_HANDLE_NIL_NATIVE;
        return -1;
    }
    // Marked valid last, once the hash bytes have been written successfully.
    result->valid = 1;
    return 0;
}

// Made once per type; a concurrent first call that loses the race gives
// its own code back to the factory.
template <class Make>
TypeCodeHeader* cachedTypeCode(std::atomic<TypeCodeHeader*>& cache, Make&& make, bool shared)
{
    // The acquire load pairs with the release half of the exchange below: a thread that sees the
    // pointer also sees the finished type code behind it.
    TypeCodeHeader* tc = cache.load(std::memory_order_acquire);
    if (tc != NULL) {
        return tc;
    }
    // Several threads may get here together on the first call, each making its own code. A null
    // result isn't stored, so the next call tries again.
    TypeCodeHeader* made = make();
    if (made == NULL) {
        return NULL;
    }
    TypeCodeHeader* expected = NULL;
    // The first thread to store wins. For the others the exchange fails and writes the winner's
    // pointer into expected, which is then what they return, so all callers end up with the same
    // type code.
    if (!cache.compare_exchange_strong(expected, made, std::memory_order_acq_rel)) {
        // shared is true for the primitive codes, which are fetched from the factory and not
        // created for this caller, so the loser must not delete them. String and struct codes are
        // created per call, and the losing copy is deleted here.
        if (!shared) {
            TypeCodeFactoryDeleteTC(TypeCodeFactoryGetInstance(), made);
        }
        return expected;
    }
    return made;
}

// Selects the type code in buildStruct. A new kind needs its own case in the switch there; without
// one the member code stays null and the whole struct is given up.
enum MemberKind { kStringMember, kOctetSeqMember, kLongMember };

// One row for each struct member. The position in the table matters: buildStruct passes the row
// index as both numeric arguments when it adds the member. m_failMsg is printed verbatim when the
// member's type code can't be had.
struct MemberSpec {
    const char* m_name;
    MemberKind m_kind;
    bool m_key;
    const char* m_failMsg;
};

// Builds a struct type code from a table of members. It returns either a complete struct, which
// then belongs to the caller, or null; a struct that is only partly filled is deleted before
// returning. count must equal the number of rows in members.
TypeCodeHeader* buildStruct(const char* name, const MemberSpec* members, QN_UINT32 count, const char* structFail)
{
    TypeCodeFactoryImpl* factory = TypeCodeFactoryGetInstance();
    // A missing factory and a failed creation share one path and one message.
    TypeCodeHeader* st =
        factory == NULL ? NULL : TypeCodeFactoryCreateStructTC(factory, name, DDS_EXTENSIBLE_EXTENSIBILITY);
    if (st == NULL) {
        say(structFail);
        return NULL;
    }
    for (QN_UINT32 i = 0; i < count; ++i) {
        TypeCodeHeader* mtc = NULL;
        switch (members[i].m_kind) {
        case kStringMember:
            mtc = TypeCodeFactoryCreateStringTC(factory, QNDDS_BUILTIN_UNBOUNDED);
            break;
        case kOctetSeqMember: {
            // Two steps are needed, since the sequence code is made around the code of its
            // element. If the octet code is missing, mtc becomes null and the common check after
            // the switch handles it.
            TypeCodeHeader* octet = TypeCodeFactoryGetPrimitiveTC(factory, DDS_TK_UCHAR);
            mtc = octet == NULL ? NULL : TypeCodeFactoryCreateSequenceTC(factory, QNDDS_BUILTIN_UNBOUNDED, octet);
            break;
        }
        case kLongMember:
            mtc = TypeCodeFactoryGetPrimitiveTC(factory, DDS_TK_INT);
            break;
        }
        // The common exit for every failed lookup above. The struct made so far is dropped along
        // with the members already added to it.
        if (mtc == NULL) {
            say(members[i].m_failMsg);
            TypeCodeFactoryDeleteTC(factory, st);
            return NULL;
        }
        QN_INT32 r = TypeCodeAddMemberToStruct(st, i, i, members[i].m_name, mtc, members[i].m_key ? 1 : 0, 0);
        // The member code is given back whether or not the add worked, and before r is examined.
        // The failure path below then has just the struct left to delete.
        TypeCodeFactoryDeleteTC(factory, mtc);
        if (r < 0) {
            TypeCodeFactoryDeleteTC(factory, st);
            return NULL;
        }
    }
    return st;
}

// Octet sequences as a length word and the octets.
DDS_Long putOctets(const DDS_OctetSeq* seq, CDRSerializer* cdr)
{
    // The stream gets the length word first and then the octets: three octets take 4 + 3 = 7
    // bytes. getOctets reads them in the same order, so the two must change together.
    QN_UINT32 n = seq->_length;
    if (!CDRSerializerPutUntype(cdr, &n, 4)) {
        say("serialize length of sample->value failed.");
        return -2;
    }
    // An empty sequence is complete after its length word; its buffer may be null and isn't looked
    // at.
    if (n == 0) {
        return 0;
    }
    // With one contiguous buffer the octets go out in a single block. Otherwise the loop below
    // fetches them one at a time. Octets need no alignment, so both ways give the same bytes.
    if (seq->_contiguousBuffer != NULL) {
        if (!CDRSerializerPutUntypeArray(cdr, seq->_contiguousBuffer, n, 1)) {
            say("serialize sample->value failed.");
            return -2;
        }
        return 0;
    }
    for (QN_UINT32 i = 0; i < n; ++i) {
        // A position without an octet ends the write with -2. The length word and the earlier
        // octets are already in the stream by then, so the caller has to discard what was written.
        const DDS_Octet* o = DDS_OctetSeq_get_reference(seq, i);
        if (o == NULL || !CDRSerializerPutUntype(cdr, o, 1)) {
            say("serialize sample->valuefailed.");
            return -2;
        }
    }
    return 0;
}

// Counterpart of putOctets. It returns 0, or -2 when the stream is too short or the length is
// refused, or -3 when the sequence can't be grown.
DDS_Long getOctets(DDS_OctetSeq* seq, CDRDeserializer* cdr)
{
    QN_UINT32 n = 0;
    if (!CDRDeserializerGetUntype(cdr, &n, 4)) {
        say("deserialize length of sample->valuefailed.");
        return -2;
    }
    // Checked before the sequence grows: the octets must really be there.
    if (n > QNDDS_BUILTIN_UNBOUNDED || n > CDRDeserializerGetBufferLength(cdr)) {
        say("deserialize sample->value failed.");
        return -2;
    }
    // Done even for n = 0, ahead of the early return, so that a sample being reused takes on
    // length 0 and doesn't keep the length of its previous content.
    if (!DDS_OctetSeq_ensure_length(seq, n, n)) {
        say("Set maxiumum member sample->value failed.");
        return -3;
    }
    if (n == 0) {
        return 0;
    }
    // Same choice as in putOctets: one block into a contiguous buffer, or octet by octet through
    // references when there is none.
    if (seq->_contiguousBuffer != NULL) {
        if (!CDRDeserializerGetUntypeArray(cdr, seq->_contiguousBuffer, n, 1)) {
            say("deserialize sample->value failed.");
            return -2;
        }
        return 0;
    }
    for (QN_UINT32 i = 0; i < n; ++i) {
        DDS_Octet* o = DDS_OctetSeq_get_reference(seq, i);
        if (o == NULL || !CDRDeserializerGetUntype(cdr, o, 1)) {
            say("deserialize sample->value failed.");
            return -2;
        }
    }
    return 0;
}

// The string size function fits here because octets have the layout of a CDR string: a 4-byte
// length word followed by single bytes. The length is passed as it is, since octets carry no extra
// NUL.
QN_UINT32 octetsSize(const DDS_OctetSeq* seq, QN_UINT32 alignment)
{
    return CDRSerializerGetStringSize(seq->_length, alignment);
}

// lineFormat goes to printf with one unsigned argument for each octet, so it must contain exactly
// one such conversion. An octet that can't be reached is shown as 0.
void printOctets(const DDS_OctetSeq* seq, const char* lineFormat)
{
    printf("sample->value: %u\n", static_cast<unsigned>(seq->_length));
    for (QN_UINT32 i = 0; i < seq->_length; ++i) {
        const DDS_Octet* o = DDS_OctetSeq_get_reference(seq, i);
        printf(lineFormat, o == NULL ? 0u : static_cast<unsigned>(*o));
    }
    printf("\n");
}

}  // namespace

/* ------------------------------------------------------------------ common */

// Create, destroy and the other operations that every member shares.
#define QNDDS_BUILTIN_COMMON(T, S, ALLOC_MSG)                                                      \
    DDS_Boolean DDS_##T##Initialize(S* self) { return DDS_##T##InitializeEx(self, NULL, 1); }     \
    DDS_Boolean DDS_##T##Finalize(S* self) { return DDS_##T##FinalizeEx(self, NULL, 1); }         \
    DDS_Boolean DDS_##T##CopySample(S* dst, const S* src) { return DDS_##T##CopyEx(dst, src, NULL, NULL); } \
    S* DDS_##T##CreateSample(QNMemPool* pool, DDS_Boolean allocMutable, const void*)               \
    {                                                                                              \
        S* sample = static_cast<S*>(QNMalloc(pool, sizeof(S)));                                    \
        if (sample == NULL) {                                                                      \
            say(ALLOC_MSG);                                                                        \
            return NULL;                                                                           \
        }                                                                                          \
        if (!DDS_##T##InitializeEx(sample, pool, allocMutable)) {                                  \
            say("initial Sample failed.");                                                         \
            DDS_##T##DestroySample(pool, sample, NULL);                                            \
            return NULL;                                                                           \
        }                                                                                          \
        return sample;                                                                             \
    }                                                                                              \
    void DDS_##T##DestroySample(QNMemPool* pool, S* sample, const void*)                           \
    {                                                                                              \
        if (sample == NULL) {                                                                      \
            return;                                                                                \
        }                                                                                          \
        DDS_##T##FinalizeEx(sample, pool, 1);                                                      \
        QNDealloc(pool, sample);                                                                   \
    }                                                                                              \
    DDS_ULong DDS_##T##GetSerializedSampleMaxSize(const void*) { return 0xFFFFFFFFu; }             \
    DDS_ULong DDS_##T##GetSerializedKeyMaxSize(const void*) { return 0xFFFFFFFFu; }                \
    DDS_Long DDS_##T##GetKeyHash(const S* sample, CDRSerializer* cdr, DDS_KeyHash_t* result, const void*) \
    {                                                                                              \
        return finishKeyHash(DDS_##T##SerializeKey(sample, cdr, NULL), cdr, result);               \
    }                                                                                              \
    TypeCodeHeader* DDS_##T##GetInnerTypeCode(const void*) { return DDS_##T##GetTypeCode(); }

// The on-site slots of every member that does not deserialize on site.
#define QNDDS_BUILTIN_NO_ONSITE(T, S)                                                              \
    DDS_Boolean DDS_##T##NoSerializingSupported(const void*) { return 0; }                         \
    DDS_ULong DDS_##T##FixedHeaderLength(const void*) { return 0; }                                \
    DDS_Long DDS_##T##OnSiteDeserialize(CDRDeserializer*, S*, DDS_ULong, DDS_ULong, QN_INT8*, DDS_ULong, \
                                        DDS_ULong)                                                 \
    {                                                                                              \
        return 0;                                                                                  \
    }

/* --------------------------------------------------------------- primitives */

#define QNDDS_BUILTIN_PRIMITIVE(T, S, KIND, ALLOC_MSG, PRINT_FMT, PRINT_CAST)                      \
    QNDDS_BUILTIN_COMMON(T, S, ALLOC_MSG)                                                          \
    QNDDS_BUILTIN_NO_ONSITE(T, S)                                                                  \
    DDS_Boolean DDS_##T##HasKey(const void*) { return 1; }                                         \
    DDS_Boolean DDS_##T##InitializeEx(S* self, QNMemPool*, DDS_Boolean)                            \
    {                                                                                              \
        if (self == NULL) {                                                                        \
            return 0;                                                                              \
        }                                                                                          \
        *self = 0;                                                                                 \
        return 1;                                                                                  \
    }                                                                                              \
    DDS_Boolean DDS_##T##FinalizeEx(S* self, QNMemPool*, DDS_Boolean) { return self != NULL; }     \
    DDS_Boolean DDS_##T##CopyEx(S* dst, const S* src, QNMemPool*, const void*)                     \
    {                                                                                              \
        if (dst == NULL || src == NULL) {                                                          \
            return 0;                                                                              \
        }                                                                                          \
        *dst = *src;                                                                               \
        return 1;                                                                                  \
    }                                                                                              \
    void DDS_##T##PrintData(const S* sample)                                                       \
    {                                                                                              \
        if (sample == NULL) {                                                                      \
            printf("NULL\n");                                                                      \
            return;                                                                                \
        }                                                                                          \
        printf(PRINT_FMT, PRINT_CAST(*sample));                                                    \
    }                                                                                              \
    TypeCodeHeader* DDS_##T##GetTypeCode(void)                                                     \
    {                                                                                              \
        static std::atomic<TypeCodeHeader*> s_typeCode{NULL};                                      \
        return cachedTypeCode(                                                                     \
            s_typeCode,                                                                            \
            []() -> TypeCodeHeader* {                                                              \
                TypeCodeFactoryImpl* f = TypeCodeFactoryGetInstance();                             \
                return f == NULL ? NULL : TypeCodeFactoryGetPrimitiveTC(f, KIND);                  \
            },                                                                                     \
            true);                                                                                 \
    }                                                                                              \
    DDS_Long DDS_##T##Serialize(const S* sample, CDRSerializer* cdr, const void*)                  \
    {                                                                                              \
        if (sample == NULL || !CDRSerializerPutUntype(cdr, sample, sizeof(S))) {                   \
            say("serialize *samplefailed.");                                                       \
            return -2;                                                                             \
        }                                                                                          \
        return 0;                                                                                  \
    }                                                                                              \
    DDS_Long DDS_##T##Deserialize(S* sample, CDRDeserializer* cdr, QNMemPool*, const void*)        \
    {                                                                                              \
        if (sample == NULL || !CDRDeserializerGetUntype(cdr, sample, sizeof(S))) {                 \
            say("deserialize *sample failed.");                                                    \
            return -2;                                                                             \
        }                                                                                          \
        return 0;                                                                                  \
    }                                                                                              \
    DDS_ULong DDS_##T##GetSerializedSampleSize(const S*, DDS_ULong currentAlignment, const void*)  \
    {                                                                                              \
        return CDRSerializerGetUntypeSize(sizeof(S), currentAlignment);                            \
    }                                                                                              \
    DDS_Long DDS_##T##SerializeKey(const S* sample, CDRSerializer* cdr, const void*)               \
    {                                                                                              \
        return DDS_##T##Serialize(sample, cdr, NULL);                                              \
    }                                                                                              \
    DDS_Long DDS_##T##DeserializeKey(S* sample, CDRDeserializer* cdr, QNMemPool* pool, const void*) \
    {                                                                                              \
        return DDS_##T##Deserialize(sample, cdr, pool, NULL);                                      \
    }                                                                                              \
    DDS_ULong DDS_##T##GetSerializedKeySize(const S* sample, DDS_ULong currentAlignment, const void*) \
    {                                                                                              \
        return DDS_##T##GetSerializedSampleSize(sample, currentAlignment, NULL);                   \
    }

// These macros are the PRINT_CAST arguments of the primitives. printf takes its values through
// varargs and can't convert them, so each cast has to yield the type that the paired format names.
#define QNDDS_AS_UNSIGNED(v) static_cast<unsigned>(v)
// The step through unsigned char stops sign extension: a char of -1 prints as 0xff, where a direct
// cast to unsigned would give 0xffffffff.
#define QNDDS_AS_BYTE(v) static_cast<unsigned>(static_cast<unsigned char>(v))
#define QNDDS_AS_INT(v) static_cast<int>(v)
// The 64-bit type may be long on one platform and long long on another; the cast makes it match
// %lld on both. The unsigned variant does the same for %llu.
#define QNDDS_AS_LLONG(v) static_cast<long long>(v)
#define QNDDS_AS_ULLONG(v) static_cast<unsigned long long>(v)
// Floating-point varargs travel as double, so Float and Double can share this cast, and %f and %lf
// mean the same to printf.
#define QNDDS_AS_DOUBLE(v) static_cast<double>(v)

// Each use expands to the complete set of operations for one primitive. The value goes out as
// sizeof(S) bytes with no length word, for instance 8 for DDS_Double. The whole value is also the
// key, so the key functions forward to the sample functions. The type code is cached as shared
// because the factory provides it. Format and cast are a pair: changing one means changing the
// other.
QNDDS_BUILTIN_PRIMITIVE(Boolean, DDS_Boolean, DDS_TK_BOOLEAN, "malloc for DDS_Booleanfailed.", "*sample: %u\n",
                        QNDDS_AS_UNSIGNED)
QNDDS_BUILTIN_PRIMITIVE(Octet, DDS_Octet, DDS_TK_UCHAR, "malloc for DDS_Octetfailed.", "*sample: 0x%02x\n",
                        QNDDS_AS_BYTE)
QNDDS_BUILTIN_PRIMITIVE(Char, DDS_Char, DDS_TK_CHAR, "malloc for DDS_Charfailed.", "*sample: 0x%02x\n",
                        QNDDS_AS_BYTE)
QNDDS_BUILTIN_PRIMITIVE(Short, DDS_Short, DDS_TK_SHORT, "malloc for DDS_Shortfailed.", "*sample: %d\n",
                        QNDDS_AS_INT)
QNDDS_BUILTIN_PRIMITIVE(UShort, DDS_UShort, DDS_TK_USHORT, "malloc for DDS_UShortfailed.", "*sample: %u\n",
                        QNDDS_AS_UNSIGNED)
QNDDS_BUILTIN_PRIMITIVE(Long, DDS_Long, DDS_TK_INT, "malloc for DDS_Longfailed.", "*sample: %d\n", QNDDS_AS_INT)
QNDDS_BUILTIN_PRIMITIVE(ULong, DDS_ULong, DDS_TK_UINT, "malloc for DDS_ULongfailed.", "*sample: %u\n",
                        QNDDS_AS_UNSIGNED)
QNDDS_BUILTIN_PRIMITIVE(LongLong, DDS_LongLong, DDS_TK_LONGLONG, "malloc for DDS_LongLongfailed.",
                        "*sample: %lld\n", QNDDS_AS_LLONG)
QNDDS_BUILTIN_PRIMITIVE(ULongLong, DDS_ULongLong, DDS_TK_ULONGLONG, "malloc for DDS_ULongLongfailed.",
                        "*sample: %llu\n", QNDDS_AS_ULLONG)
QNDDS_BUILTIN_PRIMITIVE(Float, DDS_Float, DDS_TK_FLOAT, "malloc for DDS_Floatfailed.", "*sample: %f\n",
                        QNDDS_AS_DOUBLE)
QNDDS_BUILTIN_PRIMITIVE(Double, DDS_Double, DDS_TK_DOUBLE, "malloc for DDS_Doublefailed.", "*sample: %lf\n",
                        QNDDS_AS_DOUBLE)

/* ------------------------------------------------------------------- String */

QNDDS_BUILTIN_COMMON(String, DDS_String, "malloc for DDS_Stringfailed.")
QNDDS_BUILTIN_NO_ONSITE(String, DDS_String)

DDS_Boolean DDS_StringHasKey(const void*)
{
    // Reported as keyless, yet the key functions further down still work and treat the whole text
    // as the key.
    return 0;
}

// Allocates nothing, whatever the flag says; storage comes with the first copy or deserialize. The
// slot is overwritten without being released, so this is for new samples and not for clearing one
// that already holds a text.
DDS_Boolean DDS_StringInitializeEx(DDS_String* self, QNMemPool*, DDS_Boolean)
{
    if (self == NULL) {
        return 0;
    }
    *self = NULL;
    return 1;
}

// With deletePointers at 0 the text stays allocated and the slot still points at it, so the caller
// remains responsible for it. Otherwise pool must be the one the text came from.
// DDS_StringCopySample and DDS_StringFinalize both use a null pool and so belong together.
DDS_Boolean DDS_StringFinalizeEx(DDS_String* self, QNMemPool* pool, DDS_Boolean deletePointers)
{
    if (self == NULL) {
        return 0;
    }
    if (deletePointers) {
        freeText(self, pool);
    }
    return 1;
}

// dst must have been initialised, because copyText measures the text already there to decide
// whether its storage can be reused.
DDS_Boolean DDS_StringCopyEx(DDS_String* dst, const DDS_String* src, QNMemPool* pool, const void*)
{
    if (dst == NULL || src == NULL) {
        return 0;
    }
    return copyText(dst, *src, pool, "malloc for value failed.") ? 1 : 0;
}

// Copy without the trailing parameter of DDS_StringCopyEx; this is the form given to the
// DDS_StringSeq definition at the end.
DDS_Boolean DDS_StringInnerCopyEx(DDS_String* dst, const DDS_String* src, QNMemPool* pool)
{
    return DDS_StringCopyEx(dst, src, pool, NULL);
}

DDS_Long DDS_StringCompare(const DDS_String* first, const DDS_String* second)
{
    // Null texts order before any text; the operation expects texts.
    const char* a = first == NULL ? NULL : *first;
    // A null pointer to a string and a pointer to a null string are treated alike.
    const char* b = second == NULL ? NULL : *second;
    if (a == NULL || b == NULL) {
        // At least one side is null here, so a == b means that both are and the result is 0. Null
        // against "x" gives -1, and "x" against null gives 1.
        return a == b ? 0 : (a == NULL ? -1 : 1);
    }
    // Only the sign of this result carries meaning; strcmp doesn't promise -1 or 1.
    return strcmp(a, b);
}

// No buffer is lent for strings, which leaves DDS_StringReturnSampleBuf with nothing to take back.
void* DDS_StringLoanSampleBuf(DDS_String*, DDS_Boolean, const void*)
{
    return NULL;
}

void DDS_StringReturnSampleBuf(void*, const void*)
{
}

// Leaves both the stream and the sample untouched; strings are read through DDS_StringDeserialize.
DDS_Long DDS_StringLoanDeserialize(DDS_String*, CDRDeserializer*, DDS_ULong, DDS_ULong, QN_INT8*, DDS_ULong,
                                   DDS_ULong, DDS_ULong)
{
    return 0;
}

void DDS_StringPrintData(const DDS_String* sample)
{
    if (sample == NULL) {
        printf("NULL\n");
        return;
    }
    printText("sample", *sample);
    printf("\n");
}

TypeCodeHeader* DDS_StringGetTypeCode(void)
{
    // Constant-initialised, so the cache is already null before any thread can call this function.
    static std::atomic<TypeCodeHeader*> s_typeCode{NULL};
    return cachedTypeCode(
        s_typeCode,
        []() -> TypeCodeHeader* {
            TypeCodeFactoryImpl* f = TypeCodeFactoryGetInstance();
            TypeCodeHeader* tc = f == NULL ? NULL : TypeCodeFactoryCreateStringTC(f, QNDDS_BUILTIN_UNBOUNDED);
            // Covers both a missing factory and a failed creation. The null goes back through
            // cachedTypeCode without being stored, so the message can appear again on a later
            // call.
            if (tc == NULL) {
                say("Create String TypeCode failed.");
            }
            return tc;
        },
        false);
}

DDS_Long DDS_StringSerialize(const DDS_String* sample, CDRSerializer* cdr, const void*)
{
    // A null sample is an error, but a sample whose text is null is not: it is written as length
    // 0.
    if (sample == NULL || !putText(cdr, *sample)) {
        say("serialize sample->value failed.");
        return -2;
    }
    return 0;
}

// A null sample needs no check of its own, as getText refuses a null slot with -2. Its codes -2,
// -3 and -4 are passed on unchanged.
DDS_Long DDS_StringDeserialize(DDS_String* sample, CDRDeserializer* cdr, QNMemPool* pool, const void*)
{
    return getText(sample, cdr, pool, kValueMessages);
}

// A null sample is sized like a null text, whereas the keyed types and DDS_Bytes answer 0 for a
// null sample.
DDS_ULong DDS_StringGetSerializedSampleSize(const DDS_String* sample, DDS_ULong currentAlignment, const void*)
{
    return textSize(sample == NULL ? NULL : *sample, currentAlignment);
}

// The key of a string is the text itself. Every failure is reduced to -1 here, unlike the -2 from
// DDS_StringSerialize.
DDS_Long DDS_StringSerializeKey(const DDS_String* sample, CDRSerializer* cdr, const void*)
{
    return DDS_StringSerialize(sample, cdr, NULL) < 0 ? -1 : 0;
}

// The separate codes for a bad length, lack of storage and bad characters all become -1; which one
// it was can be seen only in the printed message.
DDS_Long DDS_StringDeserializeKey(DDS_String* sample, CDRDeserializer* cdr, QNMemPool* pool, const void*)
{
    return DDS_StringDeserialize(sample, cdr, pool, NULL) < 0 ? -1 : 0;
}

DDS_ULong DDS_StringGetSerializedKeySize(const DDS_String* sample, DDS_ULong currentAlignment, const void*)
{
    return DDS_StringGetSerializedSampleSize(sample, currentAlignment, NULL);
}

/* -------------------------------------------------------------- KeyedString */

QNDDS_BUILTIN_COMMON(KeyedString, DDS_KeyedString, "malloc for DDS_KeyedStringfailed.")
QNDDS_BUILTIN_NO_ONSITE(KeyedString, DDS_KeyedString)

DDS_Boolean DDS_KeyedStringHasKey(const void*)
{
    return 1;
}

// Both pointers must be null before the first copy or deserialize, because those functions measure
// or release whatever the pointers hold.
DDS_Boolean DDS_KeyedStringInitializeEx(DDS_KeyedString* self, QNMemPool*, DDS_Boolean)
{
    if (self == NULL) {
        return 0;
    }
    self->key = NULL;
    self->value = NULL;
    return 1;
}

DDS_Boolean DDS_KeyedStringFinalizeEx(DDS_KeyedString* self, QNMemPool* pool, DDS_Boolean deletePointers)
{
    if (self == NULL) {
        return 0;
    }
    // Key and value are released together or not at all. With the flag at 0 both pointers keep
    // their texts.
    if (deletePointers) {
        freeText(&self->key, pool);
        freeText(&self->value, pool);
    }
    return 1;
}

DDS_Boolean DDS_KeyedStringCopyEx(DDS_KeyedString* dst, const DDS_KeyedString* src, QNMemPool* pool, const void*)
{
    if (dst == NULL || src == NULL) {
        return 0;
    }
    // The members are copied one after the other with no way back: if the value fails, dst already
    // has the new key while its value is null. A caller that gets 0 should treat dst as
    // incomplete, though it can still be finalized.
    if (!copyText(&dst->key, src->key, pool, "malloc for key failed.")) {
        return 0;
    }
    return copyText(&dst->value, src->value, pool, "malloc for value failed.") ? 1 : 0;
}

void DDS_KeyedStringPrintData(const DDS_KeyedString* sample)
{
    if (sample == NULL) {
        printf("NULL\n");
        return;
    }
    printText("sample->key", sample->key);
    printf("\n");
    printText("sample->value", sample->value);
    printf("\n");
}

TypeCodeHeader* DDS_KeyedStringGetTypeCode(void)
{
    static std::atomic<TypeCodeHeader*> s_typeCode{NULL};
    // The rows follow the order in which DDS_KeyedStringSerialize writes the members, and only key
    // is flagged as a key member. The count of 2 passed to buildStruct must follow the number of
    // rows.
    static const MemberSpec kMembers[] = {
        {"key", kStringMember, true, "Get Member key TypeCode failed."},
        {"value", kStringMember, false, "Get Member value TypeCode failed."}};
    return cachedTypeCode(
        s_typeCode,
        []() {
            return buildStruct("DDS_KeyedString", kMembers, 2, "create struct DDS_KeyedString typecode failed.");
        },
        false);
}

DDS_Long DDS_KeyedStringSerialize(const DDS_KeyedString* sample, CDRSerializer* cdr, const void*)
{
    // A null sample is reported with the message for the key. The key is written first, and the
    // value begins directly after it.
    if (sample == NULL || !putText(cdr, sample->key)) {
        say("serialize sample->key failed.");
        return -2;
    }
    // The key is already in the stream when this fails, so the content of cdr is not a complete
    // sample.
    if (!putText(cdr, sample->value)) {
        say("serialize sample->value failed.");
        return -2;
    }
    return 0;
}

DDS_Long DDS_KeyedStringDeserialize(DDS_KeyedString* sample, CDRDeserializer* cdr, QNMemPool* pool, const void*)
{
    if (sample == NULL) {
        return -2;
    }
    // The value's position depends on the key having been read in full, so a failed key ends the
    // call. The value then still holds what it had before.
    DDS_Long r = getText(&sample->key, cdr, pool, kKeyMessages);
    if (r < 0) {
        return r;
    }
    return getText(&sample->value, cdr, pool, kValueMessages);
}

DDS_ULong DDS_KeyedStringGetSerializedSampleSize(const DDS_KeyedString* sample, DDS_ULong a, const void*)
{
    if (sample == NULL) {
        return 0;
    }
    // The second size has to be computed at the position where the key ends, because padding
    // depends on it. With a = 0 and the key "abcd", the length word and five characters end at 9,
    // so the value's length word needs 3 bytes of padding to start at 12.
    QN_UINT32 k = textSize(sample->key, a);
    return k + textSize(sample->value, a + k);
}

DDS_Long DDS_KeyedStringSerializeKey(const DDS_KeyedString* sample, CDRSerializer* cdr, const void*)
{
    // Writes the key alone, in the same form it has at the start of a full sample. This is the
    // input of the key hash, so two samples with equal keys hash alike whatever their values are.
    if (sample == NULL || !putText(cdr, sample->key)) {
        say("serialize sample->key failed.");
        return -2;
    }
    return 0;
}

DDS_Long DDS_KeyedStringDeserializeKey(DDS_KeyedString* sample, CDRDeserializer* cdr, QNMemPool* pool, const void*)
{
    if (sample == NULL) {
        return -2;
    }
    // Only the key is replaced; a value already in the sample stays as it was.
    return getText(&sample->key, cdr, pool, kKeyMessages);
}

DDS_ULong DDS_KeyedStringGetSerializedKeySize(const DDS_KeyedString* sample, DDS_ULong a, const void*)
{
    return sample == NULL ? 0 : textSize(sample->key, a);
}

/* -------------------------------------------------------------------- Bytes */

DDS_Bytes::DDS_Bytes() : value() {}

// The body itself does no work. Samples from DDS_BytesCreateSample get raw storage from the pool
// and are ended by DDS_BytesDestroySample, which calls DDS_BytesFinalizeEx and not this
// destructor.
DDS_Bytes::~DDS_Bytes() {}

// Takes the common operations but not the no-on-site set, because this type defines those three
// functions itself just below.
QNDDS_BUILTIN_COMMON(Bytes, DDS_Bytes, "malloc for DDS_Bytesfailed.")

DDS_Boolean DDS_BytesHasKey(const void*)
{
    return 0;
}

DDS_Boolean DDS_BytesNoSerializingSupported(const void*)
{
    // This is the one type here that answers 1: its octets can be copied from received fragments
    // directly into the sample by DDS_BytesOnSiteDeserialize.
    return 1;
}

DDS_ULong DDS_BytesFixedHeaderLength(const void*)
{
    // The size of the length word that putOctets writes ahead of the octets. It must change along
    // with that layout.
    return 4;
}

// One received fragment copied straight into the octet buffer. Fragments
// and lengths that do not lie inside the sample's buffer are refused.
DDS_Long DDS_BytesOnSiteDeserialize(CDRDeserializer* cdr, DDS_Bytes* sample, DDS_ULong offset, DDS_ULong totalSize,
                                    QN_INT8* payload, DDS_ULong payloadLen, DDS_ULong fixedHeaderLen)
{
    // Testing totalSize < fixedHeaderLen first keeps the unsigned subtraction from wrapping.
    // Results of this function: -2 for a fragment whose sizes or position are refused, -3 when
    // storage can't be had, -1 for a problem with the length word.
    if (sample == NULL || totalSize < fixedHeaderLen || totalSize - fixedHeaderLen > QNDDS_BUILTIN_UNBOUNDED) {
        printf("fragment size(%u) header(%u) refused.", static_cast<unsigned>(totalSize),
               static_cast<unsigned>(fixedHeaderLen));
        return -2;
    }
    // Octets in the whole sample, without the header: a total of 1004 with a header of 4 gives
    // 1000.
    const QN_UINT32 capacity = totalSize - fixedHeaderLen;
    QN_UINT32 pos = 0;
    QN_UINT32 count = 0;
    const QN_INT8* from = payload;
    // The fragment at offset 0 begins with the header, which is skipped. With payloadLen 504 and a
    // header of 4, count is 500 and the octets go to position 0. The check just below keeps that
    // subtraction from wrapping.
    if (offset == 0) {
        if (payloadLen < fixedHeaderLen) {
            printf("fragment length(%u) below header(%u) refused.", static_cast<unsigned>(payloadLen),
                   static_cast<unsigned>(fixedHeaderLen));
            return -2;
        }
        count = payloadLen - fixedHeaderLen;
        from = payload == NULL ? NULL : payload + fixedHeaderLen;
    } else {
        // Offsets count from the start of the serialized sample, header included, while pos counts
        // from the first octet: offset 504 becomes position 500. An offset of 1 to 3 with a 4-byte
        // header would begin inside the header and is refused.
        if (offset < fixedHeaderLen) {
            printf("fragment offset(%u) refused.", static_cast<unsigned>(offset));
            return -2;
        }
        pos = offset - fixedHeaderLen;
        count = payloadLen;
    }
    // pos is checked before capacity - pos is formed, so that the difference can't wrap. With a
    // capacity of 1000 and pos 500, a count of 500 just fits and 501 is refused. A null payload is
    // tolerated only when there is nothing to copy.
    if (pos > capacity || count > capacity - pos || (count > 0 && from == NULL)) {
        printf("fragment offset(%u) length(%u) outside size(%u) refused.", static_cast<unsigned>(offset),
               static_cast<unsigned>(payloadLen), static_cast<unsigned>(totalSize));
        return -2;
    }
    // Sized from the total and not from this fragment, so the fragment that arrives first makes
    // room for the whole sample and later ones find their place in it. This has to come before the
    // length is set and before the copy.
    if (!DDS_OctetSeq_set_maximum(&sample->value, capacity)) {
        say("Set maxiumum member value failed.");
        return -3;
    }
    if (offset == 0) {
        // The length word is read from cdr, not from payload, and only with the first fragment.
        // Until that fragment has been handled, the sequence doesn't have the length of the
        // incoming sample, even if other octets are already in place.
        QN_UINT32 length = 0;
        if (!CDRDeserializerGetUntype(cdr, &length, 4)) {
            say("get value length failed.");
            return -1;
        }
        // Must follow the call that sets the maximum, since the length is measured against it:
        // with a capacity of 1000, a stated length of 1001 is turned down.
        if (!DDS_OctetSeq_set_length(&sample->value, length)) {
            printf("value length(%u) above size(%u) refused.", static_cast<unsigned>(length),
                   static_cast<unsigned>(capacity));
            return -1;
        }
    }
    // The checks above have shown that pos + count stays within capacity. A count of 0 skips
    // memcpy, whose source might be null in that case.
    if (count > 0) {
        memcpy(sample->value._contiguousBuffer + pos, from, count);
    }
    return 0;
}

DDS_Boolean DDS_BytesInitializeEx(DDS_Bytes* self, QNMemPool* pool, DDS_Boolean allocateMemory)
{
    if (self == NULL) {
        return 0;
    }
    // The pool is given to the sequence here. The copy and finalize functions below accept a pool
    // too, but leave it unused.
    DDS_OctetSeq_initialize_ex(&self->value, pool, allocateMemory);
    return 1;
}

DDS_Boolean DDS_BytesFinalizeEx(DDS_Bytes* self, QNMemPool*, DDS_Boolean)
{
    if (self == NULL) {
        return 0;
    }
    // The octets are finalized whatever the third argument says, unlike the string types, which
    // keep their texts when it is 0.
    DDS_OctetSeq_finalize(&self->value);
    return 1;
}

DDS_Boolean DDS_BytesCopyEx(DDS_Bytes* dst, const DDS_Bytes* src, QNMemPool*, const void*)
{
    // The null checks run first, so the copy sees two real samples. All three failures share one
    // message and the result 0.
    if (dst == NULL || src == NULL || DDS_OctetSeq_copy(&dst->value, &src->value) == NULL) {
        say("copy member value failed.");
        return 0;
    }
    return 1;
}

void DDS_BytesPrintData(const DDS_Bytes* sample)
{
    if (sample == NULL) {
        printf("NULL\n");
        return;
    }
    printOctets(&sample->value, "*DDS_OctetSeqGetReference(&sample->value, i): 0x%02x\n");
}

TypeCodeHeader* DDS_BytesGetTypeCode(void)
{
    static std::atomic<TypeCodeHeader*> s_typeCode{NULL};
    // A single member without a key flag, matching DDS_BytesHasKey, which answers 0.
    static const MemberSpec kMembers[] = {{"value", kOctetSeqMember, false, "Get Member value TypeCode failed."}};
    return cachedTypeCode(
        s_typeCode,
        []() { return buildStruct("DDS_Bytes", kMembers, 1, "create struct DDS_Bytes typecode failed."); },
        false);
}

DDS_Long DDS_BytesSerialize(const DDS_Bytes* sample, CDRSerializer* cdr, const void*)
{
    // Checked here because putOctets reads the length through the sequence pointer without testing
    // it.
    if (sample == NULL) {
        say("serialize length of sample->value failed.");
        return -2;
    }
    return putOctets(&sample->value, cdr);
}

DDS_Long DDS_BytesDeserialize(DDS_Bytes* sample, CDRDeserializer* cdr, QNMemPool*, const void*)
{
    if (sample == NULL) {
        say("deserialize length of sample->valuefailed.");
        return -2;
    }
    return getOctets(&sample->value, cdr);
}

DDS_ULong DDS_BytesGetSerializedSampleSize(const DDS_Bytes* sample, DDS_ULong a, const void*)
{
    return sample == NULL ? 0 : octetsSize(&sample->value, a);
}

// Having no key member, the type uses the full octet content as key data. The -2 of the sample
// function is reported as -1.
DDS_Long DDS_BytesSerializeKey(const DDS_Bytes* sample, CDRSerializer* cdr, const void*)
{
    return DDS_BytesSerialize(sample, cdr, NULL) < 0 ? -1 : 0;
}

DDS_Long DDS_BytesDeserializeKey(DDS_Bytes* sample, CDRDeserializer* cdr, QNMemPool* pool, const void*)
{
    return DDS_BytesDeserialize(sample, cdr, pool, NULL) < 0 ? -1 : 0;
}

DDS_ULong DDS_BytesGetSerializedKeySize(const DDS_Bytes* sample, DDS_ULong a, const void*)
{
    return DDS_BytesGetSerializedSampleSize(sample, a, NULL);
}

/* --------------------------------------------------------------- KeyedBytes */

QNDDS_BUILTIN_COMMON(KeyedBytes, DDS_KeyedBytes, "malloc for DDS_KeyedBytesfailed.")
QNDDS_BUILTIN_NO_ONSITE(KeyedBytes, DDS_KeyedBytes)

DDS_Boolean DDS_KeyedBytesHasKey(const void*)
{
    return 1;
}

DDS_Boolean DDS_KeyedBytesInitializeEx(DDS_KeyedBytes* self, QNMemPool* pool, DDS_Boolean allocateMemory)
{
    if (self == NULL) {
        return 0;
    }
    // The key is set to null before anything else can look at it; copyText and getText would
    // otherwise measure an undefined pointer.
    self->key = NULL;
    DDS_OctetSeq_initialize_ex(&self->value, pool, allocateMemory);
    return 1;
}

DDS_Boolean DDS_KeyedBytesFinalizeEx(DDS_KeyedBytes* self, QNMemPool* pool, DDS_Boolean deletePointers)
{
    if (self == NULL) {
        return 0;
    }
    // The two members follow different rules: the octets are finalized in every case, the key text
    // only when deletePointers is set.
    DDS_OctetSeq_finalize(&self->value);
    if (deletePointers) {
        freeText(&self->key, pool);
    }
    return 1;
}

DDS_Boolean DDS_KeyedBytesCopyEx(DDS_KeyedBytes* dst, const DDS_KeyedBytes* src, QNMemPool* pool, const void*)
{
    if (dst == NULL || src == NULL) {
        return 0;
    }
    if (!copyText(&dst->key, src->key, pool, "malloc for key failed.")) {
        return 0;
    }
    // By now dst has its new key, so a failure here leaves the new key next to a value that wasn't
    // copied properly. The 0 returned covers the sample as a whole.
    if (DDS_OctetSeq_copy(&dst->value, &src->value) == NULL) {
        say("copy member value failed.");
        return 0;
    }
    return 1;
}

void DDS_KeyedBytesPrintData(const DDS_KeyedBytes* sample)
{
    if (sample == NULL) {
        printf("NULL\n");
        return;
    }
    printText("sample->key", sample->key);
    printf("\n");
    printOctets(&sample->value, "*DDS_OctetGetReference(&sample->value, i): 0x%02x\n");
}

TypeCodeHeader* DDS_KeyedBytesGetTypeCode(void)
{
    static std::atomic<TypeCodeHeader*> s_typeCode{NULL};
    // Key first and octets second, as in DDS_KeyedBytesSerialize. The 2 passed to buildStruct must
    // match these rows.
    static const MemberSpec kMembers[] = {
        {"key", kStringMember, true, "Get Member key TypeCode failed."},
        {"value", kOctetSeqMember, false, "Get Member value TypeCode failed."}};
    return cachedTypeCode(
        s_typeCode,
        []() {
            return buildStruct("DDS_KeyedBytes", kMembers, 2, "create struct DDS_KeyedBytes typecode failed.");
        },
        false);
}

DDS_Long DDS_KeyedBytesSerialize(const DDS_KeyedBytes* sample, CDRSerializer* cdr, const void*)
{
    if (sample == NULL || !putText(cdr, sample->key)) {
        say("serialize sample->key failed.");
        return -2;
    }
    // The octets come right behind the key text, with their own length word.
    // DDS_KeyedBytesDeserialize relies on this order.
    return putOctets(&sample->value, cdr);
}

DDS_Long DDS_KeyedBytesDeserialize(DDS_KeyedBytes* sample, CDRDeserializer* cdr, QNMemPool* pool, const void*)
{
    if (sample == NULL) {
        return -2;
    }
    DDS_Long r = getText(&sample->key, cdr, pool, kKeyMessages);
    // Without a complete key the start of the octets is unknown, so reading stops and the code
    // from getText is returned.
    if (r < 0) {
        return r;
    }
    return getOctets(&sample->value, cdr);
}

DDS_ULong DDS_KeyedBytesGetSerializedSampleSize(const DDS_KeyedBytes* sample, DDS_ULong a, const void*)
{
    if (sample == NULL) {
        return 0;
    }
    // As with keyed strings, the second part is sized from where the first ends. With a = 0 and
    // the key "k", the key takes 4 + 2 = 6 bytes, the next length word is padded to start at 8,
    // and three octets then end at 15.
    QN_UINT32 k = textSize(sample->key, a);
    return k + octetsSize(&sample->value, a + k);
}

DDS_Long DDS_KeyedBytesSerializeKey(const DDS_KeyedBytes* sample, CDRSerializer* cdr, const void*)
{
    // The octets stay out of the key, so samples that differ only in value produce the same key
    // hash.
    if (sample == NULL || !putText(cdr, sample->key)) {
        say("serialize sample->key failed.");
        return -2;
    }
    return 0;
}

DDS_Long DDS_KeyedBytesDeserializeKey(DDS_KeyedBytes* sample, CDRDeserializer* cdr, QNMemPool* pool, const void*)
{
    if (sample == NULL) {
        return -2;
    }
    return getText(&sample->key, cdr, pool, kKeyMessages);
}

DDS_ULong DDS_KeyedBytesGetSerializedKeySize(const DDS_KeyedBytes* sample, DDS_ULong a, const void*)
{
    return sample == NULL ? 0 : textSize(sample->key, a);
}

/* ------------------------------------------------------------ ZeroCopyBytes */

QNDDS_BUILTIN_COMMON(ZeroCopyBytes, DDS_ZeroCopyBytes, "malloc for DDS_ZeroCopyBytesfailed.")
QNDDS_BUILTIN_NO_ONSITE(ZeroCopyBytes, DDS_ZeroCopyBytes)

DDS_Boolean DDS_ZeroCopyBytesHasKey(const void*)
{
    return 0;
}

DDS_Boolean DDS_ZeroCopyBytesInitializeEx(DDS_ZeroCopyBytes* self, QNMemPool*, DDS_Boolean)
{
    if (self == NULL) {
        return 0;
    }
    // Clears the lengths and both buffer pointers in one go. No buffer is allocated, even if the
    // caller asks for memory.
    memset(self, 0, sizeof(*self));
    return 1;
}

DDS_Boolean DDS_ZeroCopyBytesFinalizeEx(DDS_ZeroCopyBytes* self, QNMemPool*, DDS_Boolean deletePointers)
{
    if (self == NULL) {
        return 0;
    }
    // The buffer isn't owned by the sample, so the pointer is dropped and not released. userBuffer
    // and the lengths keep their values.
    if (deletePointers) {
        self->value = NULL;
    }
    return 1;
}

// A shallow copy: afterwards both samples point to the same buffer. Whoever owns that buffer must
// keep it alive for as long as either sample is in use.
DDS_Boolean DDS_ZeroCopyBytesCopyEx(DDS_ZeroCopyBytes* dst, const DDS_ZeroCopyBytes* src, QNMemPool*, const void*)
{
    if (dst == NULL || src == NULL) {
        return 0;
    }
    *dst = *src;
    return 1;
}

void DDS_ZeroCopyBytesPrintData(const DDS_ZeroCopyBytes* sample)
{
    if (sample == NULL) {
        printf("NULL\n");
        return;
    }
    printf("sample->totalLength: %d\n", static_cast<int>(sample->totalLength));
    printf("\n");
    printf("sample->reservedLength: %d\n", static_cast<int>(sample->reservedLength));
    printf("\n");
    if (sample->value == NULL) {
        printf("sample->value(0): NULL\n");
    } else {
        // The buffer need not hold a NUL: print at most its own bytes.
        size_t bound = sample->totalLength > 0 ? static_cast<size_t>(sample->totalLength) : 0;
        // With a totalLength of 8 and a buffer that starts with "abc" and a NUL, n is 3. Without a
        // NUL in those 8 bytes, n is 8. A negative totalLength counts as 0.
        size_t n = strnlen(sample->value, bound);
        printf("sample->value(%u): %.*s\n", static_cast<unsigned>(n), static_cast<int>(n), sample->value);
    }
    printf("\n");
}

TypeCodeHeader* DDS_ZeroCopyBytesGetTypeCode(void)
{
    static std::atomic<TypeCodeHeader*> s_typeCode{NULL};
    // Describes three members; userBuffer and userLength are used by the functions here but don't
    // appear in the type code.
    static const MemberSpec kMembers[] = {
        {"totalLength", kLongMember, false, "Get Member totalLength TypeCode failed."},
        {"reservedLength", kLongMember, false, "Get Member reservedLength TypeCode failed."},
        {"value", kStringMember, false, "Get Member value TypeCode failed."}};
    return cachedTypeCode(
        s_typeCode,
        []() {
            return buildStruct("DDS_ZeroCopyBytes", kMembers, 3,
                               "create struct DDS_ZeroCopyBytes typecode failed.");
        },
        false);
}

namespace {
// A sample without a buffer carries no user bytes, whatever userLength says.
QN_UINT32 zeroCopyLength(const DDS_ZeroCopyBytes* sample)
{
    // Shared by serializing and sizing so that both work from the same count. A userLength of 5
    // with a null value gives 0, and so does a negative userLength.
    return sample->value == NULL || sample->userLength < 0 ? 0 : static_cast<QN_UINT32>(sample->userLength);
}
}  // namespace

// Writes only the length word: the user bytes already lie behind it.
DDS_Long DDS_ZeroCopyBytesSerialize(const DDS_ZeroCopyBytes* sample, CDRSerializer* cdr, const void*)
{
    // A negative userLength is an error when writing, although sizing merely counts it as 0.
    if (sample == NULL || sample->userLength < 0) {
        say("serialize sample->totalLengthfailed.");
        return -2;
    }
    QN_UINT32 n = zeroCopyLength(sample);
    if (!CDRSerializerPutUntype(cdr, &n, 4)) {
        say("serialize sample->totalLengthfailed.");
        return -2;
    }
    // Moves the write position over n bytes without touching them, so the stream ends up as if
    // they had been written. For n = 100 the length word says 100 and the position advances by
    // 100. The user bytes must already be in that place in the buffer.
    if (n > 0 && !CDRSerializerAheadWrPtr(cdr, n)) {
        say("serialize sample->value failed.");
        return -2;
    }
    return 0;
}

// Lends the received bytes; nothing is copied or allocated.
DDS_Long DDS_ZeroCopyBytesDeserialize(DDS_ZeroCopyBytes* sample, CDRDeserializer* cdr, QNMemPool*, const void*)
{
    QN_UINT32 n = 0;
    // The bound is checked before the length is stored in the sample or used to ask for a loan.
    if (sample == NULL || !CDRDeserializerGetUntype(cdr, &n, 4) || n > QNDDS_BUILTIN_UNBOUNDED) {
        say("deserialize sample->totalLength failed.");
        return -2;
    }
    sample->totalLength = static_cast<DDS_Long>(n);
    sample->reservedLength = 0;
    QN_INT8* lent = CDRDeserializerLoanContiguousByte(cdr, n);
    // A null loan is accepted for n = 0, where there are no bytes to lend; the sample then has a
    // null value and zero lengths.
    if (lent == NULL && n != 0) {
        printf("get loan contiguousByte failed.\n");
        return -1;
    }
    // Both pointers refer to the receive buffer and not to storage of the sample, so they are good
    // only while that buffer exists. A caller that needs the bytes for longer has to copy them.
    sample->value = lent;
    sample->userBuffer = lent;
    // Set to the received count so that a received sample can be sized and serialized again with
    // the same length.
    sample->userLength = static_cast<DDS_Long>(n);
    return 0;
}

DDS_ULong DDS_ZeroCopyBytesGetSerializedSampleSize(const DDS_ZeroCopyBytes* sample, DDS_ULong a, const void*)
{
    // Counts the user bytes although DDS_ZeroCopyBytesSerialize writes only the length word,
    // because they occupy the stream all the same. A null sample is sized as an empty one.
    return CDRSerializerGetStringSize(sample == NULL ? 0 : zeroCopyLength(sample), a);
}

DDS_Long DDS_ZeroCopyBytesSerializeKey(const DDS_ZeroCopyBytes* sample, CDRSerializer* cdr, const void*)
{
    return DDS_ZeroCopyBytesSerialize(sample, cdr, NULL) < 0 ? -1 : 0;
}

DDS_Long DDS_ZeroCopyBytesDeserializeKey(DDS_ZeroCopyBytes* sample, CDRDeserializer* cdr, QNMemPool* pool,
                                         const void*)
{
    // Reading the key is reading the whole sample, so the sample again ends up with lent bytes and
    // the same limit on their lifetime. Failures are all returned as -1.
    return DDS_ZeroCopyBytesDeserialize(sample, cdr, pool, NULL) < 0 ? -1 : 0;
}

DDS_ULong DDS_ZeroCopyBytesGetSerializedKeySize(const DDS_ZeroCopyBytes* sample, DDS_ULong a, const void*)
{
    return DDS_ZeroCopyBytesGetSerializedSampleSize(sample, a, NULL);
}

/* ---------------------------------------------------------------- sequences */

QNDDS_SEQUENCE_DEFINE_ELEMENT_CMP(DDS_StringSeq, DDS_String, DDS_StringInitializeEx, DDS_StringInnerCopyEx,
                                  DDS_StringFinalizeEx, DDS_StringCompare)
QNDDS_SEQUENCE_DEFINE_ELEMENT(DDS_KeyedStringSeq, DDS_KeyedString, DDS_KeyedStringInitializeEx,
                              DDS_KeyedStringCopyEx, DDS_KeyedStringFinalizeEx)
QNDDS_SEQUENCE_DEFINE_ELEMENT(DDS_BytesSeq, DDS_Bytes, DDS_BytesInitializeEx, DDS_BytesCopyEx,
                              DDS_BytesFinalizeEx)
QNDDS_SEQUENCE_DEFINE_ELEMENT(DDS_KeyedBytesSeq, DDS_KeyedBytes, DDS_KeyedBytesInitializeEx, DDS_KeyedBytesCopyEx,
                              DDS_KeyedBytesFinalizeEx)
QNDDS_SEQUENCE_DEFINE_ELEMENT(DDS_ZeroCopyBytesSeq, DDS_ZeroCopyBytes, DDS_ZeroCopyBytesInitializeEx,
                              DDS_ZeroCopyBytesCopyEx, DDS_ZeroCopyBytesFinalizeEx)
