// C++ members of the sequence classes: every member forwards to the C
// operation of the same role for the class's element type.
#include "DDSMsgStatisticsInfo.h"
#include "ListenerImpl.h"
#include "ParticipantBuiltinTopicData.h"
#include "PublicationBuiltinTopicData.h"
#include "QNBuiltinTypes.h"
#include "QNDynamicData.h"
#include "QNDDSCppWrapper.h"
#include "QNPrimitiveSeq.h"
#include "QNSeqTypeDefine.h"
#include "QNSequenceImpl.h"
#include "SampleInfo.h"
#include "SubscriptionBuiltinTopicData.h"
#include "TopicBuiltinTopicData.h"

// The macro takes the sequence class first and its element type second. The element type must be
// the one the class was declared with, because the members defined here have to match that
// declaration. These classes live at global scope, so their lines stay outside the DDS namespace;
// the entity sequences at the end need the namespace around them.
QNDDS_SEQUENCE_CLASS_DEFINE(DDS_BooleanSeq, DDS_Boolean)
QNDDS_SEQUENCE_CLASS_DEFINE(DDS_OctetSeq, DDS_Octet)
QNDDS_SEQUENCE_CLASS_DEFINE(DDS_CharSeq, DDS_Char)
QNDDS_SEQUENCE_CLASS_DEFINE(DDS_ShortSeq, DDS_Short)
QNDDS_SEQUENCE_CLASS_DEFINE(DDS_UShortSeq, DDS_UShort)
QNDDS_SEQUENCE_CLASS_DEFINE(DDS_LongSeq, DDS_Long)
QNDDS_SEQUENCE_CLASS_DEFINE(DDS_ULongSeq, DDS_ULong)
QNDDS_SEQUENCE_CLASS_DEFINE(DDS_LongLongSeq, DDS_LongLong)
QNDDS_SEQUENCE_CLASS_DEFINE(DDS_ULongLongSeq, DDS_ULongLong)
QNDDS_SEQUENCE_CLASS_DEFINE(DDS_FloatSeq, DDS_Float)
QNDDS_SEQUENCE_CLASS_DEFINE(DDS_DoubleSeq, DDS_Double)
QNDDS_SEQUENCE_CLASS_DEFINE(DDS_InstanceHandleSeq, DDS_InstanceHandle_t)

QNDDS_SEQUENCE_CLASS_DEFINE(DDS_StringSeq, DDS_String)
QNDDS_SEQUENCE_CLASS_DEFINE(DDS_KeyedStringSeq, DDS_KeyedString)
QNDDS_SEQUENCE_CLASS_DEFINE(DDS_BytesSeq, DDS_Bytes)
QNDDS_SEQUENCE_CLASS_DEFINE(DDS_KeyedBytesSeq, DDS_KeyedBytes)
QNDDS_SEQUENCE_CLASS_DEFINE(DDS_ZeroCopyBytesSeq, DDS_ZeroCopyBytes)

QNDDS_SEQUENCE_CLASS_DEFINE(DDS_PropertySeq, DDS_Property_t)
QNDDS_SEQUENCE_CLASS_DEFINE(DDS_BinaryPropertySeq, DDS_BinaryProperty_t)
QNDDS_SEQUENCE_CLASS_DEFINE(DDS_PublicationSendLocatorSeq, DDS_PublicationSendLocator)
QNDDS_SEQUENCE_CLASS_DEFINE(DDS_PublicationSendStatusSeq, DDS_PublicationSendStatus)

QNDDS_SEQUENCE_CLASS_DEFINE(DDS_SampleInfoSeq, DDS_SampleInfo)
QNDDS_SEQUENCE_CLASS_DEFINE(DDS_QosPolicyCountSeq, DDS_QosPolicyCount)
QNDDS_SEQUENCE_CLASS_DEFINE(DDSEntityMsgStatisticsInfoSeq, DDSEntityMsgStatisticsInfo)
QNDDS_SEQUENCE_CLASS_DEFINE(QNDynamicDataSeq, QNDynamicData)

QNDDS_SEQUENCE_CLASS_DEFINE(DDS_ParticipantBuiltinTopicDataSeq, DDS_ParticipantBuiltinTopicData)
QNDDS_SEQUENCE_CLASS_DEFINE(DDS_PublicationBuiltinTopicDataSeq, DDS_PublicationBuiltinTopicData)
QNDDS_SEQUENCE_CLASS_DEFINE(DDS_SubscriptionBuiltinTopicDataSeq, DDS_SubscriptionBuiltinTopicData)
QNDDS_SEQUENCE_CLASS_DEFINE(DDS_TopicBuiltinTopicDataSeq, DDS_TopicBuiltinTopicData)

// The entity sequences hold interface pointers; they own no entity.
namespace DDS {
// Each entity sequence takes two lines, the BYTES one before the CLASS one, where the sequences
// above take only the CLASS one. Both lines of a pair must name the same class and element type.
// The elements are pointers, so copying an element copies an address and not the entity. An entry
// is not cleared when its entity is deleted elsewhere, and must not be followed after that.
QNDDS_SEQUENCE_DEFINE_BYTES(PublisherSeq, PublisherPtr)
QNDDS_SEQUENCE_CLASS_DEFINE(PublisherSeq, PublisherPtr)
QNDDS_SEQUENCE_DEFINE_BYTES(SubscriberSeq, SubscriberPtr)
QNDDS_SEQUENCE_CLASS_DEFINE(SubscriberSeq, SubscriberPtr)
QNDDS_SEQUENCE_DEFINE_BYTES(DataReaderSeq, DataReaderPtr)
QNDDS_SEQUENCE_CLASS_DEFINE(DataReaderSeq, DataReaderPtr)
}  // namespace DDS
