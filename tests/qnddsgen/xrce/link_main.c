/* Links the XRCE-C files of the IDL test set and ShapeType with the test
 * runtime, and uses a generated sequence type and a builtin one over caller
 * storage. */
#include <stdio.h>

#include "ShapeType.h"
#include "types.h"

int main(void)
{
    Common_Stamp stamps[2];
    Common_StampSeq seq;
    DDS_XRCE_Int32Seq longs;
    int32_t storage[1];
    ShapeType shape = {0};
    if (!Common_StampSeq_Init(&seq, stamps, 2) || !Common_StampSeq_SetLength(&seq, 2) ||
        Common_StampSeq_SetLength(&seq, 3) || Common_StampSeq_GetAt(&seq, 2) != NULL)
        return 1;
    if (!DDS_XRCE_Int32Seq_Init(&longs, storage, 1) || DDS_XRCE_Int32Seq_GetLength(&longs) != 0)
        return 2;
    uint32_t (*lengths[])(const Outer_Inner_Holder*) = {Outer_Inner_HolderGetLen};
    bool (*writers[])(DDS_XRCE_CdrBuffer*, const Exact*) = {ExactSerialize};
    bool (*readers[])(DDS_XRCE_CdrBuffer*, ByLong*) = {ByLongDeserialize};
    printf("%u %d %d %u\n", ShapeTypeGetLen(&shape), lengths[0] != NULL, writers[0] != NULL && readers[0] != NULL,
           (unsigned)sizeof(Grid));
    return 0;
}
