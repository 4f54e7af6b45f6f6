#pragma once

#include "vcl/Exceptions.h"

// The domain exception family. Creating one writes its message to the application log at
// ERROR, whether or not it is caught later.
class EQVException : public Exception
{
public:
    explicit EQVException(const QString& message = QString());
};

// Kinds that handlers tell apart by class; they add nothing.
VCL_DECLARE_EXCEPTION(EQVVehicleAllocation, EQVException)
VCL_DECLARE_EXCEPTION(EQVGroupException, EQVException)
VCL_DECLARE_EXCEPTION(EQVGroupAvailability, EQVException)
VCL_DECLARE_EXCEPTION(EQVHireNotCoveredException, EQVException)
VCL_DECLARE_EXCEPTION(EQVAddDriverNotAssignedException, EQVException)
VCL_DECLARE_EXCEPTION(EQVArchivedSite, EQVException)
