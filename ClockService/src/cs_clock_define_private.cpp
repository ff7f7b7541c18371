// Records, identity, time arithmetic, topic names and platform helpers of the clock service.
#include "ClockService/src/cs_clock_define_private.h"

#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <random>

#include "QNBase/QNLogging.h"

namespace {

const int64_t kNanosPerSecond = 1000000000LL;
const char kCategory[] = "ClockService";

// The generator and its distribution live until the process ends; draws
// from several threads at once are serialised.
struct IdentitySource {
    std::mt19937_64 rng;
    std::uniform_int_distribution<int> dist_hex{0, 15};
    std::mutex mutex;
    IdentitySource() : rng(std::random_device("default")()) {}
};

IdentitySource& identitySource()
{
    // Initialised once even if several threads arrive together. No destructor runs, so an identity
    // made during shutdown still finds the generator.
    static IdentitySource* source = new IdentitySource();
    return *source;
}

void storeLittleEndian32(unsigned char* out, uint32_t v)
{
    // Independent of the host's byte order: 0x7F000001 is stored as 01 00 00 7F.
    for (int i = 0; i < 4; ++i) out[i] = static_cast<unsigned char>(v >> (8 * i));
}

// Received time values may hold anything: the arithmetic saturates instead
// of overflowing.
int64_t satAdd(int64_t a, int64_t b)
{
    int64_t r;
    // A sum overflows only when both operands have the same sign, so the sign of b tells the
    // direction.
    return __builtin_add_overflow(a, b, &r) ? (b > 0 ? INT64_MAX : INT64_MIN) : r;
}
int64_t satSub(int64_t a, int64_t b)
{
    int64_t r;
    // A difference overflows only with operands on opposite sides of zero: taking away a negative
    // b can only go past the upper end.
    return __builtin_sub_overflow(a, b, &r) ? (b < 0 ? INT64_MAX : INT64_MIN) : r;
}
int64_t satMul(int64_t a, int64_t b)
{
    int64_t r;
    return __builtin_mul_overflow(a, b, &r) ? ((a < 0) != (b < 0) ? INT64_MIN : INT64_MAX) : r;
}

// Whole seconds of nanoseconds past a second move to the seconds.
void carry(int64_t& sec, int64_t& nsec)
{
    // 1 s with 1,700,000,000 ns becomes 2 s with 700,000,000 ns. Negative nanoseconds pass through
    // unchanged.
    if (nsec >= kNanosPerSecond) {
        sec = satAdd(sec, nsec / kNanosPerSecond);
        nsec %= kNanosPerSecond;
    }
}

timespec make(int64_t sec, int64_t nsec)
{
    timespec t;
    t.tv_sec = static_cast<time_t>(sec);
    t.tv_nsec = static_cast<long>(nsec);
    return t;
}

}  // namespace

CS_GUID::CS_GUID()
{
    IdentitySource& s = identitySource();
    {
        std::lock_guard<std::mutex> lock(s.mutex);
        for (unsigned char& b : value) b = static_cast<unsigned char>(s.dist_hex(s.rng));
    }
    // Puts the version 4 and variant marks of a UUID into bytes 6 and 8: 0x0B becomes 0x4B in the
    // first and 0x8B in the second.
    value[6] = static_cast<unsigned char>((value[6] & 0x0F) | 0x40);
    value[8] = static_cast<unsigned char>((value[8] & 0x3F) | 0x80);
}

CS_GUID::CS_GUID(Zero) { std::memset(value, 0, sizeof value); }

bool CS_GUID::operator==(const CS_GUID& other) const { return std::memcmp(value, other.value, sizeof value) == 0; }
bool CS_GUID::operator!=(const CS_GUID& other) const { return !(*this == other); }
// memcmp compares as unsigned char.
bool CS_GUID::operator<(const CS_GUID& other) const { return std::memcmp(value, other.value, sizeof value) < 0; }

const CS_GUID& CS_GUID::ProcessGUID()
{
    static const CS_GUID guid = [] {
        CS_GUID g;
        const std::vector<uint32_t> addresses = GetLocalIP();
        storeLittleEndian32(g.value, addresses.empty() ? 0x7F000001u : addresses.front());
        storeLittleEndian32(g.value + 4, static_cast<uint32_t>(CurrentProcessId()));
        return g;
    }();
    return guid;
}

namespace cs {

// DDS matches endpoints by topic name, so both sides need the same spelling, "glat" included.
const char* const GALT_TOPIC = "cs_glat_all_msg";
const char* const FREE_TYPE_CLOCK_CMD_TOPIC = "cs_free_type_clock_cmd_msg";
const char* const ADVANCE_LOGIC_TIME_TOPIC = "cs_advance_logic_time_msg";

bool readClockTime(const unsigned char* data, size_t length, ClockTime& out)
{
    // Only the size is checked here; the values are left to validClockTime. Copying puts no
    // alignment demand on the received buffer.
    if (data == nullptr || length != sizeof(ClockTime)) return false;
    std::memcpy(&out, data, sizeof out);
    return true;
}

bool readFreeTypeClockCmd(const unsigned char* data, size_t length, FreeTypeClockCmd& out)
{
    if (data == nullptr || length != sizeof(FreeTypeClockCmd)) return false;
    std::memcpy(&out, data, sizeof out);
    // Whatever the sender left in the padding does not reach the record.
    out.padding = 0;
    return true;
}

bool readAdvanceTime(const unsigned char* data, size_t length, AdvanceTime& out)
{
    // 40 octets are what the clients write; 72 are read from their first 40.
    if (data == nullptr || (length != sizeof(AdvanceTime) && length != 72)) return false;
    std::memcpy(&out, data, sizeof out);
    return true;
}

bool validTime(const timespec& t)
{
    // Also demands the normal form that cs_compare_timespec relies on: 999,999,999 ns pass,
    // 1,000,000,000 do not.
    return t.tv_sec >= 0 && t.tv_sec <= MAX_TIME_SECONDS && t.tv_nsec >= 0 && t.tv_nsec < kNanosPerSecond;
}

bool validClockTime(const ClockTime& msg)
{
    return msg.state >= cs_CLOCK_INVALID && msg.state <= cs_CLOCK_PAUSING && msg.type >= cs_CLOCK_NO_TYPE &&
           msg.type <= cs_CLOCK_FORCE_TYPE && validTime(msg.galt);
}

bool validFreeTypeClockCmd(const FreeTypeClockCmd& cmd)
{
    // An infinite or NaN speed would spoil every logic time computed from it. Zero is allowed and
    // makes the clock stand still.
    return cmd.cmd >= cs_FREE_TYPE_CLOCK_CMD_READY && cmd.cmd <= cs_FREE_TYPE_CLOCK_CMD_SPEED &&
           std::isfinite(cmd.speed) && cmd.speed >= 0 && validTime(cmd.runLogicTime) && validTime(cmd.runWallTime) &&
           validTime(cmd.pauseLogicTime);
}

bool validAdvanceTime(const AdvanceTime& msg) { return validTime(msg.advanceTime); }

void countDropped(std::atomic<uint64_t>& counter, const char* what)
{
    const uint64_t n = ++counter;
    // True for powers of two only, so a flood of bad messages logs at 1, 2, 4, 8 and so on: 4 & 3
    // is 0, but 6 & 5 is 4. Testing the local n keeps this right when several threads count.
    if ((n & (n - 1)) == 0) {
        QN_LOG_CAT(base::WARN, kCategory)("dropped %s holding a value out of range (%llu so far)", what,
                                          static_cast<unsigned long long>(n));
    }
}

}  // namespace cs

std::string get_suffix_from_clock_id(ClockId clockId)
{
    char text[32];
    std::snprintf(text, sizeof text, "_%016llx", static_cast<unsigned long long>(clockId));
    return text;
}

int cs_compare_timespec(const timespec& a, const timespec& b)
{
    // Seconds decide first, so both times must be normalised: 1 s with 1,500,000,000 ns would rank
    // below 2 s.
    if (a.tv_sec != b.tv_sec) return a.tv_sec < b.tv_sec ? -1 : 1;
    if (a.tv_nsec != b.tv_nsec) return a.tv_nsec < b.tv_nsec ? -1 : 1;
    return 0;
}

void cs_add_timespec(const timespec& a, const timespec& b, timespec& out)
{
    int64_t sec = satAdd(a.tv_sec, b.tv_sec);
    int64_t nsec = satAdd(a.tv_nsec, b.tv_nsec);
    carry(sec, nsec);
    // Written last, so out may be the same object as a or b.
    out = make(sec, nsec);
}

void cs_subtract_timespec(const timespec& a, const timespec& b, timespec& out)
{
    int64_t sec = satSub(a.tv_sec, b.tv_sec);
    int64_t nsec = satSub(a.tv_nsec, b.tv_nsec);
    // Borrows one second: 5.2 s less 3.7 s gives 2 s and -500,000,000 ns, then 1 s and 500,000,000
    // ns. One borrow is enough for normalised inputs.
    if (nsec < 0) {
        sec = satSub(sec, 1);
        nsec = satAdd(nsec, kNanosPerSecond);
    }
    out = make(sec, nsec);
}

void cs_add_timespec_ms(const timespec& a, int32_t ms, timespec& out)
{
    int64_t sec = satAdd(a.tv_sec, ms / 1000);
    int64_t nsec = satAdd(a.tv_nsec, static_cast<int64_t>(ms % 1000) * 1000000);
    carry(sec, nsec);
    out = make(sec, nsec);
}

void cs_multiply_timespec(const timespec& a, double rate, timespec& out)
{
    const int64_t total = satAdd(satMul(a.tv_sec, kNanosPerSecond), a.tv_nsec);
    const double scaled = static_cast<double>(total) * rate;
    // Out-of-range products (and NaN) would be undefined in the conversion.
    int64_t product = 0;
    // The bounds lie just inside the int64_t range of about 9.223e18, so what gets past them
    // converts without overflow.
    if (scaled >= 9.2e18) {
        product = INT64_MAX;
    } else if (scaled <= -9.2e18) {
        // The test that follows is false only for NaN, which leaves the product at 0.
        product = INT64_MIN;
    } else if (scaled == scaled) {
        product = static_cast<int64_t>(scaled);
    }
    out = make(product / kNanosPerSecond, product % kNanosPerSecond);
}

// Counts from a fixed starting pair, so rounding does not add up from cycle to cycle. From logic
// time 10 s, 4 s of wall time at speed 2.5 give 20 s.
void cs_speed_timespec(const timespec& lastLogic, const timespec& lastWall, const timespec& nowWall, double speed,
                       timespec& out)
{
    timespec elapsed;
    cs_subtract_timespec(nowWall, lastWall, elapsed);
    timespec scaled;
    cs_multiply_timespec(elapsed, speed, scaled);
    cs_add_timespec(lastLogic, scaled, out);
}

std::string IPToString(uint32_t address)
{
    char text[16];
    std::snprintf(text, sizeof text, "%u.%u.%u.%u", (address >> 24) & 0xFFu, (address >> 16) & 0xFFu,
                  (address >> 8) & 0xFFu, address & 0xFFu);
    return text;
}
