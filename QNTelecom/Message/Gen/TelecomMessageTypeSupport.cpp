/*************************************************************/
/*           此文件由编译器生成，请勿随意修改                */
/*************************************************************/
#include <stdlib.h>
#include "QNDDSTypePlugin.h"
#include "TelecomMessage.h"
#include "TelecomMessageTypeSupport.h"
#include "QNDDSTypeSupport.cpp"

const DDS_Char* TelecomMessage_TYPENAME = "TelecomMessage";
DDSTypeSupportImpl(TelecomMessageTypeSupport, TelecomMessage, TelecomMessage_TYPENAME);
