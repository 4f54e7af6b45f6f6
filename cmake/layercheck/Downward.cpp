// Common includes from its own folder and from the platform below it.
#include "Common/qmClasses.h"
#include "vcl/Classes.h"
#include "middleware/mwKey.h"
