#pragma once
// What clock servers and clients share: the enumerations, the three payload
// records as raw little-endian memory images, the client identity, the
// time-value arithmetic, the per-clock topic names and the platform helpers.
#include <time.h>

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <string>
#include <type_traits>
#include <vector>

typedef uint64_t ClockId;

enum cs_CLOCK_TYPE : int32_t {
    cs_CLOCK_NO_TYPE = 0,
    cs_CLOCK_FREE_TYPE = 1,   // free-running clock
    cs_CLOCK_FORCE_TYPE = 2,  // forced, GALT-driven clock
};

enum cs_CLOCK_STATE : int32_t {
    cs_CLOCK_INVALID = 0,
    cs_CLOCK_READY = 1,
    cs_CLOCK_RUNNING = 2,
    cs_CLOCK_PAUSING = 3,
};

enum cs_FREE_TYPE_CLOCK_CMD_TYPE : int32_t {
    cs_FREE_TYPE_CLOCK_CMD_READY = 0,
    cs_FREE_TYPE_CLOCK_CMD_RUN = 1,
    cs_FREE_TYPE_CLOCK_CMD_PAUSE = 2,
    cs_FREE_TYPE_CLOCK_CMD_SPEED = 3,
};

// The identity of one client process; ordered by its bytes as unsigned.
struct CS_GUID {
    unsigned char value[16];

    // A fresh random identity: byte 6 in 0x40..0x4F, byte 8 in 0x80..0x8F.
    CS_GUID();
    // All zero, with no draw: the filler of records about to be read.
    struct Zero {};
    explicit CS_GUID(Zero);
    CS_GUID(const CS_GUID& other) = default;
    CS_GUID& operator=(const CS_GUID& other) = default;
    bool operator==(const CS_GUID& other) const;
    bool operator!=(const CS_GUID& other) const;
    bool operator<(const CS_GUID& other) const;

    // This process's identity: its first local address and its process id
    // before the random bytes; made once.
    static const CS_GUID& ProcessGUID();
};

// Status records of the server interface.
struct cs_CLOCK_STATUS {
    cs_CLOCK_STATE state;
    timespec galt;
    timespec wall;  // wall time of the last GALT update
    cs_CLOCK_TYPE type;
    double set_speed;
    double real_speed;
};

struct cs_CLIENT_STATUS {
    unsigned char guid[16];
    timespec advance_logic_time;  // last announced advance time
    timespec last_real_time;      // wall time when it arrived
};

namespace cs {

// GALT message of a forced clock (32 bytes).
struct ClockTime {
    uint64_t clockId = 0;
    cs_CLOCK_STATE state = cs_CLOCK_INVALID;
    cs_CLOCK_TYPE type = cs_CLOCK_NO_TYPE;
    timespec galt = {0, 0};
};

// A client's advance announcement (40 bytes).
struct AdvanceTime {
    uint64_t clockId = 0;
    CS_GUID clientId = CS_GUID(CS_GUID::Zero());
    timespec advanceTime = {0, 0};
};

// Command of a free-running clock (72 bytes).
struct FreeTypeClockCmd {
    uint64_t clockId = 0;
    double speed = 1.0;  // logic seconds per wall second
    cs_FREE_TYPE_CLOCK_CMD_TYPE cmd = cs_FREE_TYPE_CLOCK_CMD_READY;
    uint32_t padding = 0;  // written as zero, ignored on reading
    timespec runLogicTime = {0, 0};
    timespec runWallTime = {0, 0};
    timespec pauseLogicTime = {0, 0};

    FreeTypeClockCmd() = default;
};

static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__, "the clock records are little-endian memory images");
static_assert(sizeof(timespec) == 16 && offsetof(timespec, tv_nsec) == 8, "a time value is 16 bytes");
static_assert(sizeof(CS_GUID) == 16, "CS_GUID is 16 bytes");
static_assert(std::is_trivially_copyable<ClockTime>::value && std::is_trivially_copyable<AdvanceTime>::value &&
                  std::is_trivially_copyable<FreeTypeClockCmd>::value,
              "the records are copied as memory images");
static_assert(sizeof(ClockTime) == 32 && offsetof(ClockTime, state) == 8 && offsetof(ClockTime, type) == 12 &&
                  offsetof(ClockTime, galt) == 16,
              "ClockTime layout");
static_assert(sizeof(AdvanceTime) == 40 && offsetof(AdvanceTime, clientId) == 8 &&
                  offsetof(AdvanceTime, advanceTime) == 24,
              "AdvanceTime layout");
static_assert(sizeof(FreeTypeClockCmd) == 72 && offsetof(FreeTypeClockCmd, speed) == 8 &&
                  offsetof(FreeTypeClockCmd, cmd) == 16 && offsetof(FreeTypeClockCmd, padding) == 20 &&
                  offsetof(FreeTypeClockCmd, runLogicTime) == 24 && offsetof(FreeTypeClockCmd, runWallTime) == 40 &&
                  offsetof(FreeTypeClockCmd, pauseLogicTime) == 56,
              "FreeTypeClockCmd layout");

// Intake of received octets: true when they hold the record. A GALT message
// and a command must be exactly their size; an announcement is 40 octets, or
// 72 read from its first 40.
bool readClockTime(const unsigned char* data, size_t length, ClockTime& out);
bool readFreeTypeClockCmd(const unsigned char* data, size_t length, FreeTypeClockCmd& out);
bool readAdvanceTime(const unsigned char* data, size_t length, AdvanceTime& out);

// The largest seconds of a usable time value: its microseconds still fit 64 bits.
const int64_t MAX_TIME_SECONDS = INT64_MAX / 1000000 - 1;
// What a peer sends is checked before any arithmetic: a time value must be
// normalised and lie between 0 and MAX_TIME_SECONDS; states, types and
// commands must be enumerated ones, a speed finite and not below zero.
bool validTime(const timespec& t);
bool validClockTime(const ClockTime& msg);
bool validFreeTypeClockCmd(const FreeTypeClockCmd& cmd);
bool validAdvanceTime(const AdvanceTime& msg);
// Counts one dropped message; a WARN at the 1st, 2nd, 4th, 8th ... so that a
// flood cannot fill the log.
void countDropped(std::atomic<uint64_t>& counter, const char* what);

// Base names of the three topics of a clock; the clock-id suffix follows.
extern const char* const GALT_TOPIC;
extern const char* const FREE_TYPE_CLOCK_CMD_TOPIC;
extern const char* const ADVANCE_LOGIC_TIME_TOPIC;

}  // namespace cs

// "_" and the clock id as 16 lower-case hexadecimal digits.
std::string get_suffix_from_clock_id(ClockId clockId);

// -1, 0 or 1: seconds first, then nanoseconds.
int cs_compare_timespec(const timespec& a, const timespec& b);
void cs_add_timespec(const timespec& a, const timespec& b, timespec& out);
void cs_subtract_timespec(const timespec& a, const timespec& b, timespec& out);
void cs_add_timespec_ms(const timespec& a, int32_t ms, timespec& out);
void cs_multiply_timespec(const timespec& a, double rate, timespec& out);
// lastLogic + (nowWall - lastWall) x speed: the logic time of a free-running clock.
void cs_speed_timespec(const timespec& lastLogic, const timespec& lastWall, const timespec& nowWall, double speed,
                       timespec& out);

// The host's IPv4 addresses in host byte order; empty on failure.
std::vector<uint32_t> GetLocalIP();
std::string IPToString(uint32_t address);
int32_t CurrentProcessId();

// Linux: the realtime clock. Windows: the local calendar time to the
// millisecond, as seconds since the epoch.
void cs_get_real_time(timespec* time);
// Sets the system's wall clock. Linux: refused unless the process runs as
// the superuser. Windows: applied as the local time; a refusal is not reported.
void cs_set_real_time(timespec* time);

// The one call that sets the system's wall clock (clock_settime, or
// SetLocalTime on Windows, by default): tests replace it so that none ever
// sets the machine's clock. Returns the setter it replaced; null restores
// the system's.
typedef int (*cs_real_time_setter)(const timespec* time);
cs_real_time_setter cs_replace_real_time_setter(cs_real_time_setter setter);
