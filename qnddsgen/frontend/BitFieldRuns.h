#pragma once
// How bit fields share their wire units, the same for every target language:
// runs of the char group (octet, char) fill bytes, runs of the long group
// fill 4-byte units, the last long run only the bytes it needs.
#include <string>
#include <vector>

#include "TypeInfo.h"

struct BitFieldRun
{
    std::vector<const MemberInfo*> fields;
    int width = 0;
};

struct BitFieldUnit
{
    int bytes;
    bool charGroup;
    bool lastLong;
    const BitFieldRun* run;
};

// The members in the C target's order: its header puts the leading run of
// bit fields in order of width (an exchange sort), and its CDR code and
// type code then walk that order.
std::vector<const MemberInfo*> cMemberOrder(const StructInfo* s);
// The runs of one group among `members`, in their order.
std::vector<BitFieldRun> bitFieldRuns(const std::vector<const MemberInfo*>& members, bool charGroup);
// Units in wire order: the char runs, then the long runs.
std::vector<BitFieldUnit> bitFieldUnits(const std::vector<BitFieldRun>& chars, const std::vector<BitFieldRun>& longs);
// "0x1Fu" for a width of 5.
std::string bitFieldMask(int width);
