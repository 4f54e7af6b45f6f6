#pragma once

#include "Common/uQuorvelBusinessObject.h"
#include "Source/billing/uInvoiceDataProvider.h"
#include "Source/billing/uInvoiceLine.h"
#include "Source/billing/uInvoiceManager.h"
#include "vcl/Currency.h"

#include <QHash>
#include <QStringList>

#include <memory>
#include <optional>
#include <set>

class TMWClientQuery;
class TVatRate;

// One invoice header ("Invoice Header", key INVOICE_ID) with its lines, the invoiced client
// or supplier, the chargeable items and the VAT rates of its period. Header and lines are
// saved in one transaction.
class TInvoice : public TQuorvelBusinessObject
{
    Q_OBJECT
public:
    explicit TInvoice(TqmBusinessComponent* AParent = nullptr, TComponent* AOwner = nullptr);
    ~TInvoice() override;

    QString GetKeyFieldName() override { return QStringLiteral("INVOICE_ID"); }
    virtual QString GetRelatedItemType() { return QString(); }
    // Lines, then header, from the VAT calculator; a fixed gross total with AUseFixedGross.
    virtual void CalculateTotals(bool AUseFixedGross, Currency AFixedGross);
    void RecalculateTotals() { CalculateTotals(false, Currency()); }

    TInvoiceLine* GetInvoiceLines() const { return m_lines.get(); }
    TInvoiceDataProvider* GetInvoiceDataProvider();

    // --- loads. Invoice loads raise EInvoiceManager, the others EInvoice, with the cause.
    void LoadInvoiceByInvoiceID(const QString& AInvoiceID, bool AWithDetails);
    void LoadInvoiceByRelatedItemID(const QString& ARelatedItemID);
    void LoadInvoicesByBankingHeaderID(const QString& ABankingHeaderID, bool AOpen);
    void LoadUnpostedInvoicesByBankingHeaderID(const QString& ABankingHeaderID, bool AOpen);
    void LoadAllInvoices(const QString& ABookingID, bool AOnlyBookingTypes);
    // AInvoiceIDs are plain ids; each is bound as a parameter.
    void LoadInvoices(const QString& AClientID, int AType, const QStringList& AInvoiceIDs);
    void LoadInvoicesByClient(const QString& AClientID, int AType, bool AWithDetails);
    void LoadAllInvoicesNoOrderBy(const QString& AClientID, const std::set<int>& ATypes,
                                  const QStringList& AInvoiceIDs);
    void LoadUnacceptedInterimBillsByClientID(const QString& AClientID);
    void LoadComponentByConsolidatedID(const QString& AConsolidatedID);
    // The search dataset closed and prepared, not opened.
    void ResetInvoiceSearchQuery();
    void ResetPartBillSearchQuery();
    // An empty number loads the invoice's own client.
    void LoadClient(const QString& AClientNo = QString());
    void LoadDescItems();
    void LoadInvoiceLines();
    // LoadDescItems, then LoadInvoiceLines.
    void LoadDetails();

    // --- the conditions the loads add (ids as bound parameters, see the source)
    static QString ConditionAllInvoices(bool AOnlyBookingTypes);
    static QString ConditionInvoices(int AIdCount);
    static QString ConditionInvoicesByClient();
    static QString ConditionAllInvoicesNoOrderBy(const std::set<int>& ATypes, int AIdCount);
    // " AND (INVOICE_ID = :INVOICE_ID1 OR ...)", empty for no ids.
    static QString IdCondition(int AIdCount);

    // --- header fields
    QString GetInvoiceID() { return GetFieldAsString(QStringLiteral("INVOICE_ID")); }
    QString GetListInvoiceID();
    QString GetInvoiceNo() { return GetFieldAsString(QStringLiteral("InvoiceNo")); }
    int GetInvoiceType() { return GetFieldAsInteger(QStringLiteral("Type")); }
    QString GetBookingNo() { return GetFieldAsString(QStringLiteral("BookingNo")); }
    QString GetClientNo() { return GetFieldAsString(QStringLiteral("ClientNo")); }
    QString GetSupplierID() { return GetFieldAsString(QStringLiteral("SUPPLIER_ID")); }
    QString GetSiteID() { return GetFieldAsString(QStringLiteral("Site_ID")); }
    TDateTime GetInvoiceDate() { return GetFieldAsDateTime(QStringLiteral("InvoiceDate")); }
    TDateTime GetFromDate() { return GetFieldAsDateTime(QStringLiteral("FromDate")); }
    TDateTime GetToDate() { return GetFieldAsDateTime(QStringLiteral("ToDate")); }
    int GetNoDays() { return GetFieldAsInteger(QStringLiteral("NoDays")); }
    Currency GetNetTotal() { return Money(QStringLiteral("NetTotal")); }
    Currency GetVatAmount() { return Money(QStringLiteral("VATAmount")); }
    Currency GetGrossTotal() { return Money(QStringLiteral("GrossTotal")); }
    Currency GetTotalPayment() { return Money(QStringLiteral("TotalPayment")); }
    QString GetVatPeriodID() { return GetFieldAsString(QStringLiteral("VAT_PERIOD_ID")); }
    QString GetNotes() { return GetFieldAsString(QStringLiteral("Notes")); }
    QString GetDescription() { return GetFieldAsString(QStringLiteral("Description")); }
    QString GetPrinted() { return GetFieldAsString(QStringLiteral("Printed")); }
    int GetInvsPosted() { return GetFieldAsInteger(QStringLiteral("Invs Posted")); }
    int GetCustIsAnAccount() { return GetFieldAsInteger(QStringLiteral("Cust is an Account")); }
    QString GetCashSheetID() { return GetFieldAsString(QStringLiteral("Cash Sheet Id")); }
    bool GetFinalPBInv() { return GetFieldAsBoolean(QStringLiteral("FinalPBInv")); }
    bool GetInterimBilled() { return GetFieldAsBoolean(QStringLiteral("INTERIM_BILLED")); }
    bool GetFinalised() { return GetFieldAsBoolean(QStringLiteral("FINALISED")); }
    int GetConsolidateInvoice() { return GetFieldAsInteger(QStringLiteral("CONSOLIDATE_INVOICE")); }
    QString GetRegistrationNo() { return GetFieldAsString(QStringLiteral("REGISTRATION_NO")); }
    QString GetCurrentRegNo() { return GetFieldAsString(QStringLiteral("CURRENT_REG_NO")); }
    int GetVehicleMileage() { return GetFieldAsInteger(QStringLiteral("VEHICLE_MILEAGE")); }
    QString GetRelatedItemID() { return GetFieldAsString(QStringLiteral("RELATED_ITEM_ID")); }
    QString GetOrderNumber() { return GetFieldAsString(QStringLiteral("ORDER_NUMBER")); }
    bool GetEmailed() { return GetFieldAsBoolean(QStringLiteral("EMAILED")); }
    QString GetScheduledEventID() { return GetFieldAsString(QStringLiteral("SCHEDULED_EVENT_ID")); }

    void SetInvoiceID(const QString& AValue) { SetFieldAsString(QStringLiteral("INVOICE_ID"), AValue); }
    // A non-empty number marks the invoice FINALISED first.
    void SetInvoiceNo(const QString& ANumber);
    // Type 13 also marks the invoice to be consolidated.
    void SetInvoiceType(int AType);
    // An empty number is ignored.
    void SetBookingNo(const QString& ABookingNo);
    // Loads the client: the account flag, and the consolidation mark of a sundry sales invoice.
    void SetClientNo(const QString& AClientNo);
    // Loads the supplier (an empty id: the invoice's own) for the account flag.
    void SetSupplierID(const QString& ASupplierID);
    void SetSiteID(const QString& AValue) { SetFieldAsString(QStringLiteral("Site_ID"), AValue); }
    void SetInvoiceDate(TDateTime AValue) { SetDate(QStringLiteral("InvoiceDate"), AValue); }
    // Both recount NoDays.
    void SetFromDate(TDateTime AValue);
    void SetToDate(TDateTime AValue);
    void SetNetTotal(Currency AValue) { SetMoney(QStringLiteral("NetTotal"), AValue); }
    void SetVatAmount(Currency AValue) { SetMoney(QStringLiteral("VATAmount"), AValue); }
    void SetGrossTotal(Currency AValue) { SetMoney(QStringLiteral("GrossTotal"), AValue); }
    void SetTotalPayment(Currency AValue) { SetMoney(QStringLiteral("TotalPayment"), AValue); }
    void SetVatPeriodID(const QString& AValue) { SetFieldAsString(QStringLiteral("VAT_PERIOD_ID"), AValue); }
    void SetNotes(const QString& AValue) { SetFieldAsString(QStringLiteral("Notes"), AValue); }
    void SetDescription(const QString& AValue) { SetFieldAsString(QStringLiteral("Description"), AValue); }
    void SetPrinted(const QString& AValue) { SetFieldAsString(QStringLiteral("Printed"), AValue); }
    void SetFinalPBInv(bool AValue) { SetBool(QStringLiteral("FinalPBInv"), AValue); }
    void SetInterimBilled(bool AValue) { SetBool(QStringLiteral("INTERIM_BILLED"), AValue); }
    void SetFinalised(bool AValue) { SetBool(QStringLiteral("FINALISED"), AValue); }
    void SetConsolidateInvoice(int AValue) { SetFieldValue(QStringLiteral("CONSOLIDATE_INVOICE"), AValue); }
    void SetRegistrationNo(const QString& AValue) { SetFieldAsString(QStringLiteral("REGISTRATION_NO"), AValue); }
    void SetCurrentRegNo(const QString& AValue) { SetFieldAsString(QStringLiteral("CURRENT_REG_NO"), AValue); }
    void SetVehicleMileage(int AValue) { SetFieldValue(QStringLiteral("VEHICLE_MILEAGE"), AValue); }
    void SetRelatedItemID(const QString& AValue) { SetFieldAsString(QStringLiteral("RELATED_ITEM_ID"), AValue); }
    void SetOrderNumber(const QString& AValue) { SetFieldAsString(QStringLiteral("ORDER_NUMBER"), AValue); }
    void SetEmailed(bool AValue) { SetBool(QStringLiteral("EMAILED"), AValue); }
    void SetScheduledEventID(const QString& AValue) { SetFieldAsString(QStringLiteral("SCHEDULED_EVENT_ID"), AValue); }

    TMWClientQuery* GetSearchDataset();
    TMWClientQuery* GetClientDataset();
    TMWClientQuery* GetDescItemsDataset();
    TDataSet* GetSupplierDataset();

    // --- other operations
    bool LocateInvoiceID(const QString& AInvoiceID);
    // The percent of the item's tax code ("T0" for an unknown item) in the invoice's rates.
    double GetItemVatRate(const QString& AItemRef);
    void SetVatPeriodForDate(TDateTime ADate);
    // A period other than the one in force at FromDate is replaced, the lines' rates derived
    // again and the totals recalculated.
    void UpdateVatPeriodAndRates();
    // NoDays from FromDate to ToDate, any part of a day counting as a day.
    void UpdateNoDays();
    bool IsNumberedOrFinalised();

    // --- finalising, numbering and the booking
    // Numbers (by the first matching rule), marks FINALISED, sets the final type; with
    // ASaveAfter recalculates as asked, saves and updates a sum-of-bills booking; with
    // AStorePdfCopy stores the report, any error there ignored.
    void Finalise(const QString& AManualNumber, bool AStorePdfCopy, bool ASkipRecalculation,
                  bool ARecalculateOnlyIfLinesChanged, bool AAsFinalInvoice, bool ASaveAfter);
    // An interim bill becomes a sales (3), component (13) or credit (11) invoice.
    void SetFinalInvoiceType(bool AAsFinalInvoice);
    // The booking's free final invoice number, the description, or empty with a new number
    // left to the save (NumberOnSave).
    QString AssignInvoiceNumber(bool AAsFinalInvoice);
    // The current invoice's number is drawn by its next save, inside the transaction that stores
    // it, from its site's series of ASource ("R" or "S"; another letter draws none), and read
    // back once stored. With AFinalOfBookingNo that booking's empty FINAL_INVOICE_NO takes the
    // invoice's number in the same save.
    void NumberOnSave(const QString& ASource, const QString& AFinalOfBookingNo = QString());
    bool HasNumberOnSave() const { return !m_numberOnSave.isEmpty(); }
    // A dataset stored by every save of the invoice, in its transaction (a row it links to).
    void SaveWith(TDataSet* ADataSet) { m_saveWith << ADataSet; }
    // The invoiced client is a consolidated-invoicing client.
    bool IsConsolidatedInvoicingClient();
    // Asked of the booking once per invoice object.
    bool GetIsSumOfBillsBooking();
    void UpdateBookingToSumOfInterimBills();
    // Only with CACHE_REPORTS: the server makes and keeps the invoice's report.
    void StoreInvoicePdf();
    // Only with unsaved header changes: the stored original and copy reports are deleted.
    void DeleteArchivedReports();
    // Unsaved header changes of an invoice neither printed nor posted: the stored reports no
    // longer show it. A printed or posted invoice keeps the original it was issued with.
    bool ArchivedReportsOutdated();
    // The stored original and copy reports deleted, so that printing makes them anew.
    void DropArchivedReports();

protected:
    TqmDBDataProvider* CreateDataProvider() override { return new TInvoiceDataProvider(this); }
    // The lines, then the header.
    void DoPost() override;
    // The invoice's own lines of an open line dataset, then the header row.
    void DoDelete() override;
    // Header and lines in one transaction; EInvoice "Unable to commit invoice and invoice items".
    void DoApplyUpdates() override;
    void DoAfterAppend() override;
    void InitNewInvoice();
    // Header and lines, and AExtra, resolved in one transaction, with the numbers NumberOnSave
    // asked for drawn inside it.
    void ResolveWithLines(const QList<TDataSet*>& AExtra);
    // The numbers the last ResolveWithLines drew, read back into their rows as stored values.
    void TakeDrawnNumbers();

private:
    Currency Money(const QString& AName) { return Currency(GetFieldAsFloat(AName)); }
    void SetMoney(const QString& AName, Currency AValue) { SetFieldValue(AName, AValue.ToDouble()); }
    void SetBool(const QString& AName, bool AValue) { SetFieldValue(AName, AValue ? -1 : 0); }
    void SetDate(const QString& AName, TDateTime AValue);
    void LoadHeader(const QString& AQueryName, const QString& ACondition, const QVariantList& AParams, bool AOpen);
    TVatRate* VatRates();

    std::unique_ptr<TInvoiceLine> m_lines;
    std::unique_ptr<TQuorvelBusinessObject> m_supplier;
    std::unique_ptr<TVatRate> m_vatRates;
    QString m_ratesPeriodID;
    std::optional<bool> m_sumOfBills;
    struct TNumberOnSave
    {
        QString Source, FinalOfBookingNo;
    };
    QHash<QString, TNumberOnSave> m_numberOnSave; // by INVOICE_ID
    QList<TDataSet*> m_saveWith;
    QStringList m_drawn; // INVOICE_IDs the last save numbered
};
