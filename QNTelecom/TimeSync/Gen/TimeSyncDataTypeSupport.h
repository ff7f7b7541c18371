/*
 * Declares the type support class for TimeSyncData and names the writer and reader templates made
 * for it, the reader together with the sequence it fills.
 */
#ifndef TimeSyncDataTypeSupport_h__
#define TimeSyncDataTypeSupport_h__
/*************************************************************/
/*           此文件由编译器生成，请勿随意修改                */
/*************************************************************/

#include "TimeSyncData.h"
#include "QNDDSTypeSupport.h"
#include "QNDDSDataReader.h"
#include "QNDDSDataWriter.h"

DDSTypeSupport(TimeSyncDataTypeSupport, TimeSyncData);

typedef DDS::QNDDSDataWriter<TimeSyncData> TimeSyncDataDataWriter;
typedef DDS::QNDDSDataReader<TimeSyncData, TimeSyncDataSeq> TimeSyncDataDataReader;

#endif
