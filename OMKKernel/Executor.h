#pragma once
#include "Function.h"

// An execute registration; the library creates none.
class CExecutor : public CFunction {
public:
    ~CExecutor() override;
};
