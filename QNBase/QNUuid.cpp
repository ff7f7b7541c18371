/*
 * Makes version-7 UUIDs and converts them to and from text. A generation step builds on the UUID
 * before it, so uuidv7_new keeps that UUID and a pool of random bytes as process-wide state, and
 * holds one lock while it reads the clock, steps and copies the result out. The step itself works
 * only on the buffers it is passed, and text conversion needs no lock.
 */
#include "QNBase/QNUuid.h"

#include <cstring>
#include <mutex>
#include <random>

#include "QNBase/QNGlobal.h"

namespace {

constexpr uint64_t kMaxTimestamp = 0xFFFFFFFFFFFFull;
constexpr uint64_t kMaxCounter = 0x3FFFFFFFFFFull;
constexpr int kPoolSize = 256;

// Shared by every thread of the process; guarded by g_mutex.
std::mutex g_mutex;
uint8_t g_uuidPrev[16] = {0};
uint8_t g_randBytes[kPoolSize] = {0};
// Pool bytes before this index are used up; starting at the pool size makes the first call fill
// the whole pool.
int g_nRandConsumed = kPoolSize;

const char kDigits[] = "0123456789abcdef";

int hexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

bool isHexChar(char c) { return hexValue(c) >= 0; }

}  // namespace

extern "C" {

int8_t uuidv7_generate(uint8_t* uuid_out, uint64_t unix_ts_ms, const uint8_t* rand_bytes,
                       const uint8_t* uuid_prev) {
    if (unix_ts_ms > kMaxTimestamp) return -1;

    int8_t status;
    uint64_t timestamp = 0;
    if (uuid_prev == nullptr) {
        status = 0;
        timestamp = unix_ts_ms;
    } else {
        for (int i = 0; i < 6; i++) timestamp = (timestamp << 8) | uuid_prev[i];
        if (unix_ts_ms > timestamp) {
            status = 1;
            timestamp = unix_ts_ms;
        } else if (unix_ts_ms + 10000 < timestamp) {
            // The clock went back a long way: follow it rather than stall.
            status = 4;
            // With the previous stamp at 50000, a clock at 39999 lands here, while 40000 is within
            // the 10000 ms tolerance and goes on counting under the old stamp.
            timestamp = unix_ts_ms;
        } else {
            // The 42 counter bits lie around the version and variant bits: 4 in byte 6, 8 in byte
            // 7, 6 in byte 8 and 24 in bytes 9 to 11. All are read before any output byte is
            // written, as the output may overwrite the previous UUID.
            uint64_t counter = uint64_t(uuid_prev[6] & 0x0F) << 38;
            counter |= uint64_t(uuid_prev[7]) << 30;
            counter |= uint64_t(uuid_prev[8] & 0x3F) << 24;
            counter |= uint64_t(uuid_prev[9]) << 16;
            counter |= uint64_t(uuid_prev[10]) << 8;
            counter |= uint64_t(uuid_prev[11]);
            if (counter < kMaxCounter) {
                status = 2;
                counter++;
                uuid_out[6] = uint8_t(counter >> 38);
                uuid_out[7] = uint8_t(counter >> 30);
                uuid_out[8] = uint8_t((counter >> 24) & 0x3F);
                uuid_out[9] = uint8_t(counter >> 16);
                uuid_out[10] = uint8_t(counter >> 8);
                uuid_out[11] = uint8_t(counter);
            } else {
                status = 3;
                // Borrowing the next millisecond lets the counter restart from random bits while
                // the result still sorts after the previous UUID.
                timestamp++;
                if (timestamp > kMaxTimestamp) return -2;
            }
        }
    }

    for (int i = 0; i < 6; i++) uuid_out[i] = uint8_t(timestamp >> (8 * (5 - i)));
    // Status 2 keeps the incremented counter and renews just the last 4 bytes; otherwise the
    // random bytes also give the counter a new start.
    if (status == 2)
        std::memcpy(uuid_out + 12, rand_bytes, 4);
    else
        std::memcpy(uuid_out + 6, rand_bytes, 10);
    // Version 7 and variant binary 10 go in last, since the copy above may have put random bits in
    // their place.
    uuid_out[6] = uint8_t(0x70 | (uuid_out[6] & 0x0F));
    uuid_out[8] = uint8_t(0x80 | (uuid_out[8] & 0x3F));
    return status;
}

int uuidv7_status_n_rand_consumed(int8_t status) { return status == 2 ? 4 : 10; }

int uuidv7_new(uint8_t* uuid_out) {
    std::lock_guard<std::mutex> lock(g_mutex);
    const uint64_t now = uint64_t(base::qnGetCurrentMilliSeconds());
    if (g_nRandConsumed > kPoolSize - 10) {
        // Never destroyed: a thread may make an identity while the process exits.
        static std::random_device& device = *new std::random_device("default");
        // Bytes from the index on are still unused, so only those before it are replaced: at 250,
        // bytes 0 to 249 are renewed and 250 to 255 stay.
        for (int i = 0; i < g_nRandConsumed; i++) g_randBytes[i] = uint8_t(device() & 0xFF);
        g_nRandConsumed = 0;
    }
    const int8_t status = uuidv7_generate(g_uuidPrev, now, g_randBytes + g_nRandConsumed,
                                          g_uuidPrev);
    g_nRandConsumed += uuidv7_status_n_rand_consumed(status);
    std::memcpy(uuid_out, g_uuidPrev, 16);
    return status;
}

int uuidv7_new_string(char* string_out) {
    uint8_t uuid[16];
    const int status = uuidv7_new(uuid);
    uuidv7_to_string(uuid, string_out);
    return status;
}

void uuidv7_to_string(const uint8_t* uuid, char* string_out) {
    char* p = string_out;
    for (int i = 0; i < 16; i++) {
        *p++ = kDigits[uuid[i] >> 4];
        *p++ = kDigits[uuid[i] & 0x0F];
        if (i == 3 || i == 5 || i == 7 || i == 9) *p++ = '-';
    }
    *p = '\0';
}

int uuidv7_from_string(const char* string, uint8_t* uuid_out) {
    const char* p = string;
    for (int i = 0; i < 16; i++) {
        const int hi = hexValue(p[0]);
        // A terminator is no hex digit, so short text fails before anything beyond it is read.
        if (hi < 0) return -1;
        const int lo = hexValue(p[1]);
        if (lo < 0) return -1;
        p += 2;
        uuid_out[i] = uint8_t((hi << 4) | lo);
        if (i == 3 || i == 5 || i == 7 || i == 9) {
            if (*p != '-') return -1;
            ++p;
        }
    }
    // Text that goes on after the 32nd digit is refused.
    return *p == '\0' ? 0 : -1;
}

}  // extern "C"

namespace base {

bool qnGenerateUuid(uint8_t* out) {
    QN_ASSERT(out != nullptr);
    return uuidv7_new(out) >= 0;
}

std::string qnGenerateUuidString() {
    char text[37];
    uuidv7_new_string(text);
    return std::string(text, 36);
}

bool qnUuidFromString(const char* in, uint8_t* out) {
    QN_ASSERT(in != nullptr);
    QN_ASSERT(out != nullptr);
    while (*in != '\0' && !isHexChar(*in)) ++in;
    return uuidv7_from_string(in, out) == 0;
}

std::string qnUuidToString(const uint8_t* in) {
    QN_ASSERT(in != nullptr);
    char text[37];
    uuidv7_to_string(in, text);
    return std::string(text, 36);
}

}  // namespace base
