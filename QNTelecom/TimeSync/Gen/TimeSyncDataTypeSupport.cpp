/*************************************************************/
/*           此文件由编译器生成，请勿随意修改                */
/*************************************************************/
#include <stdlib.h>
#include "QNDDSTypePlugin.h"
#include "TimeSyncData.h"
#include "TimeSyncDataTypeSupport.h"
#include "QNDDSTypeSupport.cpp"

// Must stay equal to the struct name given to createStructTC, so that the type support and the
// type code name the same type.
const DDS_Char* TimeSyncData_TYPENAME = "TimeSyncData";
DDSTypeSupportImpl(TimeSyncDataTypeSupport, TimeSyncData, TimeSyncData_TYPENAME);
