/* Declaration-only stand-in of the C entity interface the examples call. */
#ifndef EXAMPLE_API_PUBLISHER_H
#define EXAMPLE_API_PUBLISHER_H
#include "DefaultQos.h"
DDS_ReturnCode_t DDS_Publisher_get_default_datawriter_qos(DDS_Publisher* p, DDS_DataWriterQos* qos);
DDS_DataWriter* DDS_Publisher_create_datawriter(DDS_Publisher* p, DDS_Topic* t, const DDS_DataWriterQos* qos,
                                                void* listener, DDS_StatusMask mask);
#endif
