/*
 * Refuses a client without a name or ACRef, testing the name first.
 */
#include "AccountingInterface/uClientDetails.h"

#include "vcl/Exceptions.h"

TClientDetails::TClientDetails(TqmBusinessComponent* AParent, TComponent* AOwner) : TAccountDetails(AParent, AOwner) {}

TClientDetails::~TClientDetails() = default;

// Blanks count as content here; ValidateAccount trims before it calls this.
void TClientDetails::Validate()
{
    if (Name.isEmpty())
        throw Exception(QStringLiteral("Error: Name is empty for Client \"%1\"").arg(ACRef));
    if (ACRef.isEmpty())
        throw Exception(QStringLiteral("Error: ACRef is empty for Client  \"%1\"").arg(Name));
}
