/*
 * Reads one client row through datasets that the data provider finds by name, and answers
 * questions about it with getters that read a field of the current row. A getter therefore means
 * something only after a load has brought a row. TClientManager wraps this for callers who want a
 * whole client or a single yes or no, and turns a failed load and an empty result alike into
 * nullptr. The "Client Type" code becomes a TClientType number here, and the display name depends
 * on it.
 */
#include "uClient.h"

#include "Common/qmUtils.h"
#include "Common/uQuorvelDataLayer.h"
#include "Common/uQuorvelDataProvider.h"
#include "memtable/DataSet.h"
#include "middleware/mwClientQuery.h"

#include <memory>

// Raises nothing of its own for a number without a row, so the caller has to test IsEmpty
// afterwards, as TClientManager::LoadClient does.
void TClient::LoadClient(const QString& AClientNo)
{
    try {
        GetDataProvider()->OpenWithParams(
            GetDataProvider()->SelectDataset(QStringLiteral("TClient.LoadClient"), QString(), false), {AClientNo});
    } catch (const std::exception& e) {
        throw EClientManager(QStringLiteral("Unable to load Client \"%1\": %2").arg(AClientNo, ExceptionMessage(e)));
    }
}

void TClient::ResetSearchConsolidatedInvoicingQuery()
{
    try {
        GetDataProvider()->SelectDataset(QStringLiteral("TClient.ResetSearchConsolidatedInvoicingQuery"), QString(),
                                         true);
    } catch (const std::exception& e) {
        throw EClientManager(QStringLiteral("Unable to Reset Client Search Query: %1").arg(ExceptionMessage(e)));
    }
}

void TClient::ResetSearchQuery(bool AWithAttributes)
{
    const QString name = AWithAttributes ? QStringLiteral("TClient.ResetAttributeSearchQuery")
                                         : QStringLiteral("TClient.ResetSearchQuery");
    try {
        // Dropping the dataset before selecting it makes the search start from a fresh one; both
        // calls must use the same name.
        GetDataProvider()->RemoveDataset(name);
        GetDataProvider()->SelectDataset(name, QString(), true);
    } catch (const std::exception& e) {
        throw EClientManager(QStringLiteral("Unable to Reset Client Search Query: %1").arg(ExceptionMessage(e)));
    }
}

QString TClient::GetDisplayName()
{
    // An empty or unrecognised type code gives ctUnknown, so such a client shows plain "Name" as
    // well.
    if (GetClientType() != ctPrivate)
        return GetName();
    QStringList parts;
    // "Mr", an empty Name2 and "Smith" give "Mr Smith" with a single space; three empty parts give
    // an empty string.
    for (const QString& part : {GetTitle(), GetName2(), GetName()})
        if (!part.isEmpty())
            parts.append(part);
    return parts.join(u' ');
}

QString TClient::GetAccountNo()
{
    return GetFieldAsString(QStringLiteral("Account No"));
}
QString TClient::GetClientStatus()
{
    return GetFieldAsString(QStringLiteral("ClientStatus"));
}
int TClient::GetClientType()
{
    return TClientManager::ClientTypeFromCode(GetFieldAsString(QStringLiteral("Client Type")));
}
bool TClient::GetConsolidatedInvoicingEnabled()
{
    return GetFieldAsInteger(QStringLiteral("CONSOLIDATED_INVOICING_ENABLED")) != 0;
}
QString TClient::GetContactAddress1()
{
    return GetFieldAsString(QStringLiteral("Contact Address1"));
}
QString TClient::GetContactAddress2()
{
    return GetFieldAsString(QStringLiteral("Contact Address2"));
}
QString TClient::GetContactCounty()
{
    return GetFieldAsString(QStringLiteral("Contact County"));
}
QString TClient::GetContactMobileNo()
{
    return GetFieldAsString(QStringLiteral("Contact Mobile No"));
}
QString TClient::GetContactPostCode()
{
    return GetFieldAsString(QStringLiteral("Contact Post Code"));
}
QString TClient::GetContactTelephoneNo()
{
    return GetFieldAsString(QStringLiteral("Contact Telephone No"));
}
QString TClient::GetContactTown()
{
    return GetFieldAsString(QStringLiteral("Contact Town"));
}
QString TClient::GetEMail()
{
    return GetFieldAsString(QStringLiteral("EMail"));
}
QString TClient::GetLicenceNo()
{
    return GetFieldAsString(QStringLiteral("Licence No"));
}
QString TClient::GetName()
{
    return GetFieldAsString(QStringLiteral("Name"));
}
QString TClient::GetName2()
{
    return GetFieldAsString(QStringLiteral("Name2"));
}
bool TClient::GetNoVATClient()
{
    return GetFieldAsInteger(QStringLiteral("NoVATClient")) != 0;
}
QString TClient::GetTitle()
{
    return GetFieldAsString(QStringLiteral("Title"));
}

TDateTime TClient::GetDOB()
{
    const QVariant value = GetFieldValue(QStringLiteral("DOB"));
    // A missing date comes back as 0, so callers must read 0 as "no date of birth".
    return value.isValid() && !value.isNull() ? GetFieldAsDateTime(QStringLiteral("DOB")) : TDateTime(0);
}

TClientManager* TClientManager::GetInstance()
{
    return TQmComponentManager::GetInstance<TClientManager>();
}

TClient* TClientManager::LoadClient(const QString& AClientNo)
{
    // The unique_ptr frees the object on both nullptr paths; release at the end hands it to the
    // caller, who then has to delete it.
    std::unique_ptr<TClient> client(NewClient());
    try {
        client->LoadClient(AClientNo);
    } catch (const std::exception&) {
        return nullptr;
    }
    if (client->IsEmpty())
        return nullptr;
    return client.release();
}

bool TClientManager::IsConsolidatedInvoicingClient(const QString& AClientNo)
{
    std::unique_ptr<TClient> client(LoadClient(AClientNo));
    // A client that cannot be loaded counts as not enabled.
    return client && client->GetConsolidatedInvoicingEnabled();
}

int TClientManager::ClientTypeFromCode(const QString& ACode)
{
    // The position is the TClientType value, so "Both" at index 2 is ctBoth; the table, the loop
    // bound and the enum must change together.
    static const char* const codes[] = {"P", "C", "Both", "AdditionalDriver", "Unknown"};
    for (int i = 0; i < 5; ++i)
        if (ACode == QLatin1String(codes[i]))
            return i;
    return ctUnknown;
}
