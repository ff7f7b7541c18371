/*************************************************************/
/*           此文件由编译器生成，请勿随意修改                */
/*************************************************************/
#include <stdlib.h>
#include "QNDDSTypePlugin.h"
#include "types.h"
#include "typesTypeSupport.h"
#include "typesDataReader.h"
#include "typesDataWriter.h"
#include "QNDDSTypeSupport.cpp"

#ifdef __cplusplus
/* Defines, for Primitives and Texts, a type name, the type support functions and a table of those
   functions, all with C linkage when built as C++. */
extern "C"
{
#endif

const DDS_Char* Primitives_TYPENAME = "Primitives";
DDSTypeSupportImpl(PrimitivesTypeSupport, Primitives, Primitives_TYPENAME);

/* Filled by position: register, unregister, then get name. The order has to follow the fields of
   DDS_TypeSupport. */
DDS_TypeSupport PrimitivesTypeSupport_instance = {
    PrimitivesTypeSupport_register_type,
    PrimitivesTypeSupport_unregister_type,
    PrimitivesTypeSupport_get_type_name
};

#ifdef __cplusplus
}
#endif
#ifdef __cplusplus
extern "C"
{
#endif

const DDS_Char* Texts_TYPENAME = "Texts";
DDSTypeSupportImpl(TextsTypeSupport, Texts, Texts_TYPENAME);

/* Same order of entries as the Primitives table. */
DDS_TypeSupport TextsTypeSupport_instance = {
    TextsTypeSupport_register_type,
    TextsTypeSupport_unregister_type,
    TextsTypeSupport_get_type_name
};

#ifdef __cplusplus
}
#endif
