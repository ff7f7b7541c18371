// Thread class of the DDS core: the members both platforms share
// (QNThread_unix, QNThread_win hold the rest).
#include "QNThread.h"

#include <string.h>

QNThread::QNThread(const char* threadName) : m_bRun(false), m_suspended(false)
{
    m_threadName[0] = '\0';
    setThreadName(threadName);
}

QNThread::~QNThread()
{
}

void QNThread::setStop(bool val)
{
    m_bRun = !val;
}

bool QNThread::getStop()
{
    return !m_bRun;
}

void QNThread::suspend()
{
    m_suspended = true;
}

const char* QNThread::getThreadName()
{
    return m_threadName;
}

void QNThread::setThreadName(const char* threadName)
{
    if (threadName == NULL) {
        return;
    }
    // Longer names are cut to the 255 characters the record holds.
    strncpy(m_threadName, threadName, sizeof(m_threadName) - 1);
    m_threadName[sizeof(m_threadName) - 1] = '\0';
}

