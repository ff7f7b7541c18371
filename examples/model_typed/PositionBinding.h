/* The kernel's binding of the qnddsgen type install_test::Position (the
 * C++ type code of qnddsgen -l C++ for Position.idl): what a model registers
 * before the type can be one of its inputs or outputs. The header is plain
 * C, so that a model written in C can register the type as well. */
#ifndef POSITION_BINDING_H
#define POSITION_BINDING_H

#include "OMKKernel/OMKKernel.h"

#ifdef __cplusplus
extern "C" {
#endif

/* The type's UUID: the typeUuid of the inputs and outputs of the type. */
extern const char* const POSITION_TYPE_UUID;

/* The sample's object functions and the type's identity. */
const OMKTypeSupport* positionTypeSupport(void);
/* The type's DDS type support and its typed write and take. */
const OMKDDSTypeSupport* positionDDSTypeSupport(void);

#ifdef __cplusplus
}
#endif

#endif /* POSITION_BINDING_H */
