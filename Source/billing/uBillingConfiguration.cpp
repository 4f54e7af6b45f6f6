#include "uBillingConfiguration.h"
