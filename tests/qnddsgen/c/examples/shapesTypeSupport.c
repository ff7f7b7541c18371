/*************************************************************/
/*           此文件由编译器生成，请勿随意修改                */
/*************************************************************/
#include <stdlib.h>
#include "QNDDSTypePlugin.h"
#include "shapes.h"
#include "shapesTypeSupport.h"
#include "shapesDataReader.h"
#include "shapesDataWriter.h"
#include "QNDDSTypeSupport.cpp"

#ifdef __cplusplus
extern "C"
{
#endif

/* Has to come before the macro below, which uses it as the type's name. */
const DDS_Char* M_Shape_TYPENAME = "M_Shape";
DDSTypeSupportImpl(M_ShapeTypeSupport, M_Shape, M_Shape_TYPENAME);

/* Subscribers pass this table to DDS_SubTopic. Its entries go by position: register, unregister,
   type name. */
DDS_TypeSupport M_ShapeTypeSupport_instance = {
    M_ShapeTypeSupport_register_type,
    M_ShapeTypeSupport_unregister_type,
    M_ShapeTypeSupport_get_type_name
};

#ifdef __cplusplus
}
#endif
