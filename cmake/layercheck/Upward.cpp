// Common reaching up into ClientCommon: this must not build.
#include "ClientCommon/UdmDBFuncs.h"
