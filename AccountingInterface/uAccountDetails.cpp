/*
 * Passes parent and owner on; the fields start with the header's defaults.
 */
#include "AccountingInterface/uAccountDetails.h"

TAccountDetails::TAccountDetails(TqmBusinessComponent* AParent, TComponent* AOwner) : TqmBusinessComponent(AParent, AOwner)
{
}

TAccountDetails::~TAccountDetails() = default;
