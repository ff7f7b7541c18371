#ifndef QNDDS_QNDISCOVERYDROPS_H
#define QNDDS_QNDISCOVERYDROPS_H
/* What the discovery of every participant of this process turned away at
 * its bounds: a program that misses a peer can tell its own full tables
 * from the peer's configuration. */
#include <stdint.h>

typedef struct QNDiscoveryDrops {
    uint64_t m_participants; /* announcements of new participants dropped */
    uint64_t m_endpoints;    /* announcements of new remote writers and readers dropped */
    uint64_t m_topics;       /* announcements of new remote topics dropped */
    uint32_t m_participantBound;
    uint32_t m_endpointBound;
    uint32_t m_topicBound;
} QNDiscoveryDrops;

typedef enum QNDiscoveryDropKind {
    QNDISCOVERY_DROP_PARTICIPANT,
    QNDISCOVERY_DROP_ENDPOINT,
    QNDISCOVERY_DROP_TOPIC
} QNDiscoveryDropKind;

#ifdef __cplusplus
extern "C" {
#endif
/* The counts since the process started, with the bounds. */
void DomainParticipantDiscoveryDrops(QNDiscoveryDrops* out);
void DomainParticipantCountDiscoveryDrop(QNDiscoveryDropKind kind);
#ifdef __cplusplus
}
#endif

#endif /* QNDDS_QNDISCOVERYDROPS_H */
