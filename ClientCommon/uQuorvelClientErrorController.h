#pragma once

#include "Common/qmErrorController.h"

// The client's controller: collected errors go no further than the controller.
class TQuorvelClientErrorController : public TqmErrorController
{
public:
    using TqmErrorController::TqmErrorController;
    void ReportErrors(const QString& AText, bool AFlag) override;
};

// Start-up: makes TQuorvelClientErrorController the controller class of the program.
void RegisterQuorvelClientErrorControllerUnit();
