#pragma once
// The XRCE-C generators: line-up registration and what both refuse.
#include "GenerationContext.h"

// Fills the XRCE-C slots of the generator line-ups.
void installXrceGenerators();

// True when the scope, or a module in it, holds a MUTABLE struct or union.
// With `report` set, each one is logged as an error with its place.
bool holdsMutableTypes(const ModuleInfo* scope, bool report);
