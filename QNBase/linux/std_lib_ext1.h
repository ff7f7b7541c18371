#pragma once
// Bounded C-string and memory functions with the contracts of the C run
// time's secure functions. Errors are broken preconditions: they stop the
// process where assertions are enabled and return the error result otherwise.
#include <cassert>
#include <cstdarg>
#include <cstddef>
#include <cstdio>

namespace base {

int qn_strcpy_s(char* dest, size_t size, const char* src);
int qn_strcat_s(char* dest, size_t size, const char* src);
int qn_strset_s(char* dest, size_t size, int value);
char* qn_strtok_s(char* string, const char* control, char** context);
int qn_memcpy_s(void* dest, size_t dest_size, const void* src, size_t src_size);
char* qn_itoa(int value, char* result, int base);

template <size_t N>
int qn_sprintf_s(char (&buffer)[N], const char* format, ...) __attribute__((format(printf, 2, 3)));

template <size_t N>
int qn_sprintf_s(char (&buffer)[N], const char* format, ...)
{
    va_list args;
    va_start(args, format);
    const int result = std::vsnprintf(buffer, N, format, args);
    va_end(args);
    assert(!(result >= 0 && static_cast<size_t>(result) >= N) && "Buffer is too small!");
    return result;
}

}  // namespace base
