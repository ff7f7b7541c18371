#ifndef QNDDS_C_ENTITY_H
#define QNDDS_C_ENTITY_H
/* The C entity interface: its handles are the core records themselves, so a
 * C program's casts (topic to description, writer to typed writer) hold by
 * layout, and the core calls the C listener records directly. Plain C11,
 * shared by the C++ headers. */
#include "DefaultQos.h"
#include "InstanceHandle_t.h"
#include "ListenerImpl.h"
#include "QNDDSBasicTypes.h"
#include "QNDDSTypePlugin.h"
#include "SampleInfo.h"

typedef struct DomainParticipantFactoryImpl DDS_DomainParticipantFactory;
typedef struct DomainParticipantImpl DDS_DomainParticipant;
/* A topic record starts with its description, so a topic is one too. */
typedef struct TopicDescriptionImpl DDS_TopicDescription;
typedef struct TopicImpl DDS_Topic;
typedef struct PublisherImpl DDS_Publisher;
typedef struct SubscriberImpl DDS_Subscriber;
typedef struct DataWriterImpl DDS_DataWriter;
typedef struct DataReaderImpl DDS_DataReader;

typedef struct DomainParticipantListenerImpl DDS_DomainParticipantListener;
typedef struct TopicListenerImpl DDS_TopicListener;
typedef struct PublisherListenerImpl DDS_PublisherListener;
typedef struct SubscriberListenerImpl DDS_SubscriberListener;
typedef struct DataWriterListenerImpl DDS_DataWriterListener;
typedef struct DataReaderListenerImpl DDS_DataReaderListener;

typedef DDS_ULong DDS_SampleStateMask;
typedef DDS_ULong DDS_ViewStateMask;
typedef DDS_ULong DDS_InstanceStateMask;
typedef DDS_ULong DDS_DomainId_t;

#define DDS_STATUS_MASK_NONE ((DDS_StatusKindMask)0)
#define DDS_STATUS_MASK_ALL ((DDS_StatusKindMask)0xFFFFFFFFu)
#define DDS_ANY_SAMPLE_STATE ((DDS_SampleStateMask)0xFFFFFFFFu)
#define DDS_ANY_VIEW_STATE ((DDS_ViewStateMask)0xFFFFFFFFu)
#define DDS_ANY_INSTANCE_STATE ((DDS_InstanceStateMask)0xFFFFFFFFu)

/* The type support of one generated C type: its register, unregister and
 * type-name functions, in this order. */
typedef struct DDS_TypeSupport {
    DDS_ReturnCode_t (*register_type)(DDS_DomainParticipant* participant, const DDS_Char* type_name);
    DDS_ReturnCode_t (*unregister_type)(DDS_DomainParticipant* participant, const DDS_Char* type_name);
    const DDS_Char* (*get_type_name)(void);
} DDS_TypeSupport;

#endif /* QNDDS_C_ENTITY_H */
