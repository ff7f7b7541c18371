// The Position sample of a round as the typed models write it, and its check.
#pragma once

#include <cstdint>
#include <cstdio>
#include <cstring>

#include "Position.h"

// The sample of a round as the model named `from` writes it.
inline void fillPosition(install_test::Position& p, int32_t round, const char* from)
{
    p.id = round;
    p.x = round * 0.5;
    p.y = -round;
    std::snprintf(p.label, 33, "%s", from);  // room for the bound, 32, and the end
    p.marks.ensure_length(2, 8);
    p.marks[0] = round;
    p.marks[1] = 2 * round;
}

// Whether p is that sample, every field intact.
inline bool isPosition(const install_test::Position& p, int32_t round, const char* from)
{
    return p.id == round && p.x == round * 0.5 && p.y == -round && std::strcmp(p.label, from) == 0 &&
           p.marks.length() == 2 && p.marks[0] == round && p.marks[1] == 2 * round;
}
