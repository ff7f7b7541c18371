#pragma once
// Version-7 UUIDs: a 48-bit Unix-millisecond timestamp, a 42-bit counter and
// random bits, so that the UUIDs one process makes sort in creation order.
#include <cstdint>
#include <string>

extern "C" {

// One generation step; uuid_out and uuid_prev may be the same buffer,
// uuid_prev may be null, rand_bytes holds at least 10 bytes.
// Status: 0 no previous, 1 new timestamp, 2 counter incremented, 3 counter
// exhausted (previous timestamp + 1), 4 clock far behind, -1 timestamp beyond
// 48 bits, -2 timestamp increment overflowed (nothing written for < 0).
int8_t uuidv7_generate(uint8_t* uuid_out, uint64_t unix_ts_ms, const uint8_t* rand_bytes,
                       const uint8_t* uuid_prev);

// Random bytes a step of that status used: 4 for status 2, else 10.
int uuidv7_status_n_rand_consumed(int8_t status);

// A new UUID from the clock and the process-wide generator state.
int uuidv7_new(uint8_t* uuid_out);

// uuidv7_new, then its text into string_out (37 bytes with the zero).
int uuidv7_new_string(char* string_out);

// 36 lower-case characters 8-4-4-4-12 and a terminating zero.
void uuidv7_to_string(const uint8_t* uuid, char* string_out);

// 0 on success, -1 on a malformed text (uuid_out may hold a partial result).
int uuidv7_from_string(const char* string, uint8_t* uuid_out);

}  // extern "C"

namespace base {

bool qnGenerateUuid(uint8_t* out);
std::string qnGenerateUuidString();
// Leading characters that are not hex digits (a brace, blanks) are skipped.
bool qnUuidFromString(const char* in, uint8_t* out);
std::string qnUuidToString(const uint8_t* in);

}  // namespace base
