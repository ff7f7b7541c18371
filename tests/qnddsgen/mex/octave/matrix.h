// MATLAB's matrix interface header; Octave declares it all in mex.h.
#include "mex.h"
