#include "QNNetRecvThread.h"

QN_UINT16 QNNetRecvThread::s_intSockPortBase = 7399;
DDS_Duration_t QNNetRecvThread::s_selectTimeOut = {0, 10000000};
QN_UINT32 QNNetUDPRecvThread::s_maxBatchNum = 1024;
QN_UINT32 QNNetUDPRecvThread::s_maxBatchLen = 33554432;
QN_UINT32 QNNetTCPRecvThread::s_maxBatchNum = 1024;
QN_UINT32 QNNetTCPRecvThread::s_maxBatchLen = 33554432;
QN_UINT32 QNNetTCPListenThread::S_TIMEOUT_SEC = 2;
QN_UINT32 QNNetTCPListenThread::S_TIMEOUT_NANOSEC = 0;
QN_UINT32 QNNetTCPListenThread::S_TCP_KEEPIDLE_TIME = 5;
QN_UINT32 QNNetTCPListenThread::S_TCP_KEEPINTVL_TIME = 1;
QN_UINT32 QNNetTCPListenThread::S_TCP_KEEPCNT_COUNT = 3;
QN_UINT32 QNNetTCPListenThread::S_TCP_USER_TIMEOUT = 1000;
