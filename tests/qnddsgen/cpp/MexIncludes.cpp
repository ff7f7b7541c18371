// The library headers that the MEX glue of a type includes, MATLAB's own
// left out, compiled against the public include folders like the glue.
#include "DataReaderListener.h"
#include "WaitSet.h"
#include "Condition.h"
#include "shapes.h"
#include "shapesDataWriter.h"
#include "shapesDataReader.h"
#include "shapesTypeSupport.h"
#include <map>
