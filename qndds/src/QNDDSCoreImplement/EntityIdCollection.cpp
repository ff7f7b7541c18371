// Entity keys as a ring of disjoint ranges in use.
#include "EntityIdCollection.h"

#include <string.h>

#include "QNLog.h"
#include "QNMemPool.h"

const QN_UINT32 EntityIdCollection::MaxEntityId;

namespace {

const char* const s_loanNoMemory = "malloc memory for DisjointEntityIdNode failed when generate EntityId";
const char* const s_returnNoMemory = "malloc memory for DisjointEntityIdNode failed when return EntityId";

void logError(const char* text)
{
    QNLogAquireLock();
    QNLogToConsole(QNLOG_ERROR, NULL, NULL, 0, __FILE__, __FUNCTION__, __LINE__, "%s", text);
    QNLogReleaseLock();
}

QN_UINT32 keyOf(const EntityId_t* id)
{
    return (QN_UINT32)id->entityKey[0] | ((QN_UINT32)id->entityKey[1] << 8) | ((QN_UINT32)id->entityKey[2] << 16);
}

DisjointEntityIdNode* newNode(QN_UINT32 low, QN_UINT32 high)
{
    DisjointEntityIdNode* n = static_cast<DisjointEntityIdNode*>(QNMalloc(NULL, sizeof(DisjointEntityIdNode)));
    if (n != NULL) {
        n->m_low = low;
        n->m_high = high;
        n->m_prevNode = n;
        n->m_nextNode = n;
    }
    return n;
}

void linkAfter(DisjointEntityIdNode* pos, DisjointEntityIdNode* n)
{
    n->m_prevNode = pos;
    n->m_nextNode = pos->m_nextNode;
    pos->m_nextNode->m_prevNode = n;
    pos->m_nextNode = n;
}

void linkBefore(DisjointEntityIdNode* pos, DisjointEntityIdNode* n)
{
    linkAfter(pos->m_prevNode, n);
}

void unlinkAndFree(DisjointEntityIdNode* n)
{
    n->m_prevNode->m_nextNode = n->m_nextNode;
    n->m_nextNode->m_prevNode = n->m_prevNode;
    QNDealloc(NULL, n);
}

// Keys in use over all ranges; full also when several ranges cover everything.
QN_UINT64 keysInUse(const EntityIdCollection* self)
{
    QN_UINT64 total = 0;
    const DisjointEntityIdNode* n = self->m_header;
    do {
        total += (QN_UINT64)n->m_high - n->m_low + 1;
        n = n->m_nextNode;
    } while (n != self->m_header);
    return total;
}

size_t rangeCount(const EntityIdCollection* self)
{
    size_t count = 0;
    const DisjointEntityIdNode* n = self->m_header;
    do {
        ++count;
        n = n->m_nextNode;
    } while (n != self->m_header);
    return count;
}

// First range of an empty collection, from the counter.
bool startWithCounter(EntityIdCollection* self, QN_UINT32* key)
{
    DisjointEntityIdNode* n = newNode(self->m_counter, self->m_counter);
    if (n == NULL) {
        logError(s_loanNoMemory);
        return false;
    }
    self->m_header = n;
    self->m_lastLoan = n;
    *key = self->m_counter;
    self->m_counter = EntityIdCounterInc(self->m_counter);
    return true;
}

bool loanLocked(EntityIdCollection* self, QN_UINT32 kind, EntityId_t* result)
{
    QN_UINT32 c = self->m_counter;
    if (self->m_header == NULL) {
        if (!startWithCounter(self, &c)) {
            return false;
        }
    } else {
        if (keysInUse(self) >= EntityIdCollection::MaxEntityId) {
            return false;
        }
        DisjointEntityIdNode* head = self->m_header;
        DisjointEntityIdNode* n = self->m_lastLoan != NULL ? self->m_lastLoan : head;
        // A free key exists, so the search ends; the bound only guards the ring's shape.
        size_t steps = 4 * rangeCount(self) + 8;
        for (;; --steps) {
            if (steps == 0) {
                return false;
            }
            if (n->m_low > c) {
                DisjointEntityIdNode* p = n->m_prevNode;
                if (p->m_high < c || n == head) {
                    break;
                }
                n = p;
            } else if (c <= n->m_high) {
                c = EntityIdCounterInc(n->m_high);
                n = n->m_nextNode;
            } else {
                if (n->m_nextNode->m_low <= n->m_high) {
                    break;
                }
                n = n->m_nextNode;
            }
        }
        DisjointEntityIdNode* p = n->m_prevNode;
        if (c == EntityIdCounterInc(n->m_high) && n->m_high < c) {
            n->m_high = c;
            DisjointEntityIdNode* next = n->m_nextNode;
            if (next != n && c + 1 == next->m_low) {
                n->m_high = next->m_high;
                unlinkAndFree(next);
            }
            self->m_lastLoan = n;
        } else if (EntityIdCounterInc(c) == n->m_low && n->m_low > c) {
            n->m_low = c;
            if (p != n && c - 1 == p->m_high) {
                p->m_high = n->m_high;
                if (self->m_header == n) {
                    self->m_header = p;
                }
                unlinkAndFree(n);
                n = p;
            }
            self->m_lastLoan = n;
        } else if (p != n && EntityIdCounterInc(p->m_high) == c && p->m_high < n->m_low) {
            p->m_high = c;
            self->m_lastLoan = p;
        } else {
            DisjointEntityIdNode* fresh = newNode(c, c);
            if (fresh == NULL) {
                logError(s_loanNoMemory);
                return false;
            }
            if (n->m_high < c) {
                linkAfter(n, fresh);
            } else {
                linkBefore(n, fresh);
                if (n == head && c < head->m_low) {
                    self->m_header = fresh;
                }
            }
            self->m_lastLoan = fresh;
        }
        self->m_counter = EntityIdCounterInc(c);
    }
    result->entityKey[0] = (QN_UINT8)(c & 0xFF);
    result->entityKey[1] = (QN_UINT8)((c >> 8) & 0xFF);
    result->entityKey[2] = (QN_UINT8)((c >> 16) & 0xFF);
    result->entityKind = (QN_UINT8)(kind & 0xFF);
    return true;
}

bool returnLocked(EntityIdCollection* self, QN_UINT32 k)
{
    DisjointEntityIdNode* head = self->m_header;
    if (head == NULL) {
        return true;
    }
    DisjointEntityIdNode* r = head;
    do {
        if (r->m_low <= k && k <= r->m_high) {
            if (r->m_low == k && r->m_high == k) {
                DisjointEntityIdNode* next = r->m_nextNode;
                DisjointEntityIdNode* prev = r->m_prevNode;
                const bool only = next == r;
                if (r == head) {
                    self->m_header = only ? NULL : next;
                    if (self->m_lastLoan == r) {
                        self->m_lastLoan = only ? NULL : next;
                    }
                } else if (self->m_lastLoan == r) {
                    self->m_lastLoan = prev;
                }
                if (only) {
                    self->m_header = NULL;
                    self->m_lastLoan = NULL;
                    QNDealloc(NULL, r);
                } else {
                    unlinkAndFree(r);
                }
            } else if (r->m_low < k && k < r->m_high) {
                DisjointEntityIdNode* upper = newNode(k + 1, r->m_high);
                if (upper == NULL) {
                    logError(s_returnNoMemory);
                    return false;
                }
                r->m_high = k - 1;
                linkAfter(r, upper);
            } else if (r->m_low == k) {
                r->m_low = k + 1;
            } else {
                r->m_high = k - 1;
            }
            return true;
        }
        r = r->m_nextNode;
    } while (r != head);
    return true;
}

bool findLocked(EntityIdCollection* self, QN_UINT32 k)
{
    if (self->m_header == NULL) {
        QN_UINT32 c = 0;
        if (!startWithCounter(self, &c)) {
            return false;
        }
        // The key just recorded is the one asked for: it was not in use before.
        if (c == k) {
            return false;
        }
    }
    DisjointEntityIdNode* head = self->m_header;
    DisjointEntityIdNode* q = NULL;
    DisjointEntityIdNode* r = head;
    for (;;) {
        if (r->m_low <= k && k <= r->m_high) {
            return true;
        }
        if (r->m_high < k) {
            if (k == r->m_high + 1) {
                r->m_high = k;
                DisjointEntityIdNode* next = r->m_nextNode;
                if (next != r && k + 1 == next->m_low) {
                    r->m_high = next->m_high;
                    if (self->m_lastLoan == next) {
                        self->m_lastLoan = r;
                    }
                    unlinkAndFree(next);
                }
                self->m_lastLoan = r;
                return false;
            }
            if (r->m_nextNode == head) {
                DisjointEntityIdNode* fresh = newNode(k, k);
                if (fresh == NULL) {
                    logError(s_loanNoMemory);
                    return false;
                }
                linkAfter(r, fresh);
                return false;
            }
            q = r;
            r = r->m_nextNode;
            continue;
        }
        // k < r->m_low
        if (k + 1 == r->m_low) {
            r->m_low = k;
            if (r != head && q != NULL && q->m_high + 1 == k) {
                q->m_high = r->m_high;
                unlinkAndFree(r);
                r = q;
            }
            self->m_lastLoan = r;
            return false;
        }
        DisjointEntityIdNode* fresh = newNode(k, k);
        if (fresh == NULL) {
            logError(s_loanNoMemory);
            return false;
        }
        linkBefore(r, fresh);
        if (r == head) {
            self->m_header = fresh;
        }
        return false;
    }
}

}  // namespace

int EntityIdCollectionInit(EntityIdCollection* self)
{
    if (self == NULL) {
        return -1;
    }
    self->m_header = NULL;
    self->m_lastLoan = NULL;
    self->m_counter = 1;
    memset(&self->m_prefix, 0, sizeof(self->m_prefix));
    return QNThreadMutexInit(&self->m_lock);
}

void EntityIdCollectionDestroy(EntityIdCollection* self)
{
    if (self == NULL) {
        return;
    }
    QNThreadMutexAcquire(&self->m_lock);
    DisjointEntityIdNode* head = self->m_header;
    if (head != NULL) {
        DisjointEntityIdNode* n = head->m_nextNode;
        while (n != head) {
            DisjointEntityIdNode* next = n->m_nextNode;
            QNDealloc(NULL, n);
            n = next;
        }
        QNDealloc(NULL, head);
    }
    self->m_header = NULL;
    self->m_lastLoan = NULL;
    memset(&self->m_prefix, 0, sizeof(self->m_prefix));
    QNThreadMutexRelease(&self->m_lock);
    QNThreadMutexDestroy(&self->m_lock);
}

QN_UINT32 EntityIdCounterInc(QN_UINT32 value)
{
    return (value % EntityIdCollection::MaxEntityId) + 1;
}

bool EntityIdCollectionLoan(EntityIdCollection* self, QN_UINT32 kind, EntityId_t* result)
{
    if (self == NULL || result == NULL) {
        return false;
    }
    QNThreadMutexAcquire(&self->m_lock);
    bool ok = loanLocked(self, kind, result);
    QNThreadMutexRelease(&self->m_lock);
    return ok;
}

bool EntityIdCollectionReturn(EntityIdCollection* self, const EntityId_t* id)
{
    if (self == NULL || id == NULL) {
        return false;
    }
    QNThreadMutexAcquire(&self->m_lock);
    bool ok = returnLocked(self, keyOf(id));
    QNThreadMutexRelease(&self->m_lock);
    return ok;
}

bool EntityIdCollectionFind(EntityIdCollection* self, const EntityId_t* id)
{
    if (self == NULL || id == NULL) {
        return false;
    }
    const QN_UINT32 k = keyOf(id);
    // Key 0 is no entity key: never recorded.
    if (k == 0) {
        return false;
    }
    QNThreadMutexAcquire(&self->m_lock);
    bool found = findLocked(self, k);
    QNThreadMutexRelease(&self->m_lock);
    return found;
}
