/*
 * Gives a participant a loopback UDP transport and tells its receive port. start() adopts the
 * transport the participant already has, or else builds one in this object and lends it to the
 * participant through m_spdp. port() reads whichever of the two is in use, while stop() undoes
 * just the one built here.
 */
#pragma once
// A participant's transport as discovery will build it: one unicast UDP
// socket on 127.0.0.1 with the participant's receive threads.
#include <string.h>

#include "DomainParticipantImpl.h"
#include "NetLocatorInfo.h"
#include "QNSpdp.h"

namespace omktest {

struct LoopbackTransport {
    DomainParticipantImpl* dp = nullptr;
    NetLocatorInfo set{};
    NetLocatorInfo* info = &set;
    DPLocatorInfo li;
    bool up = false;

    bool start(DomainParticipantImpl* p, QN_UINT32 domain)
    {
        dp = p;
        DPLocatorInfoInitial(&li);
        Locator_t l;
        memset(&l, 0, sizeof(l));
        l.kind = LOCATOR_KIND_UDPv4;
        // The IPv4 address sits in the last four of the sixteen bytes: 12 to 15 read 127, 0, 0, 1.
        l.address[12] = 127;
        l.address[15] = 1;
        LocatorListInsertLocotor(&li.m_userUnicastAddrs, &l);
        GUID_t g;
        g.m_prefix = dp->m_prefix;
        g.m_entityId = ENTITYID_PARTICIPANT;
        if (dp->m_spdp == nullptr) {
            return false;
        }
        if (dp->m_spdp->m_netLocInfo != nullptr) {
            info = dp->m_spdp->m_netLocInfo; // the participant's own transports and receive threads
            return true;
        }
        if (NetLocatorInfoInitial(&set, domain, &g, nullptr, &li) != 0) {
            return false;
        }
        dp->m_spdp->m_netLocInfo = &set;
        // Set before the threads are started, so that stop() also cleans up when one of the two
        // thread steps fails and start() returns false.
        up = true;
        return DomainParticipantInitialRecvThread(dp, nullptr) == 0 && DomainParticipantStartRecvThreads(dp) == 0;
    }
    QN_UINT16 port()
    {
        UDPLocatorInfo::RecvLocatorMap* m = info->m_udpv4Info.m_recvLocatorMap;
        for (UDPLocatorInfo::RecvLocatorMap::iterator it = m->begin(); m != nullptr && it != m->end(); ++it) {
            // The first entry with a PORT_RELATED_USER_KIND bit and at least one locator gives the
            // port; 0 means there is none.
            if ((it->second.m_kind & PORT_RELATED_USER_KIND) != 0 && it->second.m_locatorNum > 0) {
                return (QN_UINT16)it->second.m_locators[0]->port;
            }
        }
        return 0;
    }
    void stop()
    {
        if (up) {
            // The receive threads go first, then the participant's pointer, then the set they
            // used. The participant must still exist here; a second call does nothing because up
            // is false.
            DomainParticipantCleanupRecvThreads(dp);
            dp->m_spdp->m_netLocInfo = nullptr;
            NetLocatorInfoCleanup(&set);
            up = false;
        }
    }
    ~LoopbackTransport()
    {
        stop();
        DPLocatorInfoClear(&li);
    }
};

}  // namespace omktest
