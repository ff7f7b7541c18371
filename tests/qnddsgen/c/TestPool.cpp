// A private memory pool for the generated-code tests, created through the
// library's own class (generated code only ever receives the pointer).
#include "QNMemPoolImpl.h"

extern "C" QNMemPool* testPoolCreate() { return new QNMemPool(false, 0); }
extern "C" void testPoolDestroy(QNMemPool* pool) { delete pool; }
