/*
 * Gives CExecutor its out-of-line destructor; all behaviour comes from CFunction.
 */
#include "Executor.h"

CExecutor::~CExecutor() = default;
