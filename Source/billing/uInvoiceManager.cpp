/*
 * Classifies invoice types, chooses and draws invoice numbers, and builds complete invoices with
 * their lines. The type tables drive the yes-or-no tests and the indexed getters, and two of them
 * also the SQL filters. A number source of "R" or "S" follows from the settings;
 * GetNextInvoiceNumber draws from it at once, while the creation methods can leave it to
 * NumberOnSave before they save. Those methods append a header, give it its key, load the lines,
 * fill them and set the totals, in that order, because a line links to its invoice by that key.
 */
#include "uInvoiceManager.h"

#include "Common/uInvoiceConfigGroup.h"
#include "Common/uQuorvelApplication.h"
#include "Common/uQuorvelConfigManager.h"
#include "Common/uQuorvelDataLayer.h"
#include "Common/uSetupTableSettingsGroup.h"
#include "Source/billing/uConsolidatedInvoice.h"
#include "Source/billing/uInvoice.h"
#include "Source/billing/uInvoiceServiceHelper.h"
#include "Source/billing/uVatPeriod.h"
#include "contracts/BookingServiceContract.h"
#include "memtable/DataSet.h"
#include "memtable/Field.h"
#include "middleware/mwClientQuery.h"

#include <algorithm>
#include <iterator>

namespace {

// The first match wins in the search of this table, so a code must appear once; the order does not
// matter.
const struct
{
    int Code;
    const char* Name;
} TypeNames[] = {
    {1, "Interim Bill"},
    {2, "Contract Hire"},
    {3, "Sales Invoice"},
    {10, "Sundry Sales Invoice"},
    {11, "Credit Note"},
    {12, "Sundry Credit Note"},
    {13, "Component Invoice"},
    {14, "Consolidated Invoice"},
    {15, "Purchase Invoice"},
    {16, "Purchase Credit Note"},
    {17, "Sundry Purchase Invoice"},
    {18, "Sundry Purchase Credit Note"},
    {99, "Unconfirmed PB"},
};

// Kept in this order: the filters list their terms in it.
const int PurchaseTypes[] = {15, 16, 17, 18};
// The sets overlap: 12 is sales, credit note and sundry at once, so the tests below are not
// exclusive.
const int SalesTypes[] = {3, 11, 10, 12};
const int CreditNoteTypes[] = {11, 12, 16, 18};
const int SundryTypes[] = {10, 12, 17, 18};
const int BookingTypes[] = {3, 1, 99, 13};
// Leaves out 2, 13 and 99 of the named types.
const int PostableTypes[] = {1, 3, 11, 10, 12, 15, 16, 17, 18, 14};

template <size_t N>
bool Contains(const int (&ASet)[N], int AType)
{
    return std::find(std::begin(ASet), std::end(ASet), AType) != std::end(ASet);
}

// For {3, 1} the result is ("Type"=3) OR ("Type"=1). Callers put brackets round it, since AND
// binds tighter than OR in SQL and the filter may be joined to other conditions.
template <size_t N>
QString TypeTerms(const int (&ASet)[N])
{
    QStringList terms;
    for (int code : ASet)
        terms << QStringLiteral("(\"Type\"=%1)").arg(code);
    return terms.join(QStringLiteral(" OR "));
}

} // namespace

TInvoiceManager::TInvoiceManager(TComponent* AOwner)
    : TqmBusinessComponentManager(AOwner, staticMetaObject, [](const QString&) {
          throw EInvoiceManager(QStringLiteral("Singleton violation for TInvoiceManager"));
      })
{
    m_serviceHelper = new TInvoiceServiceHelper(this);
}

TInvoiceManager::~TInvoiceManager() = default;

TInvoiceManager* TInvoiceManager::GetInstance()
{
    return TQmComponentManager::GetInstance<TInvoiceManager>();
}

TInvoiceManager* InvoiceManager()
{
    return TInvoiceManager::GetInstance();
}

TqmBusinessComponent* TInvoiceManager::CreateBusinessComponent()
{
    return new TInvoice();
}

std::unique_ptr<TInvoice> TInvoiceManager::NewInvoice()
{
    return std::make_unique<TInvoice>();
}

std::unique_ptr<TConsolidatedInvoice> TInvoiceManager::NewConsolidatedInvoice()
{
    return std::make_unique<TConsolidatedInvoice>();
}

std::unique_ptr<TInvoiceLine> TInvoiceManager::NewInvoiceLine()
{
    return std::make_unique<TInvoiceLine>();
}

QString TInvoiceManager::GetInvoiceTypeName(int ACode)
{
    for (const auto& t : TypeNames)
        if (t.Code == ACode)
            return QString::fromLatin1(t.Name);
    return QString();
}

// Reads leading digits only: " 10 - Sundry" gives 10 and so "Sundry Sales Invoice", and text
// without a leading digit gives an empty name. Nine digits at most are taken because 999999999
// still fits an int.
QString TInvoiceManager::GetInvoiceTypeNameFromString(const QString& AText)
{
    const QString text = AText.trimmed();
    qsizetype digits = 0;
    while (digits < text.size() && digits < 9 && text.at(digits).isDigit())
        ++digits;
    return digits == 0 ? QString() : GetInvoiceTypeName(text.left(digits).toInt());
}

bool TInvoiceManager::IsPurchaseType(int AType)
{
    return Contains(PurchaseTypes, AType);
}
bool TInvoiceManager::IsSalesType(int AType)
{
    return Contains(SalesTypes, AType);
}
bool TInvoiceManager::IsCreditNoteType(int AType)
{
    return Contains(CreditNoteTypes, AType);
}
bool TInvoiceManager::IsSundryType(int AType)
{
    return Contains(SundryTypes, AType);
}
bool TInvoiceManager::IsPostableType(int AType)
{
    return Contains(PostableTypes, AType);
}
bool TInvoiceManager::IsBookingType(int AType)
{
    return Contains(BookingTypes, AType);
}
// The count and index pairs from here on let callers walk a set without seeing the array; AIndex
// must lie between 0 and the count less one.
int TInvoiceManager::GetPurchaseTypeCount()
{
    return int(std::size(PurchaseTypes));
}
int TInvoiceManager::GetPurchaseType(int AIndex)
{
    return PurchaseTypes[AIndex];
}
int TInvoiceManager::GetSalesTypeCount()
{
    return int(std::size(SalesTypes));
}
int TInvoiceManager::GetSalesType(int AIndex)
{
    return SalesTypes[AIndex];
}
int TInvoiceManager::GetCreditNoteTypeCount()
{
    return int(std::size(CreditNoteTypes));
}
int TInvoiceManager::GetCreditNoteType(int AIndex)
{
    return CreditNoteTypes[AIndex];
}
int TInvoiceManager::GetSundryTypeCount()
{
    return int(std::size(SundryTypes));
}
int TInvoiceManager::GetSundryType(int AIndex)
{
    return SundryTypes[AIndex];
}
int TInvoiceManager::GetBookingTypeCount()
{
    return int(std::size(BookingTypes));
}
int TInvoiceManager::GetBookingType(int AIndex)
{
    return BookingTypes[AIndex];
}
int TInvoiceManager::GetPostableTypeCount()
{
    return int(std::size(PostableTypes));
}
int TInvoiceManager::GetPostableType(int AIndex)
{
    return PostableTypes[AIndex];
}

// False in one case alone: a sales invoice that was not interim billed.
bool TInvoiceManager::TakesPaymentsByInvoice(int AType, bool AInterimBilled)
{
    return !(AType == itSalesInvoice && !AInterimBilled);
}

bool TInvoiceManager::GetSundryManualInvoiceNumbers()
{
    return QuorvelConfigManager()->SetupTableSettingsGroup()->GetSundInvManualInvNo();
}

QString TInvoiceManager::GetPostableTypesFilter()
{
    return u'(' + TypeTerms(PostableTypes) + u')';
}

QString TInvoiceManager::GetInvoiceListTypesFilter()
{
    return u'(' + TypeTerms(PostableTypes) + QStringLiteral("OR (\"Type\"=1 AND \"InvoiceNo\" <> '' ))");
}

QString TInvoiceManager::GetBookingInvoiceTypesFilter()
{
    return u'(' + TypeTerms(BookingTypes) + u')';
}

// The first rule that applies wins: a forced RA, then an interim bill or interim-billed invoice,
// then a sundry type, then the rest. With the three settings "R", "S" and empty, an interim bill
// gives "R", a sundry type or no type at all gives "S", and a plain sales invoice gives "R", since
// only the last setting has a default.
QString TInvoiceManager::GetNumberSource(std::optional<int> AInvoiceType, bool AForceRA, bool AInterimBilled,
                                         const QString& APBInvType, const QString& ASundInvInvType,
                                         const QString& ASalesInvInvType)
{
    if (AForceRA)
        return QStringLiteral("R");
    if (AInvoiceType && (*AInvoiceType == itInterimBill || AInterimBilled))
        return APBInvType;
    if (!AInvoiceType || IsSundryType(*AInvoiceType))
        return ASundInvInvType;
    return ASalesInvInvType.isEmpty() ? QStringLiteral("R") : ASalesInvInvType;
}

QString TInvoiceManager::NumberSourceOf(TInvoice* AInvoice, bool AForceRA, bool AInterimBilled)
{
    if (AForceRA)
        return QStringLiteral("R");
    // No invoice means no type, which GetNumberSource treats like a sundry one.
    const std::optional<int> type = AInvoice ? std::optional<int>(AInvoice->GetInvoiceType()) : std::nullopt;
    TSetupTableSettingsGroup* setup = QuorvelConfigManager()->SetupTableSettingsGroup();
    return GetNumberSource(type, AForceRA, AInterimBilled, setup->GetPBInvType(), setup->GetSundInvInvType(),
                           setup->GetSalesInvInvType());
}

// Draws a number straight away, whereas NumberOnSave waits for the save so that a refused save
// uses none up. A source other than "R" or "S" draws nothing and gives an empty string.
QString TInvoiceManager::GetNextInvoiceNumber(TInvoice* AInvoice, const QString& ASiteID, bool AForceRA,
                                              bool AInterimBilled)
{
    const QString source = NumberSourceOf(AInvoice, AForceRA, AInterimBilled);
    if (source == QLatin1String("R"))
        return GetNextRANumber(ASiteID);
    if (source == QLatin1String("S"))
        return GetNextSalesInvoiceNumber(ASiteID);
    return QString();
}

// Both kinds of number share this call and differ in the service function passed. A failure of
// either surfaces as EInvoiceManager with the service's reason in its text.
QString TInvoiceManager::NextNumber(const TServiceFunction& AFunction, const QString& ASiteID)
{
    try {
        return m_serviceHelper->Call(AFunction, BookingServiceContract::NextNumber::Args(ASiteID)).toString();
    } catch (const Exception& e) {
        throw EInvoiceManager(QStringLiteral("Unable to get Next Invoice Number. Reason \"%1\"").arg(e.Message()));
    }
}

QString TInvoiceManager::GetNextRANumber(const QString& ASiteID)
{
    return NextNumber(BookingServiceContract::NextRANumber::Call, ASiteID);
}

QString TInvoiceManager::GetNextSalesInvoiceNumber(const QString& ASiteID)
{
    return NextNumber(BookingServiceContract::NextInvoiceNumber::Call, ASiteID);
}

// Opens a new query on each call. The first column of the first row is read as a number, above
// zero meaning used; no row means not used.
bool TInvoiceManager::InvoiceNumberUsed(const QString& ANumber)
{
    TQuorvelDataLayer* layer = QuorvelDataLayer();
    std::unique_ptr<TMWClientQuery> query(
        layer->CreateQuery(nullptr, QStringLiteral("TInvoiceManager.InvoiceNumberUsed")));
    layer->OpenQuery(query.get(), {ANumber}, true, rlkFromComment);
    return !query->IsEmpty() && query->Fields().Fields(0)->AsInteger() > 0;
}

// The prefixes are loaded on first use and kept by the manager, so later lookups only search that
// dataset. An unknown site gives an empty prefix, which ApplySitePrefixRule ignores.
QString TInvoiceManager::SiteRAPrefix(const QString& ASiteID)
{
    if (!m_sitePrefixes) {
        TQuorvelDataLayer* layer = QuorvelDataLayer();
        m_sitePrefixes.reset(layer->CreateQuery(nullptr, QStringLiteral("TInvoiceManager.SiteRAPrefix")));
        layer->OpenQuery(m_sitePrefixes.get(), {}, true, rlkFromComment);
    }
    if (!m_sitePrefixes->Locate(QStringLiteral("Site ID"), ASiteID))
        return QString();
    return m_sitePrefixes->FieldByName(QStringLiteral("SiteRAPrefix"))->AsString();
}

// For site L with prefix X: 1234 stays because it starts with a digit, L1234 and X1234 stay
// because they are marked already, and R1234 becomes L1234. Exactly one leading character is
// replaced, however long the site ID is.
QString TInvoiceManager::ApplySitePrefixRule(const QString& ANumber, const QString& ASiteID, const QString& ASitePrefix)
{
    if (ANumber.isEmpty() || (ANumber.at(0) >= u'0' && ANumber.at(0) <= u'9'))
        return ANumber;
    if (ANumber.startsWith(ASiteID))
        return ANumber;
    if (!ASitePrefix.isEmpty() && ANumber.startsWith(ASitePrefix))
        return ANumber;
    return ASiteID + ANumber.mid(1);
}

// Repeats the cheap checks of the rule so that SiteRAPrefix, which may run a query, is reached
// only when its answer matters.
QString TInvoiceManager::ApplySitePrefix(const QString& ANumber, const QString& ASiteID)
{
    if (ANumber.isEmpty() || (ANumber.at(0) >= u'0' && ANumber.at(0) <= u'9') || ANumber.startsWith(ASiteID))
        return ANumber;
    return ApplySitePrefixRule(ANumber, ASiteID, SiteRAPrefix(ASiteID));
}

// Cuts what follows the last digit: 12345A gives 12345, R12-3BC gives R12-3, and text without
// digits gives an empty string.
QString TInvoiceManager::TrimInvoiceNoSuffix(const QString& ANumber)
{
    qsizetype i = ANumber.size();
    while (i > 0 && !(ANumber.at(i - 1) >= u'0' && ANumber.at(i - 1) <= u'9'))
        --i;
    return ANumber.left(i);
}

void TInvoiceManager::DeleteInvoicePostingVerificationResults()
{
    TQuorvelDataLayer* layer = QuorvelDataLayer();
    std::unique_ptr<TMWClientQuery> query(
        layer->CreateQuery(nullptr, QStringLiteral("TInvoiceManager.DeleteInvoicePostingVerificationResults")));
    layer->ExecQuery(query.get(), {}, false, 0);
}

void TInvoiceManager::ApplySitePrefix(TInvoice* AInvoice)
{
    const QString number = AInvoice->GetInvoiceNo();
    const QString result = ApplySitePrefix(number, AInvoice->GetSiteID());
    // Written back only when changed, so a number that already fits leaves the invoice's field
    // alone.
    if (result != number)
        AInvoice->SetInvoiceNo(result);
}

// ------------------------------------------------------------------ creation

namespace {

QString NextKey()
{
    return QuorvelApplication()->GetNextID(QStringLiteral("#"));
}

// An empty invoice loaded with its details and a new header appended.
std::unique_ptr<TInvoice> AppendedInvoice(TInvoiceManager* AManager)
{
    std::unique_ptr<TInvoice> invoice = AManager->NewInvoice();
    invoice->LoadInvoiceByInvoiceID(QString(), true);
    invoice->Append();
    return invoice;
}

} // namespace

// Builds, totals and saves one sales invoice from the rows of AChargeLines and returns its ID. A
// null or closed dataset, or one without rows, still gives a saved invoice, with no lines added.
// The rows are read from first to last, which moves the caller's cursor to the end.
QString TInvoiceManager::CreateInvoiceFromChargeLines(const QString& ABookingNo, const QString& ARentalNo,
                                                      TDateTime AChargeFrom, TDateTime AChargeTo,
                                                      TDataSet* AChargeLines, const QString& AInvoiceSiteID,
                                                      const QString& ACurrentRegNo, const QString& ARegNo,
                                                      const QString& AClientNo)
{
    std::unique_ptr<TInvoice> invoice = AppendedInvoice(this);
    invoice->SetInvoiceType(itSalesInvoice);
    invoice->SetBookingNo(ABookingNo);
    invoice->SetClientNo(AClientNo);
    invoice->SetRegistrationNo(ARegNo);
    invoice->SetCurrentRegNo(ACurrentRegNo);
    invoice->SetInvoiceDate(AChargeTo);
    invoice->SetFinalPBInv(true);
    invoice->SetSiteID(AInvoiceSiteID);
    // Set before the lines are loaded and appended, since they link to this ID.
    invoice->SetInvoiceID(NextKey());
    invoice->SetInvoiceNo(QString());
    invoice->SetFromDate(AChargeFrom);
    invoice->SetToDate(AChargeTo);
    // The period follows the invoice date, here the end of the charge, so the date must already be
    // set.
    invoice->SetVatPeriodID(TVatPeriodManager::GetInstance()->GetVatPeriodIDForDate(invoice->GetInvoiceDate()));
    invoice->SetNetTotal(Currency());
    invoice->SetVatAmount(Currency());
    invoice->SetGrossTotal(Currency());
    invoice->LoadInvoiceLines();

    const QString invoiceID = invoice->GetInvoiceID();
    TMWClientQuery* items = invoice->GetDescItemsDataset();
    TInvoiceLine* line = invoice->GetInvoiceLines();
    Currency net, vat, gross;
    if (AChargeLines && AChargeLines->Active())
        for (AChargeLines->First(); !AChargeLines->Eof(); AChargeLines->Next()) {
            auto value = [AChargeLines](const char* AName) {
                return AChargeLines->FieldByName(QString::fromLatin1(AName));
            };
            line->Append();
            line->SetPkey(NextKey());
            line->SetInvoiceNo(invoiceID);
            const QString itemRef = value("Item_Ref")->AsString();
            line->SetItemRef(itemRef);
            const QString rateDescription = value("RATE_CALC_DESCRIPTION")->AsString();
            // An item found gives text such as "Fuel : 10 litres"; without one the rate
            // description stands alone. Case is ignored here, unlike in SetItemRefFromItems.
            if (items->Active() && items->Locate(QStringLiteral("Item_Ref"), itemRef, loCaseInsensitive))
                line->SetDescription(items->FieldByName(QStringLiteral("Description"))->AsString()
                                     + QStringLiteral(" : ") + rateDescription);
            else
                line->SetDescription(rateDescription);
            const double quantity = value("No_Items")->AsFloat();
            const Currency lineNet(value("Net")->AsFloat());
            const Currency lineVat(value("VAT")->AsFloat());
            line->SetNoOfItems(quantity);
            line->SetNetTotal(lineNet);
            // Written directly, not through SetVatRate, so VAT_Adjusted is not worked out anew for
            // this row.
            line->SetFieldValue(QStringLiteral("VATRate"), value("VAT_Rating")->AsFloat());
            line->SetVatAmount(lineVat);
            line->SetVatAmountModified(false);
            line->SetGrossTotal(lineNet + lineVat);
            // A net of 100 for 4 items gives 25 each. For quantity 0 the whole net stands as the
            // price, which avoids a division by zero.
            line->SetNetPerItem(quantity == 0 ? lineNet : Currency(lineNet.ToDouble() / quantity));
            line->SetBookingNo(ABookingNo);
            line->SetRechargeNetTotal(Currency());
            line->Post();
            // Summed from the same Currency values as the lines, so the header matches its lines
            // before the rates are updated.
            net = net + lineNet;
            vat = vat + lineVat;
            gross = gross + lineNet + lineVat;
        }
    invoice->SetNetTotal(net);
    invoice->SetVatAmount(vat);
    invoice->SetGrossTotal(gross);
    invoice->UpdateVatPeriodAndRates();

    // With sales numbers set to "R" the invoice reuses the rental's own number. For any other
    // setting only a request is registered, and the number is still empty when ApplySitePrefix
    // runs, which leaves an empty number as it is.
    if (QuorvelConfigManager()->SetupTableSettingsGroup()->GetSalesInvInvType() == QLatin1String("R"))
        invoice->SetInvoiceNo(ARentalNo);
    else
        invoice->NumberOnSave(NumberSourceOf(invoice.get(), false, false));
    // A drawn number is digits alone, which the rule keeps.
    ApplySitePrefix(invoice.get());
    invoice->Save();
    return invoiceID;
}

// Gives an unsaved invoice that the caller owns, may still number or finalise, and must save. The
// amounts are used as passed for both the line and the header, so AGross has to equal ANet plus
// AVat for them to agree.
std::unique_ptr<TInvoice> TInvoiceManager::BuildSingleLineInvoice(
    int AType, const QString& ABookingNo, const QString& ANotes, Currency AVatRate, Currency AGross, Currency AVat,
    Currency ANet, const QString& AVatPeriodID, const QString& ADescription, const QString& AItemRef,
    const QString& ARegNo, const QString& AClientNo, const QString& ASiteID)
{
    std::unique_ptr<TInvoice> invoice = AppendedInvoice(this);
    invoice->SetInvoiceType(AType);
    invoice->SetBookingNo(ABookingNo);
    invoice->SetClientNo(AClientNo);
    invoice->SetRegistrationNo(ARegNo);
    invoice->SetInvoiceDate(Now());
    invoice->SetSiteID(ASiteID);
    invoice->SetInvoiceID(NextKey());
    invoice->SetInvoiceNo(QString());
    invoice->SetFromDate(Now());
    invoice->SetVatPeriodID(AVatPeriodID);
    invoice->SetNotes(ANotes);
    invoice->LoadInvoiceLines();

    TInvoiceLine* line = invoice->GetInvoiceLines();
    line->Append();
    line->SetPkey(NextKey());
    line->SetInvoiceNo(invoice->GetInvoiceID());
    line->SetItemRef(AItemRef);
    line->SetDescription(ADescription);
    line->SetNoOfItems(1);
    line->SetNetPerItem(ANet);
    line->SetNetTotal(ANet);
    line->SetFieldValue(QStringLiteral("VATRate"), QVariant::fromValue(AVatRate));
    line->SetVatAmount(AVat);
    line->SetVatAmountModified(false);
    line->SetGrossTotal(AGross);
    line->SetBookingNo(ABookingNo);
    // Must follow SetPkey: the mark is stored under the key the line has at this moment.
    line->SetGrossLine(true);
    line->SetRechargeNetTotal(Currency());
    line->Post();

    invoice->SetNetTotal(ANet);
    invoice->SetVatAmount(AVat);
    invoice->SetGrossTotal(AGross);
    // A caller that names the period has priced the line in it (a balancing invoice for an
    // earlier hire): today's period would re-rate it.
    if (AVatPeriodID.trimmed().isEmpty())
        invoice->UpdateVatPeriodAndRates();
    return invoice;
}

// Registers the number request between build and save, because the save is what draws the number.
// Without AAssignNumber no number is asked for. The ID returned is the one set while building.
QString TInvoiceManager::CreateSingleLineInvoice(int AType, const QString& ABookingNo, const QString& ANotes,
                                                 bool AAssignNumber, Currency AVatRate, Currency AGross, Currency AVat,
                                                 Currency ANet, const QString& AVatPeriodID,
                                                 const QString& ADescription, const QString& AItemRef,
                                                 const QString& ARegNo, const QString& AClientNo,
                                                 const QString& ASiteID)
{
    std::unique_ptr<TInvoice> invoice =
        BuildSingleLineInvoice(AType, ABookingNo, ANotes, AVatRate, AGross, AVat, ANet, AVatPeriodID, ADescription,
                               AItemRef, ARegNo, AClientNo, ASiteID);
    if (AAssignNumber)
        invoice->NumberOnSave(NumberSourceOf(invoice.get(), false, false));
    invoice->Save();
    return invoice->GetInvoiceID();
}

// Finalise is called with no manual number, no PDF, a full recalculation and its own save, as a
// final invoice. It takes care of the number, so nothing is passed to NumberOnSave here; without
// AFinalise the invoice is saved with no number asked for.
QString TInvoiceManager::CreateSundryInvoice(const QString& ABookingNo, const QString& ASiteID, const QString& ANotes,
                                             bool AFinalise, Currency AVatRate, Currency AGross, Currency AVat,
                                             Currency ANet, const QString& AVatPeriodID, const QString& ADescription,
                                             const QString& AItemRef, const QString& ARegNo, const QString& AClientNo)
{
    std::unique_ptr<TInvoice> invoice =
        BuildSingleLineInvoice(itSundrySalesInvoice, ABookingNo, ANotes, AVatRate, AGross, AVat, ANet, AVatPeriodID,
                               ADescription, AItemRef, ARegNo, AClientNo, ASiteID);
    if (AFinalise)
        invoice->Finalise(QString(), false, false, false, true, true);
    invoice->Save();
    return invoice->GetInvoiceID();
}
