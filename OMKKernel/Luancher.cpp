/*
 * Holds just the out-of-line destructor of a CFunction subclass.
 */
#include "Luancher.h"

CLuancher::~CLuancher() = default;
