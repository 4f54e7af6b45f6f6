// Pricing stands at the platform's level: it includes from its own folder and the platform.
#include "Pricing/uRateInterpreter.h"
#include "vcl/DateTime.h"
