/*
 * Loads one address row by key and gives typed access to its columns. LoadAddress() opens the
 * dataset; the getters and setters then work on that dataset through the column names kept below,
 * so each name is spelled once. Setters change only the dataset: storing is left to whoever
 * resolves it, as TCompanyDetails does for its bank address.
 */
#include "Source/organisation/uAddress.h"

#include "Common/uQuorvelDataProvider.h"

namespace {

const QString Line1 = QStringLiteral("ADDRESS_LINE1");
const QString Line2 = QStringLiteral("ADDRESS_LINE2");
// The table numbers its lines: 3 is the town, 4 the county and 5 the postcode.
const QString Town = QStringLiteral("ADDRESS_LINE3");
const QString County = QStringLiteral("ADDRESS_LINE4");
const QString Postcode = QStringLiteral("ADDRESS_LINE5");
const QString Phone = QStringLiteral("PHONE_NUMBER");
const QString Extension = QStringLiteral("EXTENSION_NUMBER");
const QString Fax = QStringLiteral("FAX_NUMBER");
const QString Email = QStringLiteral("EMAIL_ADDRESS");

} // namespace

// A key that matches no row isn't an error here: the dataset is just empty. TCompanyDetails relies
// on this and tests IsEmpty() to decide whether to insert an address.
void TAddress::LoadAddress(const QString& AAddressKey)
{
    try {
        TQuorvelDataProvider* p = GetDataProvider();
        TDataSet* ds = p->SelectDataset(QStringLiteral("TAddress.LoadAddress"), QString(), false);
        p->OpenWithParams(ds, {AAddressKey});
    } catch (const Exception& e) {
        // Both values go into one arg() call, which fills the places in a single pass, so a "%2"
        // inside the key would not be replaced.
        throw EAddressManager(QStringLiteral("Unable to load Address \"%1\": %2").arg(AAddressKey, e.Message()));
    }
}

QString TAddress::GetLine1()
{
    return GetFieldAsString(Line1);
}
QString TAddress::GetLine2()
{
    return GetFieldAsString(Line2);
}
QString TAddress::GetTown()
{
    return GetFieldAsString(Town);
}
QString TAddress::GetCounty()
{
    return GetFieldAsString(County);
}
QString TAddress::GetPostcode()
{
    return GetFieldAsString(Postcode);
}
QString TAddress::GetPhoneNumber()
{
    return GetFieldAsString(Phone);
}
QString TAddress::GetExtensionNumber()
{
    return GetFieldAsString(Extension);
}
QString TAddress::GetFaxNumber()
{
    return GetFieldAsString(Fax);
}
QString TAddress::GetEmailAddress()
{
    return GetFieldAsString(Email);
}
void TAddress::SetLine1(const QString& AValue)
{
    SetFieldValue(Line1, AValue);
}
void TAddress::SetLine2(const QString& AValue)
{
    SetFieldValue(Line2, AValue);
}
void TAddress::SetTown(const QString& AValue)
{
    SetFieldValue(Town, AValue);
}
void TAddress::SetCounty(const QString& AValue)
{
    SetFieldValue(County, AValue);
}
void TAddress::SetPostcode(const QString& AValue)
{
    SetFieldValue(Postcode, AValue);
}
void TAddress::SetPhoneNumber(const QString& AValue)
{
    SetFieldValue(Phone, AValue);
}
void TAddress::SetExtensionNumber(const QString& AValue)
{
    SetFieldValue(Extension, AValue);
}
void TAddress::SetFaxNumber(const QString& AValue)
{
    SetFieldValue(Fax, AValue);
}
void TAddress::SetEmailAddress(const QString& AValue)
{
    SetFieldValue(Email, AValue);
}

TAddressManager* TAddressManager::GetInstance()
{
    return TQmComponentManager::GetInstance<TAddressManager>();
}

// The cast is unchecked: it holds because CreateBusinessComponent() of this class creates a
// TAddress. The caller owns the result, which has no row until it is loaded or one is inserted.
std::unique_ptr<TAddress> TAddressManager::NewAddress()
{
    return std::unique_ptr<TAddress>(static_cast<TAddress*>(CreateBusinessComponent()));
}

TAddressManager* AddressManager()
{
    return TAddressManager::GetInstance();
}
