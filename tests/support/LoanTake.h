#pragma once
// Taking every sample of a reader on a loan, as the typed layer does with an
// empty owning sequence, and giving the loan back.
#include <gtest/gtest.h>
#include <string.h>

#include <functional>

#include "DataReaderImplRead.h"

namespace omktest {

// Calls `each` with every sample taken and its info; the take's result.
inline DDS_ReturnCode_t TakeOnLoan(DataReaderImpl* r,
                                   const std::function<void(const void*, const DDS_SampleInfo&)>& each)
{
    DDS_SampleInfoSeq infos;
    DDS_SampleInfoSeq_initialize(&infos);
    DataReaderReadOrTakeParams p;
    memset(&p, 0, sizeof(p));
    p.sampleInfos = &infos;
    p.sampleMask = p.viewMask = p.instanceMask = 0xFFFF;
    p.maxSamples = -1;
    p.dataSeq_has_ownership = 1;
    p.isTake = 1;
    const DDS_ReturnCode_t rc = DataReaderImplReadOrTake(r, &p);
    if (rc == DDS_RETCODE_OK) {
        EXPECT_TRUE(p.isLoan);
        for (QN_UINT32 i = 0; i < p.dataCount; ++i) {
            each(p.dataPtrArray[i], *DDS_SampleInfoSeq_get_reference(&infos, i));
        }
        EXPECT_EQ(DDS_RETCODE_OK, DataReaderImplReturnLoan(r, p.dataPtrArray, 0, &infos));
        DDS_SampleInfoSeq_unloan(&infos);
    }
    DDS_SampleInfoSeq_finalize(&infos);
    return rc;
}

}  // namespace omktest
