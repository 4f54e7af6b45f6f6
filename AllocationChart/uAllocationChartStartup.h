#pragma once

#include "vcl/Registration.h"

// The allocation chart's data engine starts with the client's start-up tasks (with the event
// engine's node id) and stops with them.
TRegistration RegisterAllocationChartStartup();
