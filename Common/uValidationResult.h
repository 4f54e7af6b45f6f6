#pragma once

#include <QString>

// The outcome of a record or frame check: whether it passed and what to tell the user.
struct TValidationResult { bool Ok = true; QString Message; };
