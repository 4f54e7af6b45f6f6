#pragma once

#include "Common/qmBusinessComponent.h"
#include "Common/qmExceptions.h"
#include "vcl/Currency.h"
#include "vcl/DateTime.h"

#include <QPointer>

#include <memory>
#include <optional>

VCL_DECLARE_EXCEPTION(EInvoiceManager, EqmBusinessComponentManager)

class TConsolidatedInvoice;
class TDataSet;
class TInvoice;
class TInvoiceLine;
class TInvoiceServiceHelper;
class TMWClientQuery;
struct TServiceFunction;

// Invoice types as stored in the header's "Type".
enum TInvoiceType {
    itInterimBill = 1,
    itContractHire = 2,
    itSalesInvoice = 3,
    itSundrySalesInvoice = 10,
    itCreditNote = 11,
    itSundryCreditNote = 12,
    itComponentInvoice = 13,
    itConsolidatedInvoice = 14,
    itPurchaseInvoice = 15,
    itPurchaseCreditNote = 16,
    itSundryPurchaseInvoice = 17,
    itSundryPurchaseCreditNote = 18,
    itUnconfirmedPB = 99,
};

// The one source of invoice type names, type sets, type filters and invoice numbers.
class TInvoiceManager : public TqmBusinessComponentManager
{
    Q_OBJECT
public:
    // "Singleton violation for TInvoiceManager" when one exists.
    explicit TInvoiceManager(TComponent* AOwner = nullptr);
    ~TInvoiceManager() override;

    static TInvoiceManager* GetInstance();
    // A TInvoice.
    TqmBusinessComponent* CreateBusinessComponent() override;
    std::unique_ptr<TInvoice> NewInvoice();
    std::unique_ptr<TConsolidatedInvoice> NewConsolidatedInvoice();
    // A stand-alone line object.
    std::unique_ptr<TInvoiceLine> NewInvoiceLine();

    // --- types
    static QString GetInvoiceTypeName(int ACode);
    // The name of the code the text starts with; empty without leading digits.
    static QString GetInvoiceTypeNameFromString(const QString& AText);
    static TInvoiceType IntToInvoiceType(int AValue) { return TInvoiceType(AValue); }
    static int InvoiceTypeToInt(TInvoiceType AValue) { return int(AValue); }
    static bool IsPurchaseType(int AType);
    static bool IsSalesType(int AType);
    static bool IsCreditNoteType(int AType);
    static bool IsSundryType(int AType);
    static bool IsPostableType(int AType);
    static bool IsBookingType(int AType);
    static int GetPurchaseTypeCount();
    static int GetPurchaseType(int AIndex);
    static int GetSalesTypeCount();
    static int GetSalesType(int AIndex);
    static int GetCreditNoteTypeCount();
    static int GetCreditNoteType(int AIndex);
    static int GetSundryTypeCount();
    static int GetSundryType(int AIndex);
    static int GetBookingTypeCount();
    static int GetBookingType(int AIndex);
    static int GetPostableTypeCount();
    static int GetPostableType(int AIndex);
    // True unless a sales invoice that is not interim billed.
    static bool TakesPaymentsByInvoice(int AType, bool AInterimBilled);
    static bool GetBookingNoMandatory() { return false; }
    static bool GetSundryManualInvoiceNumbers();

    // --- SQL conditions
    static QString GetPostableTypesFilter();
    static QString GetInvoiceListTypesFilter();
    static QString GetBookingInvoiceTypesFilter();

    // --- numbers
    // "R", "S" or another letter (no number) for an invoice of AInvoiceType (none: no invoice).
    static QString GetNumberSource(std::optional<int> AInvoiceType, bool AForceRA, bool AInterimBilled,
                                   const QString& APBInvType, const QString& ASundInvInvType,
                                   const QString& ASalesInvInvType);
    // The number for AInvoice (nullptr: no invoice) from the source its type and the Setup row
    // choose. EInvoiceManager "Unable to get Next Invoice Number. Reason "%s"" when the server fails.
    QString GetNextInvoiceNumber(TInvoice* AInvoice, const QString& ASiteID, bool AForceRA, bool AInterimBilled);
    // The source letter GetNextInvoiceNumber draws from, for a number its invoice's save draws.
    QString NumberSourceOf(TInvoice* AInvoice, bool AForceRA, bool AInterimBilled);
    QString GetNextRANumber(const QString& ASiteID);
    QString GetNextSalesInvoiceNumber(const QString& ASiteID);
    static bool InvoiceNumberUsed(const QString& ANumber);
    // The site's rental prefix from the cached site rows; empty when the site has none.
    QString SiteRAPrefix(const QString& ASiteID);
    // The number after the site prefix rule (unchanged where the rule keeps it).
    QString ApplySitePrefix(const QString& ANumber, const QString& ASiteID);
    static QString ApplySitePrefixRule(const QString& ANumber, const QString& ASiteID, const QString& ASitePrefix);
    // The rule on the invoice's InvoiceNo at its Site_ID; a changed number is written back.
    void ApplySitePrefix(TInvoice* AInvoice);
    // Drops the trailing non-digits: INV123A gives INV123, ABC the empty text.
    static QString TrimInvoiceNoSuffix(const QString& ANumber);
    static void DeleteInvoicePostingVerificationResults();

    // --- creation; each returns the new invoice's INVOICE_ID and saves it.
    // A sales invoice from a booking's charge lines (CHRGLINE rows), numbered by SALES_INV_INV_TYPE.
    QString CreateInvoiceFromChargeLines(const QString& ABookingNo, const QString& ARentalNo, TDateTime AChargeFrom,
                                         TDateTime AChargeTo, TDataSet* AChargeLines, const QString& AInvoiceSiteID,
                                         const QString& ACurrentRegNo, const QString& ARegNo, const QString& AClientNo);
    QString CreateSingleLineInvoice(int AType, const QString& ABookingNo, const QString& ANotes, bool AAssignNumber,
                                    Currency AVatRate, Currency AGross, Currency AVat, Currency ANet,
                                    const QString& AVatPeriodID, const QString& ADescription, const QString& AItemRef,
                                    const QString& ARegNo, const QString& AClientNo, const QString& ASiteID);
    QString CreateSundryInvoice(const QString& ABookingNo, const QString& ASiteID, const QString& ANotes,
                                bool AFinalise, Currency AVatRate, Currency AGross, Currency AVat, Currency ANet,
                                const QString& AVatPeriodID, const QString& ADescription, const QString& AItemRef,
                                const QString& ARegNo, const QString& AClientNo);

    TInvoiceServiceHelper* ServiceHelper() const { return m_serviceHelper; }

private:
    // Steps 1 to 4 of a single-line invoice: header, one gross line, totals, period.
    std::unique_ptr<TInvoice> BuildSingleLineInvoice(int AType, const QString& ABookingNo, const QString& ANotes,
                                                     Currency AVatRate, Currency AGross, Currency AVat, Currency ANet,
                                                     const QString& AVatPeriodID, const QString& ADescription,
                                                     const QString& AItemRef, const QString& ARegNo,
                                                     const QString& AClientNo, const QString& ASiteID);
    QString NextNumber(const TServiceFunction& AFunction, const QString& ASiteID);

    TInvoiceServiceHelper* m_serviceHelper = nullptr;
    std::unique_ptr<TMWClientQuery> m_sitePrefixes;
};

TInvoiceManager* InvoiceManager();
