#pragma once
#include "Function.h"

// A launch registration; the library creates none.
class CLuancher : public CFunction {
public:
    ~CLuancher() override;
};
