#include "uUnitConverter.h"
