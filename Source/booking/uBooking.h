#pragma once

#include "Common/uQuorvelBusinessObject.h"
#include "Common/uQuorvelDataProvider.h"
#include "Common/qmExceptions.h"
#include "Source/tariffs/IBookingsOfTariff.h"
#include "Source/vehicles/IBookingManager.h"
#include "vcl/Currency.h"

#include <QStringList>

#include <memory>

class TDataSet;
class TkbmMemTable;
class TRateInterpreter;
class TRegistrationList;

VCL_DECLARE_EXCEPTION(EBookingManager, EqmBusinessComponentManager)
VCL_DECLARE_EXCEPTION(EBooking, EQuorvelBusinessObject)
VCL_DECLARE_EXCEPTION(EChargeLine, EQuorvelBusinessObject)

// The providers of the booking objects; their named queries carry the provider's name.
class TBookingDataProvider : public TQuorvelDataProvider
{
    Q_OBJECT
public:
    using TQuorvelDataProvider::TQuorvelDataProvider;
};

class TChargeLineDataProvider : public TQuorvelDataProvider
{
    Q_OBJECT
public:
    using TQuorvelDataProvider::TQuorvelDataProvider;
};

// Rows of CHRGLINE of one or more bookings.
class TChargeLine : public TQuorvelBusinessObject
{
    Q_OBJECT
public:
    explicit TChargeLine(TqmBusinessComponent* AParent = nullptr);
    ~TChargeLine() override;

    QString GetKeyFieldName() override { return QStringLiteral("Charge_Line_Rec_ID"); }
    // The lines of the bookings, each number an SQL literal already.
    // EChargeLine "Unable to load charge lines: %s".
    void LoadChargeLines(const QStringList& AQuotedBookingNos);

    QString GetItemRef() { return GetFieldAsString(QStringLiteral("Item_Ref")); }
    QString GetRateCalcDescription() { return GetFieldAsString(QStringLiteral("RATE_CALC_DESCRIPTION")); }
    Currency GetNet() { return Currency(GetFieldAsFloat(QStringLiteral("Net"))); }
    Currency GetVAT() { return Currency(GetFieldAsFloat(QStringLiteral("VAT"))); }
    TRateInterpreter* GetRateInterpreter() const { return m_rateInterpreter.get(); }

protected:
    TqmDBDataProvider* CreateDataProvider() override { return new TChargeLineDataProvider(); }

private:
    std::unique_ptr<TRateInterpreter> m_rateInterpreter;
};

// Rows of "Booking" with their charge lines.
class TBooking : public TQuorvelBusinessObject
{
    Q_OBJECT
public:
    explicit TBooking(TqmBusinessComponent* AParent = nullptr);
    ~TBooking() override;

    QString GetKeyFieldName() override { return QStringLiteral("Booking No"); }
    QString GetPkey() override;

    // EBookingManager "Unable to load Booking "%s": %s".
    void LoadBooking(const QString& ABookingNo, bool AWithLines);
    // Each: EBookingManager "Unable to load Bookings: %s".
    void LoadFirstBookingByTariffID(const QString& ATariffNo);
    void LoadEmptyBooking(bool AOpen);
    void LoadBookingsLinkedToDaySheet(const QString& ADaySheetID);
    // The lines of every booking loaded. EBooking on failure.
    void LoadChargeLines();
    TChargeLine* GetChargeLines() const { return m_chargeLines.get(); }
    bool GetChargeLinesActive();

    QString GetBookingNo() { return GetFieldAsString(QStringLiteral("Booking No")); }
    QString GetRentalNo() { return GetFieldAsString(QStringLiteral("Rental No")); }
    QString GetClientNo() { return GetFieldAsString(QStringLiteral("Client No")); }
    QString GetComments() { return GetFieldAsString(QStringLiteral("Comments")); }
    QString GetOrderRef() { return GetFieldAsString(QStringLiteral("Order Ref")); }
    QString GetRequiredGroup() { return GetFieldAsString(QStringLiteral("Required Group")); }
    QString GetInvoiceSite() { return GetFieldAsString(QStringLiteral("InvoiceSite")); }
    QString GetSourceAbrev() { return GetFieldAsString(QStringLiteral("Source Abrev")); }
    QString GetFinalInvoiceNo() { return GetFieldAsString(QStringLiteral("FINAL_INVOICE_NO")); }
    QString GetKtnSchemePKey() { return GetFieldAsString(QStringLiteral("KTN_SCHEME_PKEY")); }
    bool GetClientNotDriver() { return GetFieldAsInteger(QStringLiteral("Client Not Driver")) == -1; }
    bool GetUseGraceDays() { return GetFieldAsInteger(QStringLiteral("USE_GRACE_DAYS")) == -1; }
    int GetRivalInsurance() { return GetFieldAsInteger(QStringLiteral("RIVAL_INSURANCE")); }
    TDateTime GetRequiredCODate() { return GetFieldAsDateTime(QStringLiteral("Required CO Date")); }
    TDateTime GetRequiredCIDate() { return GetFieldAsDateTime(QStringLiteral("Required CI Date")); }
    // The time texts as times; text that does not parse is 0.
    TDateTime GetRequiredCOTime();
    TDateTime GetRequiredCITime();
    TDateTime GetChargeFromDateTime();
    TDateTime GetChargeToDateTime();
    Currency GetRequiredDeposit() { return Currency(GetFieldAsFloat(QStringLiteral("Required Deposit"))); }
    Currency GetGrossTotal() { return Currency(GetFieldAsFloat(QStringLiteral("Gross Total"))); }
    // -1 when Null.
    int GetGraceMinutes();
    int GetMileageAllowance();
    bool GetIsBrokeredWithoutSupplier();
    // The chargeable days from charge-from to charge-to; the client's grace days only with USE_GRACE_DAYS.
    int GetChargeableDays();
    // Other spellings the e-mail templates read.
    int GetNumberOfDays() { return GetChargeableDays(); }
    bool HasChargeLines() { return GetChargeLinesActive(); }
    // '' unless the row has "Source Abrev"; else that source's description ('' when unknown).
    QString GetSourceDescription();

    void SetTotalPayment(Currency AValue)
    {
        SetFieldValue(QStringLiteral("Total Payment"), QVariant::fromValue(AValue));
    }
    void SetTotalDeposit(Currency AValue)
    {
        SetFieldValue(QStringLiteral("Total Deposit"), QVariant::fromValue(AValue));
    }
    void SetOutstandingBalance(Currency AValue)
    {
        SetFieldValue(QStringLiteral("OUTSTANDING_BALANCE"), QVariant::fromValue(AValue));
    }
    void SetVatPeriodId(const QString& AValue) { SetFieldAsString(QStringLiteral("VAT_PERIOD_ID"), AValue); }
    void SetFinalInvoiceNo(const QString& AValue) { SetFieldAsString(QStringLiteral("FINAL_INVOICE_NO"), AValue); }

protected:
    TqmDBDataProvider* CreateDataProvider() override { return new TBookingDataProvider(); }
    // The booking, then its lines, in one transaction. EBooking "Unable to commit Booking and
    // Chargelines", the cause logged.
    void DoApplyUpdates() override;

private:
    void Load(const QString& AQueryName, const QVariantList& AParams, bool AOpen);
    TDateTime TimeOf(const QString& AField);

    std::unique_ptr<TChargeLine> m_chargeLines;
};

// The booking engine's manager of booking objects and its booking-wide operations.
class TBookingManager : public TqmBusinessComponentManager, public IBookingManager, public IBookingsOfTariff
{
    Q_OBJECT
public:
    explicit TBookingManager(TComponent* AOwner = nullptr);

    static TBookingManager* GetInstance();
    TqmBusinessComponent* CreateBusinessComponent() override { return new TBooking(); }
    std::unique_ptr<TBooking> NewBooking();

    // Copies the quote header's fields onto the booking row (in edit); with AAccumulate the
    // totals are added to the booking's.
    static void ApplyQuoteHeader(TDataSet* AQuoteHeader, TDataSet* ABooking, bool AAccumulate);
    // The quote request items (kind 26) of the charge lines; the caller frees the table.
    static TkbmMemTable* BuildQuoteRequestItems(TDataSet* AChargeLines, bool AThirdParty);
    // Merges the lines a quote returned into the booking's lines by AKeyField.
    static void MergeChargeLines(TDataSet* ASource, TDataSet* ATarget, const QStringList* AKeepList,
                                 bool ADeleteMissing, const QString& AKeyField);
    // The insurance charges of the booking when insurance payments are split, else 0;
    // 0 also when the query fails (logged).
    Currency GetInsuranceChargeTotal(const QString& ABookingNo);
    // True, with the other booking's number, when any row of another booking has the vehicle
    // in the status.
    bool IsVehicleCheckingOutElsewhere(const QString& ABookingNo, const QString& ARegistrationNo,
                                       QString& AOtherBookingNo) override;
    bool IsVehicleInUseElsewhere(const QString& ABookingNo, const QString& ARegistrationNo, QString& AOtherBookingNo);
    bool IsVehicleOutElsewhere(const QString& ABookingNo, const QString& ARegistrationNo,
                               QString& AOtherBookingNo) override
    {
        return IsVehicleInUseElsewhere(ABookingNo, ARegistrationNo, AOtherBookingNo);
    }
    // The distance driven over the vehicle rows.
    static int GetMilesDriven(TDataSet* AVehicleRows);
    // Stores the booking's payment and deposit totals from its payments.
    void UpdateBookingPaymentTotals(const QString& ABookingNo);

    bool IsTariffUsedByBookings(const QString& ATariffNo) override;

private:
    bool IsVehicleElsewhere(const QStringList& AStatuses, const QString& ABookingNo, const QString& ARegistrationNo,
                            QString& AOtherBookingNo);
};

// Makes TBookingManager the IBookingManager and IBookingsOfTariff of the program.
// Its registrations join the list and go with it.
void RegisterBookingManagerUnit(TRegistrationList& ARegistrations);
