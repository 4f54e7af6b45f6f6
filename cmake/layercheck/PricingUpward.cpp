// Pricing reaching up into Common: this must not build.
#include "Common/qmClasses.h"
