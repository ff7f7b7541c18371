/* Declaration-only stand-in of the C entity interface the examples call. */
#ifndef EXAMPLE_API_FACTORY_H
#define EXAMPLE_API_FACTORY_H
#include "QNDDSBasicTypes.h"
#include "InstanceHandle_t.h"
/* Factory and participant are incomplete types, so calling code can only pass their pointers
   around, while the participant QoS is complete and can be a local variable that
   get_default_participant_qos fills through its pointer. Settings reach a new participant in one
   of two ways: as such a struct, or as library, profile and QoS names. */
typedef struct DDS_DomainParticipantFactory DDS_DomainParticipantFactory;
typedef struct DDS_DomainParticipant DDS_DomainParticipant;
typedef struct DDS_DomainParticipantQos { int placeholder; } DDS_DomainParticipantQos;
typedef DDS_Long DDS_DomainId_t;
typedef DDS_ULong DDS_StatusMask;
/* The cast gives the constant the mask's own type instead of int. */
#define DDS_STATUS_MASK_NONE ((DDS_StatusMask)0)
DDS_DomainParticipantFactory* DDS_DomainParticipantFactory_get_instance(void);
DDS_DomainParticipantFactory* DDS_DomainParticipantFactory_get_instance_w_profile(const char* file, const char* lib,
                                                                                  const char* profile, const char* qos);
DDS_ReturnCode_t DDS_DomainParticipantFactory_get_default_participant_qos(DDS_DomainParticipantFactory* f,
                                                                           DDS_DomainParticipantQos* qos);
DDS_DomainParticipant* DDS_DomainParticipantFactory_create_participant(DDS_DomainParticipantFactory* f,
                                                                      DDS_DomainId_t id,
                                                                      const DDS_DomainParticipantQos* qos,
                                                                      void* listener, DDS_StatusMask mask);
/* Differs from the call above in naming the settings by three strings where that one takes a QoS
   struct. */
DDS_DomainParticipant* DDS_DomainParticipantFactory_create_participant_with_qos_profile(
    DDS_DomainParticipantFactory* f, DDS_DomainId_t id, const char* lib, const char* profile, const char* qos,
    void* listener, DDS_StatusMask mask);
DDS_ReturnCode_t DDS_DomainParticipantFactory_delete_participant(DDS_DomainParticipantFactory* f,
                                                                 DDS_DomainParticipant* p);
/* Takes no factory pointer, as the getter without a profile takes none. */
DDS_ReturnCode_t DDS_DomainParticipantFactory_finalize_instance(void);
#endif
