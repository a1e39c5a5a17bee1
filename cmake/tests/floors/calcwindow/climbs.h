// A window file that climbs a floor: the floors check must name this file and line 3.
#include "numeric_controls/say.h"
#include "addin/bridge/vorta.h"
