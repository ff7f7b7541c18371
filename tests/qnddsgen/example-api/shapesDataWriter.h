/* Declaration-only stand-in of the data writer of shapes.idl (type M::Shape). */
#ifndef EXAMPLE_API_SHAPES_DW_H
#define EXAMPLE_API_SHAPES_DW_H
#include "shapes.h"
typedef struct M_ShapeDataWriter M_ShapeDataWriter;
DDS_InstanceHandle_t M_ShapeDataWriter_register_instance(M_ShapeDataWriter* w, const M_Shape* s);
DDS_ReturnCode_t M_ShapeDataWriter_write(M_ShapeDataWriter* w, const M_Shape* s, const DDS_InstanceHandle_t* h);
#endif
