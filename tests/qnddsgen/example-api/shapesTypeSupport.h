/* Declaration-only stand-in of the type support of shapes.idl (type M::Shape). */
#ifndef EXAMPLE_API_SHAPES_TS_H
#define EXAMPLE_API_SHAPES_TS_H
#include "DomainParticipant.h"
const char* M_ShapeTypeSupport_get_type_name(void);
DDS_ReturnCode_t M_ShapeTypeSupport_register_type(DDS_DomainParticipant* p, const char* name);
extern DDS_TypeSupport M_ShapeTypeSupport_instance;
#endif
