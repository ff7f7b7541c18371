#ifndef TelecomMessageTypeSupport_h__
#define TelecomMessageTypeSupport_h__
/*************************************************************/
/*           此文件由编译器生成，请勿随意修改                */
/*************************************************************/

#include "TelecomMessage.h"
#include "QNDDSTypeSupport.h"
#include "QNDDSDataReader.h"
#include "QNDDSDataWriter.h"

DDSTypeSupport(TelecomMessageTypeSupport, TelecomMessage);

typedef DDS::QNDDSDataWriter<TelecomMessage> TelecomMessageDataWriter;
typedef DDS::QNDDSDataReader<TelecomMessage, TelecomMessageSeq> TelecomMessageDataReader;

#endif
