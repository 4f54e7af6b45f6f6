/*
 * Finds the nominal code and tax code for an invoice line. The constructor reads the plain codes
 * and the item refs open to custom mapping into memory, so later changes to them are not seen by
 * this object. GetNominalCode makes a TLookup and passes it to SearchEntry, which tries
 * SearchCustom first, if enabled, and then the plain entries. The TLookup also gathers the
 * contract type and vehicle category, which the error messages use.
 */
#include "AccountingInterface/UNominalList.h"

#include "AccountingInterface/uNominalCodeCustom.h"
#include "ClientCommon/uPostingConfigGroup.h"
#include "ClientCommon/uQuorvelAppClientConfigManager.h"
#include "Common/uQuorvelDataLayer.h"
#include "Source/organisation/UdmSite.h"
#include "memtable/Field.h"
#include "middleware/mwClientQuery.h"
#include "vcl/StringList.h"

namespace {

// This and the voucher ref may fall back on the alternative item ref in GetNominalCode.
const QString RentDiscount = QStringLiteral("RENTDISC");
const QString Voucher = QStringLiteral("VOUCHER");

// Selects only the wording of error messages, not the code that is found.
bool IsRentalItem(const QString& AItemRef)
{
    return AItemRef == RentDiscount || AItemRef == Voucher || AItemRef == QLatin1String("RENT")
           || AItemRef == QLatin1String("RENTCINS");
}

// Keeps null apart from 0: a null tax code raises in GetNominalCode, while 0 is returned as a
// valid code.
std::optional<int> NullableInteger(TField* AField)
{
    if (AField->IsNull())
        return std::nullopt;
    return AField->AsInteger();
}

} // namespace

// What one lookup found and learnt on its way.
struct TNominalList::TLookup
{
    QString SiteID;
    QString RegistrationNo;
    QString BookingNo;
    bool Found = false;
    UNominalList::TNominalCode Current;
    // Made by the first custom search and kept, so a second search with the alternative item ref
    // does not load the mappings again.
    std::unique_ptr<TNominalCodeCustom> Custom;
    // 0 no booking found, 1 contract hire, 2 client insurance, 3 any other booking.
    int ContractType = 0;
    // "0" is the key used for the mapping when no vehicle category is known.
    QString VehicleCategoryID = QStringLiteral("0");
    QString VehicleCategory;
};

TNominalList::TNominalList(TComponent* AOwner) : TComponent(AOwner)
{
    DataModuleCreate();
}

TNominalList::~TNominalList()
{
    DataModuleDestroy();
}

void TNominalList::DataModuleCreate()
{
    // Read once, so a change of the setting takes effect only in a new list.
    m_customNominalsEnabled = QuorvelAppClientConfigManager()->PostingConfigGroup()->GetPostingCustomNominalsEnabled();
    FqryNominalCodes = QuorvelDataLayer()->CreateQuery(this, QStringLiteral("UNominalList.FqryNominalCodes"));
    QuorvelDataLayer()->OpenQuery(FqryNominalCodes, {RentDiscount, Voucher}, true, rlkMillion);
    TField* site = FqryNominalCodes->FieldByName(QStringLiteral("Site_ID"));
    TField* item = FqryNominalCodes->FieldByName(QStringLiteral("Item_Ref"));
    TField* nom = FqryNominalCodes->FieldByName(QStringLiteral("NOM_CODE"));
    TField* purchase = FqryNominalCodes->FieldByName(QStringLiteral("NOM_CODE_PURCHASE"));
    TField* cash = FqryNominalCodes->FieldByName(QStringLiteral("TAX_CODE_CASH"));
    TField* taxPurchase = FqryNominalCodes->FieldByName(QStringLiteral("TAX_CODE_PURCHASE"));
    TField* vatSales = FqryNominalCodes->FieldByName(QStringLiteral("VAT_TAX_CODE_SALES"));
    TField* vatPurchase = FqryNominalCodes->FieldByName(QStringLiteral("VAT_TAX_CODE_PURCHASE"));
    for (FqryNominalCodes->First(); !FqryNominalCodes->Eof(); FqryNominalCodes->Next()) {
        // The values are positional and must follow the field order of UNominalList::TNominalCode.
        UNominalList::TNominalCode entry{site->AsString(),          item->AsString(),
                                         nom->AsString(),           purchase->AsString(),
                                         NullableInteger(cash),     NullableInteger(taxPurchase),
                                         NullableInteger(vatSales), NullableInteger(vatPurchase)};
        // Rows without a site, an item ref or a sales nominal code are not kept, so no lookup
        // falls back on a row without a site.
        if (!entry.SiteID.isEmpty() && !entry.ItemRef.isEmpty() && !entry.NomCode.isEmpty())
            m_entries.push_back(std::move(entry));
    }
    FqryNominalCodes->Close();

    std::unique_ptr<TMWClientQuery> descItems(
        QuorvelDataLayer()->CreateQuery(nullptr, QStringLiteral("TNominalList.DescItems")));
    QuorvelDataLayer()->OpenQuery(descItems.get(), {}, true, rlkMillion);
    TField* desc = descItems->FieldByName(QStringLiteral("DESC_ITEMS"));
    for (descItems->First(); !descItems->Eof(); descItems->Next()) {
        TStringList items;
        // One row can name several items: "RENT,CDW" adds two refs.
        items.SetCommaText(desc->AsString());
        for (int i = 0; i < items.Count(); ++i)
            m_customItemRefs.append(items.Strings(i));
    }
}

void TNominalList::DataModuleDestroy()
{
    m_entries.clear();
    m_customItemRefs.clear();
}

// Returns false when no mapping fits, which sends SearchEntry on to the plain entries. What was
// learnt about the booking and vehicle stays in ALookup for the error text. A blank site id raises
// instead of returning false.
bool TNominalList::SearchCustom(TLookup& ALookup, const QString& AItemRef)
{
    if (ALookup.SiteID.isEmpty())
        throw Exception(QStringLiteral("Cannot Post Invoice : ") + QStringLiteral("Site Id cannot be blank"));
    // The same lookup may come through twice, so results of the first item ref must not leak into
    // the second.
    ALookup.Current = UNominalList::TNominalCode();
    ALookup.ContractType = 0;
    ALookup.VehicleCategoryID = QStringLiteral("0");
    if (!ALookup.Custom) {
        ALookup.Custom = NominalCodeCustomManager()->NewNominalCodeCustom();
        ALookup.Custom->LoadAll();
    }
    // A local copy, so a registration taken from the booking does not alter the lookup's input.
    QString registration = ALookup.RegistrationNo;
    if (!ALookup.BookingNo.isEmpty() || !ALookup.RegistrationNo.isEmpty()) {
        std::unique_ptr<TMWClientQuery> booking(
            QuorvelDataLayer()->CreateQuery(nullptr, QStringLiteral("TNominalList.GetNominalCodeBooking")));
        QuorvelDataLayer()->OpenQuery(booking.get(), {ALookup.BookingNo}, true, rlkFromComment);
        if (!booking->IsEmpty()) {
            // The order sets the priority: a contract hire booking with client insurance is type
            // 1, not 2.
            if (booking->FieldByName(QStringLiteral("contracthire"))->AsInteger() != 0)
                ALookup.ContractType = 1;
            else if (booking->FieldByName(QStringLiteral("Use_Client_INS"))->AsInteger() != 0)
                ALookup.ContractType = 2;
            else
                ALookup.ContractType = 3;
            // The registration given by the caller wins over the one on the booking.
            if (registration.isEmpty())
                registration = booking->FieldByName(QStringLiteral("RegistrationNo"))->AsString();
        }
        std::unique_ptr<TMWClientQuery> vehicle(
            QuorvelDataLayer()->CreateQuery(nullptr, QStringLiteral("TNominalList.GetNominalCodeVehicleCategory")));
        QuorvelDataLayer()->OpenQuery(vehicle.get(), {registration}, true, rlkFromComment);
        if (!vehicle->IsEmpty()) {
            // A null id leaves the "0" set above.
            if (TField* id = vehicle->FieldByName(QStringLiteral("VEHICLE_CATEGORY_TYPE_ID")); !id->IsNull())
                ALookup.VehicleCategoryID = id->AsString();
            ALookup.VehicleCategory = vehicle->FieldByName(QStringLiteral("VEHICLE_CATEGORY_TYPE"))->AsString();
        }
    }
    TNominalCodeCustom& custom = *ALookup.Custom;
    // The mapping must exist for site, contract type and category, and must also cover this item
    // ref.
    if (!custom.LocateMapping(ALookup.SiteID, ALookup.ContractType, ALookup.VehicleCategoryID)
        || !custom.AppliesTo(AItemRef))
        return false;
    ALookup.Found = true;
    ALookup.Current = {ALookup.SiteID,
                       AItemRef,
                       custom.GetNominalCode(),
                       custom.GetNominalCodePurchase(),
                       custom.GetTaxCodeCash(),
                       custom.GetTaxCodePurchase(),
                       custom.GetVatTaxCodeSales(),
                       custom.GetVatTaxCodePurchase()};
    return true;
}

// Leaves Found false when nothing matches; the caller decides whether that is an error.
void TNominalList::SearchEntry(TLookup& ALookup, const QString& AItemRef)
{
    if (m_customNominalsEnabled && m_customItemRefs.contains(AItemRef, Qt::CaseInsensitive)
        && SearchCustom(ALookup, AItemRef))
        return;
    // Blanks around either value are ignored, but only the item ref is compared without regard to
    // case: "cdw " finds "CDW", while site "s1" does not find "S1".
    const QString site = ALookup.SiteID.trimmed();
    const QString item = AItemRef.trimmed().toUpper();
    // The first match wins, so with duplicate rows the order of the query decides.
    for (const UNominalList::TNominalCode& entry : m_entries)
        if (entry.SiteID.trimmed() == site && entry.ItemRef.trimmed().toUpper() == item) {
            ALookup.Current = entry;
            ALookup.Found = true;
            return;
        }
}

// Raises when no nominal code or no tax code is found. ANominalCode is set before the tax check,
// so after a tax code failure it already holds the new value while ATaxCode is unchanged.
void TNominalList::GetNominalCode(const QString& ASiteID, const QString& AItemRef, const QString& AAltItemRef,
                                  quint8 AInvoiceType, const QString& ARegistrationNo, const QString& ABookingNo,
                                  QString& ANominalCode, int& ATaxCode, bool AZeroRated)
{
    TLookup lookup;
    lookup.SiteID = ASiteID;
    lookup.RegistrationNo = ARegistrationNo;
    lookup.BookingNo = ABookingNo;
    SearchEntry(lookup, AItemRef);
    // Only discount and voucher lines have this second chance. A discount without a code of its
    // own is posted under the code of the alternative item.
    if (!lookup.Found && (AItemRef == RentDiscount || AItemRef == Voucher))
        SearchEntry(lookup, AAltItemRef);

    const bool formatted = m_customNominalsEnabled && IsRentalItem(AItemRef);
    // Captured by reference and called only on failure, so a message costs nothing when the lookup
    // succeeds.
    const auto plainTail = [&] {
        return QStringLiteral(" (Site Name: ") + GetSiteDisplayText(ASiteID) + QStringLiteral(", Item ref: ") + AItemRef
               + QStringLiteral(")");
    };
    const auto formattedTail = [&] {
        return QStringLiteral(" (Site Name: %1, Item Ref : %2, VehicleCategory : %3, ContractType : %4")
            .arg(ASiteID, AItemRef, lookup.VehicleCategory,
                 TNominalCodeCustomManager::GetContractTypeName(lookup.ContractType));
    };

    // Types 15 to 18 take the purchase codes, every other type the sales codes.
    const bool purchase = AInvoiceType >= 15 && AInvoiceType <= 18;
    std::optional<int> tax;
    QString label;
    if (purchase) {
        if (!lookup.Found || lookup.Current.NomCodePurchase.isEmpty())
            throw Exception(QStringLiteral("Cannot find purchase nominal code") + plainTail());
        ANominalCode = lookup.Current.NomCodePurchase;
        // Zero-rated lines take the plain tax code, the others the VAT one; the label below has to
        // follow the same choice.
        tax = AZeroRated ? lookup.Current.TaxCodePurchase : lookup.Current.VatTaxCodePurchase;
        label = AZeroRated ? QStringLiteral("Purchase Tax Code") : QStringLiteral("Purchase Vat Tax Code");
    } else {
        if (!lookup.Found || lookup.Current.NomCode.isEmpty())
            throw Exception(QStringLiteral("Cannot find nominal code") + (formatted ? formattedTail() : plainTail()));
        ANominalCode = lookup.Current.NomCode;
        tax = AZeroRated ? lookup.Current.TaxCodeCash : lookup.Current.VatTaxCodeSales;
        label = AZeroRated ? QStringLiteral("Sales Tax Code") : QStringLiteral("Sales Vat Tax Code");
    }
    // Tests for a missing value, not for 0, so tax code 0 passes.
    if (!tax)
        throw Exception(QStringLiteral("Cannot find ") + label + (formatted ? formattedTail() : plainTail()));
    ATaxCode = *tax;
}
