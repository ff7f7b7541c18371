#ifndef QNDDS_QNNETWAITSHARED_H
#define QNDDS_QNNETWAITSHARED_H
/* The select and poll waits over locators, for the platform units of the
 * socket layer only (each sees its own fd_set size). Sys gives the system's
 * poll record, count type, event bits and calls. */
#include "QNNetwork.h"
#include "QNNetworkShared.h"

#include "QNLog.h"
#include "QNMemPool.h"

/* Puts the locators' sockets into both sets; false when there is none. */
template <typename Sys>
bool QNNetFillSets(QNNetLocator** locs, QN_UINT32 count, fd_set* mainSet, fd_set* exSet)
{
    FD_ZERO(mainSet);
    FD_ZERO(exSet);
    bool any = false;
    for (QN_UINT32 i = 0; i < count; ++i) {
        if (locs[i] != NULL && locs[i]->socket >= 0) {
            FD_SET(Sys::handle(locs[i]->socket), mainSet);
            FD_SET(Sys::handle(locs[i]->socket), exSet);
            any = true;
        }
    }
    return any;
}

/* select on the filled sets for what `opt` asks, then the ready locators. */
template <typename Sys>
QNNetECode QNNetSelectSets(QNNetLocator** locs, QN_UINT32 count, QNNetLocator** active, QN_UINT32* activeCount,
                           const QNNetTimeVal* wait, QNNetOpt opt, int maxFd, fd_set* mainSet, fd_set* exSet)
{
    struct timeval tv;
    struct timeval* tvp = NULL;
    if (wait != NULL) {
        tv.tv_sec = wait->sec;
        tv.tv_usec = wait->nanosec / 1000;
        tvp = &tv;
    }
    int r;
    switch (opt) {
    case QNNET_NOPT_SELWRLOCATOR:
        r = select(maxFd + 1, NULL, mainSet, exSet, tvp);
        break;
    case QNNET_NOPT_SELRDLOCATOR:
        r = select(maxFd + 1, mainSet, NULL, exSet, tvp);
        break;
    case QNNET_NOPT_SELWRLOCATORONLY:
        r = select(maxFd + 1, NULL, mainSet, NULL, tvp);
        break;
    default:
        return QNNET_EBADPARAM;
    }
    if (r < 0) {
        return QNNetLastMapped();
    }
    if (active != NULL && activeCount != NULL) {
        QN_UINT32 k = 0;
        for (QN_UINT32 i = 0; i < count && r > 0; ++i) {
            if (locs[i] != NULL && locs[i]->socket >= 0 && FD_ISSET(Sys::handle(locs[i]->socket), mainSet)) {
                active[k++] = locs[i];
            }
        }
        *activeCount = k;
    }
    return QNNET_SUCCEED;
}

template <typename Sys>
QNNetECode QNNetPollOn(QNNetLocator** locs, QN_UINT32 count, QNNetLocator** active, QN_UINT32* activeCount,
                       const QNNetTimeVal* wait, QNNetOpt opt)
{
    typedef typename Sys::PollFd PollFd;
    typedef typename Sys::Count Count;
    const QN_UINT32 maxStack = 64;
    if (locs == NULL || count == 0) {
        return QNNET_EBADPARAM;
    }
    short want;
    switch (opt) {
    case QNNET_NOPT_SELWRLOCATOR:
    case QNNET_NOPT_SELWRLOCATORONLY:
        want = Sys::s_out;
        break;
    case QNNET_NOPT_SELRDLOCATOR:
        want = Sys::s_in;
        break;
    default:
        return QNNET_EBADPARAM;
    }
    PollFd stackFds[maxStack];
    QNNetLocator* stackOwners[maxStack];
    PollFd* fds = stackFds;
    QNNetLocator** owners = stackOwners;
    if (count > maxStack) {
        fds = static_cast<PollFd*>(QNMalloc(g_QNNetMemPool, (unsigned)(count * sizeof(PollFd))));
        owners = static_cast<QNNetLocator**>(QNMalloc(g_QNNetMemPool, (unsigned)(count * sizeof(QNNetLocator*))));
        if (fds == NULL || owners == NULL) {
            if (fds != NULL) {
                QNDealloc(g_QNNetMemPool, fds);
            }
            if (owners != NULL) {
                QNDealloc(g_QNNetMemPool, owners);
            }
            QNDDS_LOG(QNLOG_ERROR, "malloc for targetfds failed(%u).", count);
            return QNNET_ELOCCOUNT;
        }
    }
    Count nfds = 0;
    for (QN_UINT32 i = 0; i < count; ++i) {
        if (locs[i] == NULL) {
            continue;
        }
        fds[nfds].fd = Sys::handle(locs[i]->socket);
        fds[nfds].events = want;
        fds[nfds].revents = 0;
        owners[nfds] = locs[i];
        ++nfds;
    }
    QNNetECode ret = QNNET_SUCCEED;
    int r = Sys::poll(fds, nfds, QNNetWaitMs(wait));
    if (r < 0) {
        int e = QNNetGetLastError();
        QNDDS_LOG(QNLOG_ERROR, "pool failed(%d %s).", e, Sys::errorText(e));
        ret = QNNetECodeMap(e);
    } else if (active != NULL && activeCount != NULL) {
        // Error and hang-up count as ready too: the reader then sees the
        // failure and drops the connection instead of every wait returning
        // at once with nothing read.
        const short broken = POLLERR | POLLHUP | POLLNVAL;
        QN_UINT32 k = 0;
        for (Count i = 0; i < nfds; ++i) {
            if (Sys::valid(fds[i].fd) && (Sys::ready(fds[i].revents, want) || (fds[i].revents & broken) != 0)) {
                active[k++] = owners[i];
            }
        }
        *activeCount = k;
    }
    if (fds != stackFds) {
        QNDealloc(g_QNNetMemPool, fds);
        QNDealloc(g_QNNetMemPool, owners);
    }
    return ret;
}

#endif /* QNDDS_QNNETWAITSHARED_H */
