#ifndef QNDDS_QNNETWORKSHARED_H
#define QNDDS_QNNETWORKSHARED_H
/* Helpers of the socket layer that its Linux and Windows halves share. */
#include "QNNetwork.h"

void QNNetAddrText(QN_UINT32 netAddr, char* text);
QNNetSocksAddr* QNNetFillAddr(QN_UINT32 type, QN_UINT32 netAddr, QN_UINT32 port, QNNetSocksAddr* addr);
/* The unicast address record of a socket address the system filled in. */
void QNNetUnicastFromSys(QNNetSocksAddr* a);
bool QNNetParseDotted(const char* text, QN_UINT32* netAddr);
/* The system's dotted-decimal conversion (Linux: inet_aton's forms). */
bool QNNetSysDottedToAddr(const char* text, QN_UINT32* netAddr);
bool QNNetDottedOnly(const char* text, QN_UINT32* netAddr);
/* The optional pause of the UDP senders after every so many large sends. */
void QNNetPace(QN_UINT32 total);

class QNNetMutexHold {
public:
    explicit QNNetMutexHold(QNThreadMutex* m) : m_m(m)
    {
        if (m_m != NULL) {
            QNThreadMutexAcquire(m_m);
        }
    }
    ~QNNetMutexHold()
    {
        if (m_m != NULL) {
            QNThreadMutexRelease(m_m);
        }
    }
    QNNetMutexHold(const QNNetMutexHold&) = delete;
    QNNetMutexHold& operator=(const QNNetMutexHold&) = delete;

private:
    QNThreadMutex* m_m;
};

#endif /* QNDDS_QNNETWORKSHARED_H */
