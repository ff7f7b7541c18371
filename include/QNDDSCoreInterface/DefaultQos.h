#ifndef QNDDS_DEFAULTQOS_H
#define QNDDS_DEFAULTQOS_H
/* The seven entity QoS records with their default initialisers and Destroy
 * operations. */
#include "DataReaderQos.h"
#include "DataWriterQos.h"
#include "DomainParticipantFactoryQos.h"
#include "DomainParticipantQos.h"
#include "PublisherQos.h"
#include "SubscriberQos.h"
#include "TopicQos.h"

#endif /* QNDDS_DEFAULTQOS_H */
