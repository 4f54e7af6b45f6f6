/*
 * Loads, edits, totals and saves invoices: a header dataset, its lines in m_lines, and look-ups
 * for client, supplier, items and VAT rates. The loads go through LoadHeader, which combines a
 * named query with a condition text, and those with details then read items and lines for the
 * current header row. Line changes reach the header through CalculateTotals. A save resolves
 * header, lines and any extra datasets in one call, with the drawing of invoice numbers placed
 * last, and TakeDrawnNumbers afterwards copies the stored numbers back into memory.
 */
#include "Source/billing/uInvoice.h"

#include "Common/uInvoiceConfigGroup.h"
#include "Common/uQuorvelConfigManager.h"
#include "Common/uQuorvelDataLayer.h"
#include "Source/billing/uVatCalculator.h"
#include "Source/billing/uVatRate.h"
#include "memtable/DataSet.h"
#include "memtable/Field.h"
#include "memtable/kbmMemTable.h"
#include "middleware/mwClientQuery.h"
#include "vcl/DateTimeFormat.h"
#include "vcl/Variants.h"

#include <QList>
#include <QPair>
#include <QScopeGuard>

#include <cmath>
#include <utility>
#include <vector>

namespace {

// The Item_Ref of the lines that CalculateTotals keeps out of the rounding adjustment.
const QString MlsItem = QStringLiteral("MLS");

// Runs AWork over the rows of ADataSet and puts the cursor back where it was.
template <class F>
void ForEachRow(TDataSet* ADataSet, F AWork)
{
    // AWork returns true to move on to the next row. A false return leaves the cursor where AWork
    // put it, so such work must itself move or delete the row, or the loop never ends.
    const TBookmark position = ADataSet->GetBookmark();
    ADataSet->DisableControls();
    // Runs on an exception too. The cursor goes back before the controls are enabled, so they do
    // not follow the walk; if the starting row has gone, the cursor is left where it is.
    const auto restore = qScopeGuard([ADataSet, position] {
        if (!position.IsNull() && ADataSet->BookmarkValid(position))
            ADataSet->GotoBookmark(position);
        ADataSet->EnableControls();
    });
    for (ADataSet->First(); !ADataSet->Eof();) {
        if (AWork(ADataSet))
            ADataSet->Next();
    }
}

void SetAndPost(TDataSet* ADataSet, const QString& AName, const QVariant& AValue)
{
    // Despite the name nothing is posted here: the row is only put into edit state if it is not
    // there yet. Callers set as many fields as they need and then post once.
    if (ADataSet->State() != dsEdit && ADataSet->State() != dsInsert)
        ADataSet->Edit();
    ADataSet->FieldByName(AName)->SetValue(AValue);
}

} // namespace

TInvoice::TInvoice(TqmBusinessComponent* AParent, TComponent* AOwner)
    : TQuorvelBusinessObject(AParent, AOwner), m_lines(std::make_unique<TInvoiceLine>(this))
{}

TInvoice::~TInvoice() = default;

TInvoiceDataProvider* TInvoice::GetInvoiceDataProvider()
{
    return static_cast<TInvoiceDataProvider*>(DataProvider());
}

// ------------------------------------------------------------------ conditions

QString TInvoice::IdCondition(int AIdCount)
{
    // No ids means no restriction, so the caller's query then covers all its invoices.
    if (AIdCount <= 0)
        return QString();
    QStringList terms;
    // Numbered from 1, in the order the ids are appended to the parameters. Two ids give " AND
    // (INVOICE_ID = :INVOICE_ID1 OR INVOICE_ID = :INVOICE_ID2)".
    for (int i = 1; i <= AIdCount; ++i)
        terms << QStringLiteral("INVOICE_ID = :INVOICE_ID%1").arg(i);
    return QStringLiteral(" AND (") + terms.join(QStringLiteral(" OR ")) + u')';
}

QString TInvoice::ConditionAllInvoices(bool AOnlyBookingTypes)
{
    // Begins with WHERE, unlike ConditionInvoices, which begins with AND and continues a WHERE
    // that the query already has.
    QString condition = QStringLiteral("WHERE (\"BookingNo\" = :BookingID)");
    if (AOnlyBookingTypes)
        condition += QStringLiteral(" AND ") + TInvoiceManager::GetBookingInvoiceTypesFilter();
    return condition;
}

QString TInvoice::ConditionInvoices(int AIdCount)
{
    // Invoices with a RELATED_ITEM_ID belong to a consolidated invoice and are left out.
    return QStringLiteral("AND \"ClientNo\" = :ClientID AND (RELATED_ITEM_ID = '' OR RELATED_ITEM_ID IS NULL)")
           + IdCondition(AIdCount) + QStringLiteral(" ORDER BY \"Site_ID\"");
}

QString TInvoice::ConditionInvoicesByClient()
{
    return QStringLiteral("AND \"ClientNo\" = :ClientID ORDER BY \"InvoiceDate\" DESC");
}

QString TInvoice::ConditionAllInvoicesNoOrderBy(const std::set<int>& ATypes, int AIdCount)
{
    // The types are written into the text as numbers, in ascending order, and codes outside 1 to
    // 103 are dropped: {7, 3, 104} gives 3,7. Only the client and the invoice ids remain
    // parameters.
    QStringList codes;
    for (int code = 1; code <= 103; ++code)
        if (ATypes.count(code))
            codes << QString::number(code);
    return QStringLiteral("WHERE (\"Type\" IN (") + codes.join(u',')
           + QStringLiteral(
               ")) AND \"ClientNo\" = :ClientID AND (RELATED_ITEM_ID = '' OR RELATED_ITEM_ID IS NULL) "
               "AND (consolidate_invoice = -1)")
           + IdCondition(AIdCount) + QStringLiteral(" AND (trim(\"InvoiceNo\") = '') ORDER BY \"Site_ID\"");
}

// ------------------------------------------------------------------ loads

void TInvoice::LoadHeader(const QString& AQueryName, const QString& ACondition, const QVariantList& AParams, bool AOpen)
{
    TQuorvelDataProvider* p = GetDataProvider();
    auto* q = qobject_cast<TMWClientQuery*>(p->SelectDataset(AQueryName, QString(), false));
    // The query object may still be open from an earlier load; it is closed before its text is
    // replaced.
    if (q->Active())
        q->Close();
    p->GetDataLayer()->PrepareQuery(q, AQueryName, ACondition);
    // With AOpen false the query is left prepared but closed, and AParams is not used.
    if (AOpen)
        p->OpenWithParams(q, AParams);
}

void TInvoice::LoadInvoiceByInvoiceID(const QString& AInvoiceID, bool AWithDetails)
{
    try {
        LoadHeader(QStringLiteral("TInvoiceDataProvider.LoadInvoiceByInvoiceID"), QString(), {AInvoiceID}, true);
        // Details come after the header, because the lines are looked up by the id in the current
        // header row.
        if (AWithDetails)
            LoadDetails();
        First();
    } catch (const Exception& e) {
        throw EInvoiceManager(QStringLiteral("Unable to load invoice \"%1\": %2").arg(AInvoiceID, e.Message()));
    }
}

void TInvoice::LoadInvoiceByRelatedItemID(const QString& ARelatedItemID)
{
    try {
        LoadHeader(QStringLiteral("TInvoiceDataProvider.LoadInvoiceByRelatedItemID"), QString(), {ARelatedItemID},
                   true);
        LoadDetails();
    } catch (const Exception&) {
        throw EInvoiceManager(QStringLiteral("Unable to load invoice with RelatedItemID: %1").arg(ARelatedItemID));
    }
}

void TInvoice::LoadInvoicesByBankingHeaderID(const QString& ABankingHeaderID, bool AOpen)
{
    try {
        LoadHeader(QStringLiteral("TInvoiceDataProvider.LoadInvoicesByBankingHeaderID"), QString(), {ABankingHeaderID},
                   AOpen);
        // An unopened header has no row to take an invoice id from, so the details are skipped.
        if (!AOpen)
            return;
        LoadDetails();
        First();
    } catch (const Exception& e) {
        throw EInvoiceManager(QStringLiteral("Unable to load invoices with BankingHeaderID \"%1\": %2")
                                  .arg(ABankingHeaderID, e.Message()));
    }
}

void TInvoice::LoadUnpostedInvoicesByBankingHeaderID(const QString& ABankingHeaderID, bool AOpen)
{
    try {
        LoadHeader(QStringLiteral("TInvoiceDataProvider.LoadUnpostedInvoicesByBankingHeaderID"), QString(),
                   {ABankingHeaderID}, AOpen);
        // As above, only the SQL is prepared when the header is not to be opened.
        if (!AOpen)
            return;
        LoadDetails();
        First();
    } catch (const Exception& e) {
        throw EInvoiceManager(QStringLiteral("Unable to load invoices with BankingHeaderID \"%1\": %2")
                                  .arg(ABankingHeaderID, e.Message()));
    }
}

void TInvoice::LoadAllInvoices(const QString& ABookingID, bool AOnlyBookingTypes)
{
    try {
        LoadHeader(QStringLiteral("TInvoiceDataProvider.LoadAllInvoices"), ConditionAllInvoices(AOnlyBookingTypes),
                   {ABookingID}, true);
    } catch (const Exception&) {
        throw EInvoiceManager(QStringLiteral("Unable to load invoices for BookingID: %1").arg(ABookingID));
    }
}

void TInvoice::LoadInvoices(const QString& AClientID, int AType, const QStringList& AInvoiceIDs)
{
    try {
        // The values are matched by position: type, client, then the ids in the order IdCondition
        // numbers them.
        QVariantList params{AType, AClientID};
        for (const QString& id : AInvoiceIDs)
            params << id;
        LoadHeader(QStringLiteral("TInvoiceDataProvider.LoadInvoices"), ConditionInvoices(int(AInvoiceIDs.size())),
                   params, true);
        First();
    } catch (const Exception&) {
        throw EInvoiceManager(QStringLiteral("Unable to load invoices for Client ID: %1").arg(AClientID));
    }
}

void TInvoice::LoadInvoicesByClient(const QString& AClientID, int AType, bool AWithDetails)
{
    try {
        // The same query as LoadInvoices, with a condition that puts the newest first and does not
        // leave out component invoices.
        LoadHeader(QStringLiteral("TInvoiceDataProvider.LoadInvoices"), ConditionInvoicesByClient(), {AType, AClientID},
                   true);
        if (AWithDetails)
            LoadDetails();
    } catch (const Exception&) {
        throw EInvoiceManager(QStringLiteral("Unable to load invoices for Client ID: %1").arg(AClientID));
    }
}

void TInvoice::LoadAllInvoicesNoOrderBy(const QString& AClientID, const std::set<int>& ATypes,
                                        const QStringList& AInvoiceIDs)
{
    try {
        // No type here, unlike LoadInvoices: the types are already in the condition text.
        QVariantList params{AClientID};
        for (const QString& id : AInvoiceIDs)
            params << id;
        LoadHeader(QStringLiteral("TInvoiceDataProvider.LoadAllInvoicesNoOrderBy"),
                   ConditionAllInvoicesNoOrderBy(ATypes, int(AInvoiceIDs.size())), params, true);
        First();
    } catch (const Exception&) {
        throw EInvoiceManager(QStringLiteral("Unable to load invoices for Client ID: %1").arg(AClientID));
    }
}

void TInvoice::LoadUnacceptedInterimBillsByClientID(const QString& AClientID)
{
    try {
        LoadHeader(QStringLiteral("TInvoiceDataProvider.LoadUnacceptedInterimBillsByClientID"), QString(),
                   {AClientID, int(itInterimBill)}, true);
        First();
    } catch (const Exception&) {
        throw EInvoiceManager(
            QStringLiteral("Unable to load unaccepted Interim Bills for Client ID: %1").arg(AClientID));
    }
}

void TInvoice::LoadComponentByConsolidatedID(const QString& AConsolidatedID)
{
    try {
        LoadHeader(QStringLiteral("TInvoice.LoadComponentByConsolidatedID"), QString(), {AConsolidatedID}, true);
    } catch (const Exception& e) {
        throw EInvoiceManager(QStringLiteral("Unable to load Invoices: %1").arg(e.Message()));
    }
}

void TInvoice::ResetInvoiceSearchQuery()
{
    try {
        // Puts the search query back to its basic text and leaves it closed. Nothing is fetched
        // until the caller opens it.
        TMWClientQuery* q = GetSearchDataset();
        if (q->Active())
            q->Close();
        GetDataProvider()->GetDataLayer()->PrepareQuery(
            q, QStringLiteral("TInvoiceDataProvider.LoadInvoicesForDisplay"), QString());
    } catch (const Exception& e) {
        throw EInvoice(QStringLiteral("Unable to reset invoice search query SQL: %1").arg(e.Message()));
    }
}

void TInvoice::ResetPartBillSearchQuery()
{
    try {
        // Uses the same search dataset as ResetInvoiceSearchQuery, so whichever of the two ran
        // last decides what the list shows.
        TMWClientQuery* q = GetSearchDataset();
        if (q->Active())
            q->Close();
        GetDataProvider()->GetDataLayer()->PrepareQuery(
            q, QStringLiteral("TInvoiceDataProvider.ResetPartBillSearchQuery"), QString());
    } catch (const Exception& e) {
        throw EInvoice(QStringLiteral("Unable to reset Part Bill search query SQL: %1").arg(e.Message()));
    }
}

void TInvoice::LoadClient(const QString& AClientNo)
{
    // An empty number means the client already on the invoice. The number actually used is the one
    // named in the error.
    const QString clientNo = AClientNo.isEmpty() ? GetClientNo() : AClientNo;
    try {
        TMWClientQuery* q = GetClientDataset();
        if (q->Active())
            q->Close();
        GetDataProvider()->OpenWithParams(q, {clientNo});
    } catch (const Exception& e) {
        throw EInvoice(QStringLiteral("Unable to load client \"%1\": %2").arg(clientNo, e.Message()));
    }
}

void TInvoice::LoadDescItems()
{
    // GetItemVatRate reads the tax codes from these items; while they are not loaded, each item
    // counts as T0.
    try {
        TMWClientQuery* q = GetDescItemsDataset();
        if (q->Active())
            q->Close();
        GetDataProvider()->OpenWithParams(q, {});
    } catch (const Exception& e) {
        throw EInvoice(QStringLiteral("Unable to load descitems: %1").arg(e.Message()));
    }
}

void TInvoice::LoadInvoiceLines()
{
    const QString id = GetInvoiceID();
    try {
        TMWClientQuery* q =
            m_lines->LineProvider()->PrepareLines(QStringLiteral("TInvoiceLineDataProvider.LoadInvoiceLines"));
        // The keys of gross-entered lines belong to the lines being replaced. Left in place, they
        // would make CalculateTotals work a reloaded line with the same key from its gross.
        m_lines->ClearGrossLines();
        m_lines->GetDataProvider()->OpenWithParams(q, {id});
    } catch (const Exception& e) {
        throw EInvoice(QStringLiteral("Unable to load Detail Lines for Invoice \"%1\": %2").arg(id, e.Message()));
    }
}

void TInvoice::LoadDetails()
{
    LoadDescItems();
    LoadInvoiceLines();
}

TMWClientQuery* TInvoice::GetSearchDataset()
{
    return GetInvoiceDataProvider()->GetSearchDataset();
}
TMWClientQuery* TInvoice::GetClientDataset()
{
    return GetInvoiceDataProvider()->GetClientDataset();
}
TMWClientQuery* TInvoice::GetDescItemsDataset()
{
    return GetInvoiceDataProvider()->GetDescItemsDataset();
}

TDataSet* TInvoice::GetSupplierDataset()
{
    // Null until SetSupplierID has run once, so callers must check.
    return m_supplier ? m_supplier->GetDataset() : nullptr;
}

QString TInvoice::GetListInvoiceID()
{
    TMWClientQuery* q = GetSearchDataset();
    // The invoice under the list's cursor, which is the search dataset's and not the loaded
    // header's. Empty while the search is closed or found nothing.
    return q->Active() && !q->IsEmpty() ? q->FieldByName(QStringLiteral("INVOICE_ID"))->AsString() : QString();
}

// ------------------------------------------------------------------ setters

void TInvoice::SetDate(const QString& AName, TDateTime AValue)
{
    SetFieldValue(AName, VarFromDateTime(AValue));
}

void TInvoice::SetInvoiceNo(const QString& ANumber)
{
    // A number makes the invoice finalised. Clearing the number does not undo that.
    if (!ANumber.isEmpty())
        SetFinalised(true);
    SetFieldAsString(QStringLiteral("InvoiceNo"), ANumber);
}

void TInvoice::SetInvoiceType(int AType)
{
    SetFieldValue(QStringLiteral("Type"), AType);
    // A component invoice is always marked for consolidation; other types leave the mark as it
    // stands.
    if (AType == itComponentInvoice)
        SetConsolidateInvoice(-1);
}

void TInvoice::SetBookingNo(const QString& ABookingNo)
{
    // An empty number is ignored, so an invoice cannot lose its booking through this setter.
    if (ABookingNo.isEmpty())
        return;
    SetFieldAsString(QStringLiteral("BookingNo"), ABookingNo);
}

void TInvoice::SetClientNo(const QString& AClientNo)
{
    SetFieldAsString(QStringLiteral("ClientNo"), AClientNo);
    // The client row must be loaded first, as both the account flag and the consolidation test
    // below read it. A client that is not found counts as having no account. Flags are stored as
    // -1 for true and 0 for false.
    LoadClient(AClientNo);
    TMWClientQuery* client = GetClientDataset();
    const bool found = client->Active() && !client->IsEmpty();
    const bool account = found && !client->FieldByName(QStringLiteral("Account No"))->AsString().isEmpty();
    SetFieldValue(QStringLiteral("Cust is an Account"), account ? -1 : 0);
    const bool consolidating =
        found && client->FieldByName(QStringLiteral("CONSOLIDATED_INVOICING_ENABLED"))->AsInteger() == -1;
    // The mark is set only for a sundry, non-purchase, unfinalised invoice of a consolidating
    // client, with the configuration allowing all types. It is never taken off here. The type is
    // read now, so set it before the client; changing it later does not repeat this test.
    const int type = GetInvoiceType();
    if (consolidating && QuorvelConfigManager()->InvoiceConfigGroup()->GetConsolidatedInvoiceAllTypesCanBeConsolidated()
        && TInvoiceManager::IsSundryType(type) && !TInvoiceManager::IsPurchaseType(type) && !GetFinalised())
        SetConsolidateInvoice(-1);
}

void TInvoice::SetSupplierID(const QString& ASupplierID)
{
    SetFieldAsString(QStringLiteral("SUPPLIER_ID"), ASupplierID);
    // Created on first use and kept, so later calls reload the same object and a dataset handed
    // out by GetSupplierDataset follows along.
    if (!m_supplier)
        m_supplier = std::make_unique<TQuorvelBusinessObject>();
    const QString id = ASupplierID.isEmpty() ? GetSupplierID() : ASupplierID;
    try {
        TQuorvelDataProvider* p = m_supplier->GetDataProvider();
        p->OpenWithParams(p->SelectDataset(QStringLiteral("TSupplier.LoadSupplier"), QString(), false), {id});
    } catch (const Exception& e) {
        throw EInvoice(QStringLiteral("Unable to load supplier \"%1\": %2").arg(id, e.Message()));
    }
    const bool account =
        !m_supplier->IsEmpty() && !m_supplier->GetFieldAsString(QStringLiteral("Account No")).isEmpty();
    // The same field that SetClientNo fills, so the later of the two calls decides it.
    SetFieldValue(QStringLiteral("Cust is an Account"), account ? -1 : 0);
}

void TInvoice::SetFromDate(TDateTime AValue)
{
    SetDate(QStringLiteral("FromDate"), AValue);
    // Both date setters recount the days, so either end can be changed alone. While only one end
    // of a new range is set, the count is provisional.
    UpdateNoDays();
}

void TInvoice::SetToDate(TDateTime AValue)
{
    SetDate(QStringLiteral("ToDate"), AValue);
    UpdateNoDays();
}

void TInvoice::UpdateNoDays()
{
    // In whole seconds: a span of exact days must not count one more for float noise.
    const qint64 seconds = std::llround(std::fabs(GetToDate().Value() - GetFromDate().Value()) * 86400.0);
    // Rounds up to whole days. Exactly two days are 172800 seconds, and (172800 + 86399) / 86400
    // gives 2; one second more gives 3. Equal dates give 0, and the order of the dates does not
    // matter.
    SetFieldValue(QStringLiteral("NoDays"), int((seconds + 86399) / 86400));
}

// ------------------------------------------------------------------ VAT and totals

TVatRate* TInvoice::VatRates()
{
    // Created on first need and then reused; m_ratesPeriodID remembers which period's rates it
    // holds.
    if (!m_vatRates)
        m_vatRates = TVatRateManager::GetInstance()->NewVatRate();
    return m_vatRates.get();
}

void TInvoice::SetVatPeriodForDate(TDateTime ADate)
{
    TVatRate* rates = VatRates();
    rates->LoadVatRatesForDate(ADate);
    rates->First();
    // Sets the period without touching the lines, which suits a new invoice. Use
    // UpdateVatPeriodAndRates when lines already carry rates. Without rates for the date the
    // period becomes empty.
    m_ratesPeriodID = rates->IsEmpty() ? QString() : rates->GetVatPeriodID();
    SetVatPeriodID(m_ratesPeriodID);
}

double TInvoice::GetItemVatRate(const QString& AItemRef)
{
    // T0 stands for an item that is unknown, and also applies while the items are not loaded.
    QString taxCode = QStringLiteral("T0");
    TMWClientQuery* items = GetDescItemsDataset();
    if (items->Active()) {
        // An exact match: the items' own look-up ignores no case.
        if (items->Locate(QStringLiteral("Item_Ref"), AItemRef, {}))
            taxCode = items->FieldByName(QStringLiteral("TAX_CODE"))->AsString();
    }
    TVatRate* rates = VatRates();
    const QString period = GetVatPeriodID();
    // The rates are reloaded only when the invoice's period is not the one held, which saves a
    // query per line. An invoice without a period uses the rates last loaded.
    if (!period.isEmpty() && period != m_ratesPeriodID) {
        rates->LoadVatRatesByVatPeriodID(period);
        m_ratesPeriodID = period;
    }
    if (!rates->GetDataset() || !rates->GetDataset()->Active())
        return 0;
    // A code the period has no rate for is refused, not priced at 0 %.
    if (!rates->LocateTaxCode(taxCode))
        TVatCalculator::CheckPercent(TVatCalculator::MissingPercent);
    return rates->GetVatRateValue();
}

void TInvoice::UpdateVatPeriodAndRates()
{
    // Follows a change of FromDate: finds that date's period and, if it differs from the
    // invoice's, gives each line its new rate and recalculates.
    TVatRate* rates = VatRates();
    rates->LoadVatRatesForDate(GetFromDate());
    rates->First();
    const QString period = rates->IsEmpty() ? QString() : rates->GetVatPeriodID();
    // Noted before the comparison, because the rates have been reloaded even when the period turns
    // out to be the same.
    m_ratesPeriodID = period;
    if (period == GetVatPeriodID())
        return;
    // Must come before the lines are repriced. GetItemVatRate compares the invoice's period with
    // the one held, so with the old period still set it would load the old rates again.
    SetVatPeriodID(period);
    TDataSet* lines = m_lines->GetDataset();
    if (lines && lines->Active())
        ForEachRow(lines, [this](TDataSet* ADataSet) {
            const double rate = GetItemVatRate(ADataSet->FieldByName(QStringLiteral("Item_Ref"))->AsString());
            SetAndPost(ADataSet, QStringLiteral("VATRate"), rate);
            ADataSet->Post();
            return true;
        });
    // Only after the last line has its rate; the line amounts still rest on the old rates until
    // then.
    RecalculateTotals();
}

void TInvoice::CalculateTotals(bool AUseFixedGross, Currency AFixedGross)
{
    // Feeds the invoice's lines to a TVatCalculator, then writes its results back to the lines and
    // the header. With AUseFixedGross the calculator is given AFixedGross as the gross total to
    // meet.
    TDataSet* lines = m_lines->GetDataset();
    // Without loaded lines there is nothing to add up; the stored totals stay.
    if (!lines || !lines->Active())
        return;
    // A line still being edited is posted first, so its typed values are counted and the walk does
    // not start in the middle of an edit.
    if (IsModified(lines) && (lines->State() == dsEdit || lines->State() == dsInsert))
        lines->Post();

    TVatCalculator calculator;
    calculator.UseFixedGrossTotal = AUseFixedGross;
    calculator.SetFixedGrossTotal(AFixedGross);
    const QString invoiceID = GetInvoiceID();
    int mlsItem = -1;
    Currency mlsQuantity;
    QList<QPair<int, Currency>> typedVat;
    ForEachRow(lines, [&](TDataSet* ADataSet) {
        // The line's "InvoiceNo" field holds the invoice id, not the printed number. Lines of
        // other invoices in the same dataset are passed over.
        if (ADataSet->FieldByName(QStringLiteral("InvoiceNo"))->AsString() != invoiceID)
            return true;
        const QString key = ADataSet->FieldByName(QStringLiteral("InvoiceItem"))->AsString();
        const QString itemRef = ADataSet->FieldByName(QStringLiteral("Item_Ref"))->AsString();
        const Currency rate = ADataSet->FieldByName(QStringLiteral("VATRate"))->AsCurrency();
        const bool mls = itemRef == MlsItem;
        int index;
        // A line entered by its gross is worked back from GrossTotal; the others are worked up
        // from quantity and net price.
        if (m_lines->IsGrossLineKey(key)) {
            index =
                calculator.AddGrossItem(key, rate, ADataSet->FieldByName(QStringLiteral("GrossTotal"))->AsCurrency());
            if (mls)
                mlsQuantity = Currency(1);
        } else {
            const Currency quantity = ADataSet->FieldByName(QStringLiteral("NoOfItems"))->AsCurrency();
            // Added with no quantity, an MLS line never takes the rounding-adjust role.
            index = calculator.AddNetItem(key, rate, mls ? Currency(0) : quantity,
                                          ADataSet->FieldByName(QStringLiteral("NetPerItem"))->AsCurrency());
            if (mls)
                mlsQuantity = quantity;
            // VAT typed by hand is remembered by the item's index and applied after the walk. This
            // is done for net lines only.
            if (ADataSet->FieldByName(QStringLiteral("VAT_AMOUNT_MODIFIED"))->AsInteger() != 0)
                typedVat.append({index, ADataSet->FieldByName(QStringLiteral("VatAmount"))->AsCurrency()});
        }
        if (mls)
            mlsItem = index;
        // Gives the MLS line the quantity it was added without; one entered by its gross counts as
        // 1. This already happens in the MLS line's own turn, so with several such lines each gets
        // its own quantity before mlsItem moves to the next.
        if (mlsItem >= 0)
            calculator.GetItem(mlsItem)->SetQuantity(mlsQuantity);
        return true;
    });

    // Typed amounts go on once every line is in, so the rounding difference can move to
    // another line instead of staying on a typed one.
    for (const auto& [index, vat] : typedVat) {
        TVatItem* item = calculator.GetItem(index);
        item->SetOverrideVat(vat);
        item->SetVatOverride(true);
    }

    {
        // Locate moves the cursor for each item, so the user's line is found again at the end,
        // also after an exception.
        const TBookmark position = lines->GetBookmark();
        const auto restore = qScopeGuard([lines, position] {
            if (!position.IsNull() && lines->BookmarkValid(position))
                lines->GotoBookmark(position);
        });
        for (int i = 0; i < calculator.GetItemCount(); ++i) {
            TVatItem* item = calculator.GetItem(i);
            // The item's reference is the InvoiceItem key it was added under; an item that matches
            // no line is skipped.
            if (!lines->Locate(QStringLiteral("InvoiceItem"), item->GetItemRef(), {}))
                continue;
            SetAndPost(lines, QStringLiteral("NetTotal"), QVariant::fromValue(item->GetNetTotal()));
            SetAndPost(lines, QStringLiteral("VatAmount"), QVariant::fromValue(item->GetVatTotal()));
            SetAndPost(lines, QStringLiteral("GrossTotal"), QVariant::fromValue(item->GetGrossTotal()));
            // One post for the three amounts, so they change together.
            lines->Post();
        }
    }
    // The header takes the calculator's own totals, so any rounding it has settled between lines
    // is included.
    SetNetTotal(calculator.GetTotalNet());
    SetVatAmount(calculator.GetTotalVat());
    SetGrossTotal(calculator.GetTotalGross());
}

// ------------------------------------------------------------------ other operations

bool TInvoice::LocateInvoiceID(const QString& AInvoiceID)
{
    return Locate(QStringLiteral("INVOICE_ID"), AInvoiceID);
}

bool TInvoice::IsNumberedOrFinalised()
{
    // A number made up of blanks counts as none.
    return !GetInvoiceNo().trimmed().isEmpty() || GetFinalised();
}

// ------------------------------------------------------------------ new, post, delete, save

void TInvoice::DoAfterAppend()
{
    InitNewInvoice();
}

void TInvoice::InitNewInvoice()
{
    // A new invoice counts as an account customer's until SetClientNo or SetSupplierID finds out
    // otherwise.
    SetFieldValue(QStringLiteral("Cust is an Account"), -1);
    SetFieldValue(QStringLiteral("Invs Posted"), 0);
    SetPrinted(QStringLiteral("N"));
    SetFinalPBInv(false);
    SetNetTotal(Currency());
    SetVatAmount(Currency());
    SetGrossTotal(Currency());
    SetTotalPayment(Currency());
    const TDateTime today = Date();
    SetInvoiceDate(today);
    // Both ends are today, so NoDays ends at 0. The from date must be set before
    // SetVatPeriodForDate below, which picks the VAT period by it.
    SetFromDate(today);
    SetToDate(today);
    SetNotes(QString());
    SetInterimBilled(false);
    SetVatPeriodForDate(GetFromDate());
    SetConsolidateInvoice(0);
    SetEmailed(false);
}

void TInvoice::DoPost()
{
    // The lines are posted ahead of the header, so no line is left in an edit when the invoice
    // itself is posted.
    TDataSet* lines = m_lines->GetDataset();
    if (lines && lines->Active())
        m_lines->Post();
    TQuorvelBusinessObject::DoPost();
}

void TInvoice::DoDelete()
{
    TDataSet* lines = m_lines->GetDataset();
    if (lines && lines->Active()) {
        // The id is read, and the lines are removed, while the header row still exists; after the
        // header's delete the cursor could stand on another invoice.
        const QString invoiceID = GetInvoiceID();
        if (lines->State() == dsEdit || lines->State() == dsInsert)
            lines->Post();
        lines->DisableControls();
        const auto enable = qScopeGuard([lines] { lines->EnableControls(); });
        for (lines->First(); !lines->Eof();) {
            // Delete brings the following row under the cursor, so Next is called only for lines
            // that are kept. Calling it after a delete would skip a line.
            if (lines->FieldByName(QStringLiteral("InvoiceNo"))->AsString() == invoiceID)
                lines->Delete();
            else
                lines->Next();
        }
    }
    TQuorvelBusinessObject::DoDelete();
}

void TInvoice::NumberOnSave(const QString& ASource, const QString& AFinalOfBookingNo)
{
    // Nothing is drawn yet: the request is kept by invoice id until ResolveWithLines runs. An
    // invoice without an id cannot be marked.
    const QString id = GetInvoiceID();
    if (!id.isEmpty())
        m_numberOnSave.insert(id, {ASource, AFinalOfBookingNo});
}

void TInvoice::ResolveWithLines(const QList<TDataSet*>& AExtra)
{
    TQuorvelDataLayer* layer = QuorvelDataLayer();
    TResolveArray resolve;
    TDataSet* header = GetDataset();
    // The order of the array matters: header, lines, extras and then the numbering calls, which
    // need the invoice rows to be stored.
    layer->AddToResolveArray(header, resolve);
    TDataSet* lines = m_lines->GetDataset();
    if (lines && lines->Active())
        layer->AddToResolveArray(lines, resolve);
    // Extras may be null or closed, so a caller can pass its datasets without checking them.
    for (TDataSet* ds : AExtra)
        if (ds && ds->Active())
            layer->AddToResolveArray(ds, resolve);
    // After the rows that store them, in the same transaction: the numbers drawn for them.
    std::vector<std::unique_ptr<TMWClientQuery>> numbering;
    // Walks the header because it can hold several invoices, each with its own request.
    // GetInvoiceID reads the row the walk stands on.
    if (header && header->Active())
        ForEachRow(header, [&](TDataSet*) {
            const auto pending = m_numberOnSave.constFind(GetInvoiceID());
            if (pending != m_numberOnSave.constEnd()) {
                std::unique_ptr<TMWClientQuery> call(layer->CreateRawQuery(true));
                layer->SetSQL(
                    call.get(),
                    QStringLiteral("EXECUTE PROCEDURE assign_invoice_number(:invoice_id, :source, :booking_no)"));
                call->SetTransactionOperation(TMWClientQuery::mwtoExecute);
                call->ParamByName(QStringLiteral("invoice_id")).Value = pending.key();
                call->ParamByName(QStringLiteral("source")).Value = pending->Source;
                call->ParamByName(QStringLiteral("booking_no")).Value = pending->FinalOfBookingNo;
                // The resolver asks every item for key fields; a statement resolves no rows.
                layer->SetKeyFields(call.get(), QStringLiteral("INVOICE_ID"));
                resolve.append(call.get());
                // The resolve array holds bare pointers, so this list keeps the queries alive
                // until the resolve is over and their ids have been read below.
                numbering.push_back(std::move(call));
            }
            return true;
        });
    // If this throws, the requests below are not cleared, and a second attempt at saving draws the
    // numbers again.
    if (!resolve.isEmpty())
        layer->ResolveDatasetArray(resolve);
    // Rows no longer held (deleted before the save) draw nothing.
    m_numberOnSave.clear();
    // Holds just the invoices numbered in this save, for TakeDrawnNumbers.
    m_drawn.clear();
    for (const auto& call : numbering)
        m_drawn.append(call->ParamByName(QStringLiteral("invoice_id")).Value.toString());
}

void TInvoice::TakeDrawnNumbers()
{
    TDataSet* header = GetDataset();
    if (m_drawn.isEmpty() || !header || !header->Active())
        return;
    // Emptied at once, so the same numbers are not fetched again by a later save, even if reading
    // them fails here.
    const QStringList ids = std::exchange(m_drawn, {});
    TQuorvelDataLayer* layer = QuorvelDataLayer();
    // Locate moves the header's cursor for each id; the guard brings back the row the user was on.
    const TBookmark position = header->GetBookmark();
    const auto restore = qScopeGuard([header, position] {
        if (!position.IsNull() && header->BookmarkValid(position))
            header->GotoBookmark(position);
    });
    for (const QString& id : ids) {
        std::unique_ptr<TMWClientQuery> stored(layer->CreateRawQuery(true));
        layer->SetSQL(stored.get(),
                      QStringLiteral("select \"InvoiceNo\" from \"Invoice Header\" where INVOICE_ID = :invoice_id"));
        layer->OpenQuery(stored.get(), {id}, true, rlkFromComment);
        // A row missing on either side is passed over, so one such invoice does not stop the
        // others from getting their numbers.
        if (stored->IsEmpty() || !header->Locate(QStringLiteral("INVOICE_ID"), id))
            continue;
        header->Edit();
        // Written straight to the field instead of through SetInvoiceNo, so the finalised flag is
        // not touched.
        header->FieldByName(QStringLiteral("InvoiceNo"))->SetAsString(stored->Fields().Fields(0)->AsString());
        header->Post();
    }
    // The number is the stored value, not a change still to save.
    if (auto* table = qobject_cast<TkbmCustomMemTable*>(header)) {
        // Both calls act on the whole table, not just on the numbered rows. That holds only
        // because the save has just sent the header's changes; run before the resolve, they would
        // make unsaved edits look stored.
        table->ClearModified();
        table->CheckPoint();
    }
}

void TInvoice::DoApplyUpdates()
{
    try {
        // Posts a header edit still in progress, so that it is part of what gets resolved.
        if (TDataSet* header = GetDataset(); header && header->Active())
            TQuorvelBusinessObject::DoPost();
        // m_saveWith holds further datasets to be stored in the same transaction as the invoice.
        ResolveWithLines(m_saveWith);
    } catch (const Exception& e) {
        // The cause goes to the log, as the exception raised next carries only the general
        // message.
        TQuorvelDataLayer::LogError(QStringLiteral("Unable to commit invoice and invoice items"), &e);
        throw EInvoice(QStringLiteral("Unable to commit invoice and invoice items"));
    }
    // Comes after the commit, since the numbers can be read back only once the server has stored
    // them.
    TakeDrawnNumbers();
}
