/*
 * C interface of the OMKKernel runtime library.
 *
 * Self-contained: model programs written in C11 or C++ include this header
 * alone. Every record is a plain structure owned by the caller; compiled
 * models depend on the field order, widths and signedness, so none of them
 * may change.
 */
#ifndef OMKKERNEL_OMKKERNEL_H
#define OMKKERNEL_OMKKERNEL_H

#include <stdint.h>
#ifndef __cplusplus
#include <stdbool.h>
#endif

/* The library's export list decides what leaves it; on Windows a model
 * imports from OMKKernel.dll, while the library itself (OMKKERNEL_EXPORTS)
 * and programs linking its static layers (OMKKERNEL_STATIC) define. */
#if defined(_WIN32)
#if defined(OMKKERNEL_EXPORTS) || defined(OMKKERNEL_STATIC)
#define OMK_API
#else
#define OMK_API __declspec(dllimport)
#endif
#else
#define OMK_API __attribute__((visibility("default")))
#endif

/* The DDS classes of a type binding; C sees untyped pointers of the same size. */
#ifdef __cplusplus
namespace DDS {
class TypeSupport;
class DataWriter;
class DataReader;
}  // namespace DDS
#define OMK_DDS_CLASS(name) DDS::name
#else
#define OMK_DDS_CLASS(name) void
#endif

/* The builtin string sample is the library's string object; C passes it untyped. */
#ifdef __cplusplus
#include <string>
#define OMK_STD_STRING std::string
#else
#define OMK_STD_STRING void
#endif

/* A received DDS sample's information (QNDDS's SampleInfo.h). */
struct DDS_SampleInfo;

#ifdef __cplusplus
extern "C" {
#endif

/* A library-owned object (model, input, output, timer) or a user timer. */
typedef void* OMKHandle;

/* All bits set; the null pointer is the second invalid handle. */
OMK_API extern const OMKHandle OMK_INVALID_HANDLE;

/* The first fourteen values are the DDS return codes of the same suffix. */
typedef enum _OMKReturnCode {
    OMK_RETCODE_OK = 0,
    OMK_RETCODE_ERROR = 1,
    OMK_RETCODE_UNSUPPORTED = 2,
    OMK_RETCODE_BAD_PARAMETER = 3,
    OMK_RETCODE_PRECONDITION_NOT_MET = 4,
    OMK_RETCODE_OUT_OF_RESOURCES = 5,
    OMK_RETCODE_NOT_ENABLED = 6,
    OMK_RETCODE_IMMUTABLE_POLICY = 7,
    OMK_RETCODE_INCONSISTENT = 8,
    OMK_RETCODE_ALREADY_DELETED = 9,
    OMK_RETCODE_TIMEOUT = 10,
    OMK_RETCODE_NO_DATA = 11,
    OMK_RETCODE_ILLEGAL_OPERATION = 12,
    OMK_RETCODE_NOT_ALLOWED_BY_SEC = 13,
    OMK_RETCODE_EXISTS = 14,
    OMK_RETCODE_NOT_EXISTS = 15,
    OMK_RETCODE_ALREADY_READ = 16,
    OMK_RETCODE_ALREADY_CALLBACK = 17
} OMKReturnCode;

/* All zero is the invalid UUID. */
typedef struct _OMKUuid {
    unsigned char Data[16];
} OMKUuid;

typedef struct _OMKTimeval {
    int64_t sec;
    uint64_t nanosec; /* within the second */
} OMKTimeval;

/* Any text may be null. */
typedef struct _OMKTypeInfo {
    const char* uuid; /* 8-4-4-4-12 hexadecimal digits */
    const char* name;
    const char* note;
    const char* version; /* design version */
} OMKTypeInfo;

typedef struct _OMKSerializer OMKSerializer;
typedef struct _OMKDeserializer OMKDeserializer;

typedef void* (*OMKTypeObjectCreate)(void);
typedef void (*OMKTypeObjectDestroy)(void* object);
typedef int (*OMKTypeObjectInitialize)(void* object);
typedef int (*OMKTypeObjectFinalize)(void* object);
typedef int (*OMKTypeObjectCopy)(void* destination, const void* source);
typedef int (*OMKTypeObjectSerialize)(OMKSerializer* serializer, const void* object);
typedef int (*OMKTypeObjectDeserialize)(OMKDeserializer* deserializer, void* object);

typedef struct _OMKTypeSupport {
    OMKTypeInfo info;
    uint32_t size; /* bytes of one sample object; every write and read is checked against it */
    const char* alias;   /* used in topic names */
    const char* unicode; /* 32 hexadecimal digits */
    OMKTypeObjectCreate fnCreate;
    OMKTypeObjectDestroy fnDestroy;
    OMKTypeObjectInitialize fnInitialize;
    OMKTypeObjectFinalize fnFinalize;
    OMKTypeObjectCopy fnCopy;
    OMKTypeObjectSerialize fnSerialize;
    OMKTypeObjectDeserialize fnDeserialize;
} OMKTypeSupport;

/* Results are DDS return codes. */
typedef int (*DDSDataWrite)(OMK_DDS_CLASS(DataWriter) * writer, const void* sample, uint32_t size,
                            const OMKUuid* destination, const OMKTimeval* timestamp);
typedef int (*DDSDataAvailable)(OMK_DDS_CLASS(DataReader) * reader, OMKHandle input);

typedef struct _OMKDDSTypeSupport {
    OMK_DDS_CLASS(TypeSupport) * typeSupport;
    DDSDataWrite ddsDataWrite;
    DDSDataAvailable ddsDataAvailable;
} OMKDDSTypeSupport;

/* Callers may pass any number here (unknown ones are ignored): C++ gives it
 * the 32 bits C has, so that every value is one of the type. */
typedef enum _OMKCommandType
#ifdef __cplusplus
    : int32_t
#endif
{
    OMK_COMMAND_INVALID = 0,
    OMK_COMMAND_INIT = 1,
    OMK_COMMAND_START = 2,
    OMK_COMMAND_STOP = 3,
    OMK_COMMAND_PAUSE = 4,
    OMK_COMMAND_RESUME = 5,
    OMK_COMMAND_RESET = 6,
    OMK_COMMAND_STEP = 7,
    OMK_COMMAND_RELEASE = 8
} OMKCommandType;

typedef struct _OMKCommandData {
    int32_t sequenceNo; /* echoed when the result is reported */
    int32_t command;    /* an OMKCommandType */
    int32_t runState;
    int32_t reserve1;
    int32_t reserve2;
    int32_t reserve3;
    int32_t reserve4;
    const void* data; /* owned by the library */
    uint32_t dataLength;
} OMKCommandData;

typedef struct _OMKStepPara {
    int64_t currentRound;
    int64_t timestep;  /* milliseconds */
    int64_t timestamp; /* simulation time in milliseconds */
} OMKStepPara;

/* Not filled by the library: reads leave it untouched, callbacks get null. */
typedef struct _OMKMessageHead {
    int64_t sourceId;
    int64_t sourceProjectId;
    uint64_t sourceRound;
    int64_t timestamp;
} OMKMessageHead;

typedef enum _OMKModeType {
    OMK_MODE_INVALID = 0,
    OMK_MODE_PASSIVE = 1, /* the library calls the model's callbacks */
    OMK_MODE_ACTIVE = 2   /* the model polls */
} OMKModeType;

typedef enum _OMKModelStatus {
    OMK_MODEL_STATUS_INVALID = 0,
    OMK_MODEL_STATUS_READY = 1,
    OMK_MODEL_STATUS_JOINED = 2,
    OMK_MODEL_STATUS_EXITED = 3
} OMKModelStatus;

/* INPUT and OUTPUT share the numbers of UNKNOWN and PROPERTY. */
typedef enum _OMKTriggerType {
    OMK_TRIGGER_TYPE_UNKNOWN = 0,
    OMK_TRIGGER_TYPE_PROPERTY = 1,
    OMK_TRIGGER_TYPE_INPUT = 0,
    OMK_TRIGGER_TYPE_OUTPUT = 1,
    OMK_TRIGGER_TYPE_STEP = 2,
    OMK_TRIGGER_TYPE_COMMAND = 3,
    OMK_TRIGGER_TYPE_EVENT = 4
} OMKTriggerType;

typedef enum _OMKTriggerWhen { OMK_TRIGGER_WHEN_BEFORE = 0, OMK_TRIGGER_WHEN_AFTER = 1 } OMKTriggerWhen;

/* Severities: 0 NONE, 1 FATAL, 2 ERRR, 3 WARN, 4 INFO, 5 DBUG, 6 VERB. */
typedef struct _OMKLogParam {
    const char* dirname;
    const char* filename;
    bool toConsole;
    bool toRemote;
    bool toFile;
    int32_t consoleMaxSeverity;
    int32_t remoteMaxSeverity;
    int32_t fileMaxSeverity;
    uint32_t fileMaxSize; /* bytes */
} OMKLogParam;

/* Reconfigures the kernel log; a null param does nothing. */
OMK_API void omkLogSet(const OMKLogParam* param);
/* A record of category "User", the text formatted printf style. */
OMK_API void omkLog(const char* file, int line, const char* function, int severity, const char* format, ...)
#if defined(__GNUC__)
    __attribute__((format(printf, 5, 6)))
#endif
    ;

typedef int (*OMKCommandCallback)(const OMKCommandData* command);
typedef int (*OMKEventCallback)(const char* name, const void* data, uint32_t length);
typedef void (*OMKStepCallback)(const OMKStepPara* step);
typedef void (*OMKReceiveCallback)(const OMKMessageHead* head, const void* data);
/* Kept with a timer registered on the model; the library does not call it. */
typedef void (*OMKTimerCallback)(int64_t a, int64_t b, int64_t c);
typedef void (*OMKUserTimerCallback)(int64_t count, int64_t intervalMs, int64_t totalMs, void* userData);
typedef void (*OMKFunctionCallback)(void* data, uint32_t length);
typedef void (*OMKTriggerCallback)(const void* data, uint32_t length, int type, int when,
                                   const char* condition, void* userData);

/* User timers, independent of any model; each runs on a thread of its own.
 * cb gets (expiry count from 1, interval, running total of the intervals,
 * userData). A single of 0 fires once; any other value repeats (the name
 * notwithstanding: compiled programs rely on this). -1 (OMK_INVALID_HANDLE)
 * for an interval of 0 or below or a null cb. Ticks come once started (an
 * expiry before that comes at once, counted once); stop pauses the timer
 * and start resumes it, the count and total going on. A
 * handle not created here, or destroyed, is ignored. A timer may destroy
 * itself from its callback. */
OMK_API OMKHandle omkCreateTimer(int interval, int single, OMKUserTimerCallback cb, void* userData);
OMK_API void omkStartTimer(OMKHandle timer);
OMK_API void omkStopTimer(OMKHandle timer);
OMK_API void omkDestroyTimer(OMKHandle timer);

/* Builtin kernel types: "00000000-0000-0000-0000-" + n in 12 decimal digits,
 * and n in 32 decimal digits. */
OMK_API extern const char* OMK_UUID_VOID;
OMK_API extern const char* OMK_UUID_BOOL;
OMK_API extern const char* OMK_UUID_INT8;
OMK_API extern const char* OMK_UUID_UINT8;
OMK_API extern const char* OMK_UUID_INT16;
OMK_API extern const char* OMK_UUID_UINT16;
OMK_API extern const char* OMK_UUID_INT32;
OMK_API extern const char* OMK_UUID_UINT32;
OMK_API extern const char* OMK_UUID_INT64;
OMK_API extern const char* OMK_UUID_UINT64;
OMK_API extern const char* OMK_UUID_REAL32;
OMK_API extern const char* OMK_UUID_REAL64;
OMK_API extern const char* OMK_UUID_STRING;
OMK_API extern const char* OMK_UUID_ENUM;

OMK_API extern const char* OMK_UNICODE_VOID;
OMK_API extern const char* OMK_UNICODE_BOOL;
OMK_API extern const char* OMK_UNICODE_INT8;
OMK_API extern const char* OMK_UNICODE_UINT8;
OMK_API extern const char* OMK_UNICODE_INT16;
OMK_API extern const char* OMK_UNICODE_UINT16;
OMK_API extern const char* OMK_UNICODE_INT32;
OMK_API extern const char* OMK_UNICODE_UINT32;
OMK_API extern const char* OMK_UNICODE_INT64;
OMK_API extern const char* OMK_UNICODE_UINT64;
OMK_API extern const char* OMK_UNICODE_REAL32;
OMK_API extern const char* OMK_UNICODE_REAL64;
OMK_API extern const char* OMK_UNICODE_STRING;
OMK_API extern const char* OMK_UNICODE_ENUM;

/* Destroys the object and, first, every object created beneath it.
 * 0, or 3 (OMK_RETCODE_BAD_PARAMETER) for a value that is no handle. */
OMK_API int omkCloseHandle(OMKHandle handle);
/* Valid until the handle is closed; null for a value that is no handle. */
OMK_API const char* omkGetName(OMKHandle handle);
/* Null without a parent or for a value that is no handle. */
OMK_API OMKHandle omkGetParent(OMKHandle handle);
OMK_API int omkGetLastError(void);

/* Serializers and deserializers of the type supports' fnSerialize and
 * fnDeserialize. Results: 0 done, 1 the stream failed (short read, failed
 * write; every later call on that object fails too), 3 a null object or an
 * invalid argument, 5 a size that does not match. Untyped values are 1, 2, 4
 * or 8 bytes. */
OMK_API OMKSerializer* omkSerializerCreate(uint32_t length, int littleEndian); /* length unused */
OMK_API void omkSerializerDestroy(OMKSerializer* serializer);
/* The 32-bit length, then the bytes; a null value writes length 0. */
OMK_API int omkSerializerPutString(OMKSerializer* serializer, const char* value, uint32_t length);
OMK_API int omkSerializerPutStdString(OMKSerializer* serializer, const OMK_STD_STRING* value);
OMK_API int omkSerializerPutUntype(OMKSerializer* serializer, const uint8_t* value, uint32_t length);
/* The element count, then the elements. */
OMK_API int omkSerializerPutUntypeArray(OMKSerializer* serializer, const uint8_t* arrayPtr, uint32_t arraySize,
                                        uint32_t typeSize);
/* Reads the caller's buffer in place: it must outlive the deserializer. */
OMK_API OMKDeserializer* omkDeserializerCreate(const char* buffer, uint32_t length, int littleEndian);
OMK_API void omkDeserializerDestroy(OMKDeserializer* deserializer);
/* *length: the buffer's size in, the text's size + 1 out; 5 when the buffer
 * is smaller (filled as far as it goes, without a terminating zero). A null
 * value reports the size and skips the string. */
OMK_API int omkDeserializerGetString(OMKDeserializer* deserializer, char* value, uint32_t* length);
/* A null value skips the string. */
OMK_API int omkDeserializerGetStdString(OMKDeserializer* deserializer, OMK_STD_STRING* value);
/* A null value skips typeSize bytes. */
OMK_API int omkDeserializerGetUntype(OMKDeserializer* deserializer, uint8_t* value, uint32_t typeSize);
/* 5 when the stored count is not arraySize; a null arrayPtr skips the array. */
OMK_API int omkDeserializerGetUntypeArray(OMKDeserializer* deserializer, uint8_t* arrayPtr, uint32_t arraySize,
                                          uint32_t typeSize);

/* ---- The model object. Every function taking a model handle treats a value
 * that is no model (null, -1, an input's or an output's handle) as stated:
 * 3 (OMK_RETCODE_BAD_PARAMETER) for a result code, -1 for a handle or a time
 * stamp, nothing otherwise. No exception leaves a function of this header. */

/* Names the kernel log "OMKKernel_<type name>.log" under "logs" in the
 * working folder, reads the instance name from the configuration file (a
 * path, a bare name looked up, else "ModelConfig.xml") and creates the one
 * model object of the process. -1 for a null info, while another model
 * object exists, or for a type UUID text that is no UUID. */
OMK_API OMKHandle omkCreateObject(const OMKTypeInfo* info, const char* configFile, const char* version,
                                  OMKHandle parent);
/* 0 joined; 12 already running; 3 no task UUID in the configuration; 1 a
 * local design that cannot be applied (the model does not run). */
OMK_API int omkObjectJoin(OMKHandle model);
/* At once: 0 while the model runs, 6 (OMK_RETCODE_NOT_ENABLED) otherwise;
 * waitMs is not used. */
OMK_API int omkObjectWait(OMKHandle model, int waitMs);
/* Ends running; the handle stays valid until omkCloseHandle. The code is
 * not kept. */
OMK_API void omkObjectExit(OMKHandle model, int code);
/* 0 for every handle. */
OMK_API int omkObjectExitCode(OMKHandle model);
/* Applies INIT to STEP as if the task server had sent it; RELEASE and
 * other values are ignored. */
OMK_API void omkObjectLocalControl(OMKHandle model, OMKCommandType command);
/* Simulation time of the last step in milliseconds. */
OMK_API int64_t omkObjectCurrentTimestamp(OMKHandle model);
/* "Git branch: ", "Git Hash: ", "Compiler: ", "Version: " and "Build Date: "
 * lines, fixed when the library was built; no final line break. */
OMK_API const char* omkVersion(void);

/* ---- Registrations: accepted before the join only. */
OMK_API void omkObjectRegisterDesign(OMKHandle model, const unsigned char* context, uint32_t length);
OMK_API void omkObjectRegisterTypeSupport(OMKHandle model, const OMKTypeSupport* ts);
OMK_API void omkObjectRegisterDDSTypeSupport(OMKHandle model, const char* typeUuid, const OMKDDSTypeSupport* ts);
/* The buffer is kept, not copied: it must outlive the model. 0; 3 an empty
 * text, no buffer, size 0 or an unknown type; 2 running; 14 the name is
 * taken. */
OMK_API int omkObjectRegisterProperty(OMKHandle model, const char* propName, const char* typeUuid, void* pointer,
                                      uint32_t size);
/* 0 with the registered buffer and size; 3 an empty name or no pointer;
 * 15 no such property (*length 0); 8 a propType that differs. objetName is
 * not used. */
OMK_API int omkObjectQueryProperty(OMKHandle model, const char* objetName, const char* propName,
                                   const char* propType, void** pointer, uint32_t* length);
OMK_API void omkObjectRegisterCommandCallback(OMKHandle model, OMKCommandCallback cb);
OMK_API void omkObjectRegisterEventCallback(OMKHandle model, OMKEventCallback cb);
OMK_API void omkObjectRegisterStepCallback(OMKHandle model, OMKStepCallback cb);
/* Whether each step waits for omkObjectStepEnd of its round. */
OMK_API void omkObjectSetStepWait(OMKHandle model, bool waiting);
OMK_API void omkObjectRegisterReceivedEvent(OMKHandle model, const char* name);
/* An input of a builtin or registered type under the model; -1 when
 * refused. With cb, passive models get each sample there; without, the
 * model reads with omkDataRead. */
OMK_API OMKHandle omkObjectRegisterInputFunction(OMKHandle model, const char* name, const char* typeUuid,
                                                 OMKReceiveCallback cb);
OMK_API OMKHandle omkObjectRegisterOutputFunction(OMKHandle model, const char* name, const char* typeUuid);
/* Described to the task server; no timer runs and cb is never called. */
OMK_API void omkObjectRegisterTimerFunction(OMKHandle model, const char* name, OMKTimerCallback cb);
/* Not carried out: they print "Interface(<name>) not implemented" and give
 * null, or -1 for a handle that is no model. */
OMK_API OMKHandle omkObjectRegisterExecuteFunction(OMKHandle model, const char* name, OMKFunctionCallback cb);
OMK_API OMKHandle omkObjectRegisterLuanchFunction(OMKHandle model, const char* name);
OMK_API OMKHandle omkObjectRegisterTriggerFunction(OMKHandle model, int type, int when, const char* condition,
                                                   OMKTriggerCallback cb);

/* ---- Commands, steps, events and states. Every wait: 0 waits not at all
 * (11 OMK_RETCODE_NO_DATA when nothing is there), a negative time without
 * limit, a positive one gives 10 (OMK_RETCODE_TIMEOUT) when it has passed;
 * 1 when the model exits meanwhile. The polling functions give 12 in
 * passive mode. */

/* 0 INIT is there for the caller; 17 it went to the command callback. */
OMK_API int omkObjectCommandInitWait(OMKHandle model, int waitMs);
OMK_API void omkObjectCommandInitEnd(OMKHandle model, int retcode, const char* errorString);
/* 0 copied (a payload stays valid until omkObjectCommandEnd); 16 the last
 * command was read already; 5 no memory for the payload; 3 no record. */
OMK_API int omkObjectCommandRead(OMKHandle model, OMKCommandData* data, int waitMs);
OMK_API void omkObjectCommandEnd(OMKHandle model, const OMKCommandData* data, int retcode, const char* errorString);
OMK_API int omkObjectStepWait(OMKHandle model, OMKStepPara* para, int waitMs);
OMK_API void omkObjectStepEnd(OMKHandle model, int64_t currentRound);
/* 0 sent (or local mode); 3 no name; 4 not sent. */
OMK_API int omkObjectEventSend(OMKHandle model, const char* eventName, const void* data, uint32_t length);
/* 0 the latest payload copied, *outLength its size; 5 the buffer is too
 * small (*outLength set); 1 the name was not registered for receiving;
 * 3 no name, no buffer or length 0. */
OMK_API int omkObjectEventRead(OMKHandle model, const char* eventName, void* data, uint32_t length,
                               uint32_t* outLength, int waitMs);
/* A custom state: length bytes of stateValue as its text. */
OMK_API void omkObjectStateSend(OMKHandle model, const char* stateName, const void* stateValue, uint32_t length);

/* ---- Data. A sample is the type's in-memory object, of the type's size. */

/* 0 written to every DDS writer of the output; 3 no data, a length other
 * than the type's size, or no output; 12 while the writers are off (before
 * START, after STOP); 4 no type support. */
OMK_API int omkDataWrite(OMKHandle output, const void* data, uint32_t length);
/* Finalizes data (initialise it before the first read), then copies the
 * latest sample in: 0 copied, 11 nothing arrived since the last read, 3 no
 * data, too small or no input, 1 the copy failed, 12 passive with a
 * callback. head is not written. */
OMK_API int omkDataRead(OMKHandle input, OMKMessageHead* head, void* data, uint32_t length);
/* Releases what a read allocated inside data (a string's text). */
OMK_API void omkDataReadEnd(OMKHandle input, void* data);

/* Hands one received DDS sample (the input type's in-memory object) to an
 * input; called by the data-available function of a DDS binding. A null
 * data or size 0 does nothing. */
OMK_API void omkDataAvailable(OMKHandle input, const struct DDS_SampleInfo* info, const void* data, uint32_t size);

#ifdef __cplusplus
}  // extern "C"

/* 1 unless the pointer is null or all 16 bytes are zero. */
OMK_API int omkUuidIsValid(const OMKUuid* uuid);

namespace omk {
typedef ::OMKReturnCode ReturnCode;
typedef ::OMKTimeval Timeval;
typedef ::OMKTypeInfo TypeInfo;
typedef ::OMKTypeSupport TypeSupport;
typedef ::OMKDDSTypeSupport DDSTypeSupport;
typedef ::OMKTriggerType TriggerType;
typedef ::OMKTriggerWhen TriggerWhen;
}  // namespace omk
#endif

#undef OMK_DDS_CLASS
#undef OMK_STD_STRING

#endif /* OMKKERNEL_OMKKERNEL_H */
