#ifndef QNDDS_ENTITYIDCOLLECTION_H
#define QNDDS_ENTITYIDCOLLECTION_H
/* The 24-bit entity keys of one participant: handed out in rising order by a
 * wrapping counter, taken back on deletion, recorded when a caller fixes one
 * itself. Keys in use form a ring of disjoint ranges in ascending order. */
#include "Guid_t.h"
#include "QNDDSBasicTypes.h"
#include "QNThreadMutex.h"

typedef struct DisjointEntityIdNode {
    QN_UINT32 m_low;  /* first key of the range */
    QN_UINT32 m_high; /* last key, inclusive */
    struct DisjointEntityIdNode* m_prevNode;
    struct DisjointEntityIdNode* m_nextNode;
} DisjointEntityIdNode;

typedef struct EntityIdCollection {
    GuidPrefix_t m_prefix;
    DisjointEntityIdNode* m_header;   /* lowest range; null when no key is in use */
    DisjointEntityIdNode* m_lastLoan; /* where the next loan starts searching */
    QN_UINT32 m_counter;              /* next key to try, 1 to MaxEntityId */
    QNThreadMutex m_lock;
#ifdef __cplusplus
    static const QN_UINT32 MaxEntityId = 0xFFFFFF;
#endif
} EntityIdCollection;

QNDDS_BEGIN_C

/* The lock initialisation's result: negative on failure. */
int EntityIdCollectionInit(EntityIdCollection* self);
void EntityIdCollectionDestroy(EntityIdCollection* self);
/* The key after value; 0xFFFFFF is followed by 1. */
QN_UINT32 EntityIdCounterInc(QN_UINT32 value);
/* A new id of the given kind (low byte); false when full, out of memory or null. */
bool EntityIdCollectionLoan(EntityIdCollection* self, QN_UINT32 kind, EntityId_t* result);
/* True when the key is no longer in use. */
bool EntityIdCollectionReturn(EntityIdCollection* self, const EntityId_t* id);
/* True when the key was already in use; false when it has now been recorded. */
bool EntityIdCollectionFind(EntityIdCollection* self, const EntityId_t* id);

QNDDS_END_C

#endif /* QNDDS_ENTITYIDCOLLECTION_H */
