// The Windows platform helpers of the clock service: local addresses through
// Winsock, the process id, and the real-time clock as the local calendar time.
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <winsock2.h>
#include <ws2tcpip.h>
#include <windows.h>

#include <atomic>
#include <cstring>
#include <ctime>

#include "ClockService/src/cs_clock_define_private.h"
#include "QNBase/QNLogging.h"

namespace {

// Works with the clock as broken-down local time: a set turns epoch seconds into calendar fields,
// and a read turns the fields back through mktime. Sets pass through the replaceable g_setter,
// which is never null. The address lookup brackets its work with Winsock startup and cleanup, so
// it needs no earlier initialisation by the caller.
const char kCategory[] = "ClockService";

// The local calendar time of the instant, to the millisecond; the system
// decides daylight saving. A refusal by the system is not reported.
int systemSetter(const timespec* time)
{
    const time_t seconds = static_cast<time_t>(time->tv_sec);
    tm local;
    if (localtime_s(&local, &seconds) != 0) return -1;
    SYSTEMTIME st = {};
    // tm counts years from 1900 and months from 0, SYSTEMTIME from 0 and 1: March 2024 is 124 and
    // 2 in tm, and becomes 2024 and 3.
    st.wYear = static_cast<WORD>(local.tm_year + 1900);
    st.wMonth = static_cast<WORD>(local.tm_mon + 1);
    st.wDayOfWeek = static_cast<WORD>(local.tm_wday);
    st.wDay = static_cast<WORD>(local.tm_mday);
    st.wHour = static_cast<WORD>(local.tm_hour);
    st.wMinute = static_cast<WORD>(local.tm_min);
    st.wSecond = static_cast<WORD>(local.tm_sec);
    // The division drops what is finer than a millisecond: 123999999 ns becomes 123.
    st.wMilliseconds = static_cast<WORD>(time->tv_nsec / 1000000);
    return SetLocalTime(&st) ? 0 : -1;
}

std::atomic<cs_real_time_setter> g_setter{&systemSetter};

}  // namespace

std::vector<uint32_t> GetLocalIP()
{
    std::vector<uint32_t> result;
    WSADATA data;
    // Winsock must be started before gethostname works. From here on the failures run through an
    // else-if chain instead of returning, so that the one WSACleanup below matches this startup on
    // each path.
    if (WSAStartup(MAKEWORD(2, 2), &data) != 0) {
        QN_LOG_CAT(base::WARN, kCategory) << "WSAStartup failed";
        return result;
    }
    char host[256] = {0};
    addrinfo* found = nullptr;
    addrinfo hints;
    std::memset(&hints, 0, sizeof hints);
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_STREAM;
    if (gethostname(host, sizeof host - 1) != 0) {
        QN_LOG_CAT(base::WARN, kCategory) << "gethostname failed.";
    } else if (getaddrinfo(host, nullptr, &hints, &found) != 0) {
        QN_LOG_CAT(base::WARN, kCategory) << "getaddrinfo failed.";
    } else {
        for (addrinfo* p = found; p != nullptr; p = p->ai_next) {
            if (p->ai_family == AF_INET && p->ai_addr != nullptr && p->ai_addrlen >= sizeof(sockaddr_in)) {
                result.push_back(ntohl(reinterpret_cast<const sockaddr_in*>(p->ai_addr)->sin_addr.s_addr));
            }
        }
        freeaddrinfo(found);
    }
    WSACleanup();
    return result;
}

int32_t CurrentProcessId() { return static_cast<int32_t>(GetCurrentProcessId()); }

void cs_get_real_time(timespec* time)
{
    if (time == nullptr) return;
    SYSTEMTIME st;
    GetLocalTime(&st);
    tm local = {};
    local.tm_year = st.wYear - 1900;
    local.tm_mon = st.wMonth - 1;
    local.tm_mday = st.wDay;
    local.tm_hour = st.wHour;
    local.tm_min = st.wMinute;
    local.tm_sec = st.wSecond;
    // Minus one makes mktime work out daylight saving for that date; 0 would declare standard time
    // and put summer readings an hour off.
    local.tm_isdst = -1;
    time->tv_sec = mktime(&local);
    time->tv_nsec = static_cast<long>(st.wMilliseconds) * 1000000L;
}

void cs_set_real_time(timespec* time)
{
    if (time == nullptr) return;
    (void)g_setter.load()(time);
}

cs_real_time_setter cs_replace_real_time_setter(cs_real_time_setter setter)
{
    // The old setter comes back from the same atomic step, so a caller can hand it in again later
    // to restore it.
    return g_setter.exchange(setter != nullptr ? setter : &systemSetter);
}
