#include "uScheduleConfiguration.h"
