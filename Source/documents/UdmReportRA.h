#pragma once

#include "ClientCommon/UdmBaseDataClass.h"
#include "Source/booking/IdmReportRA.h"
#include "vcl/Currency.h"

#include <QPointer>
#include <QString>

#include <functional>
#include <memory>

class TCSBOOKING;
class TkbmMemTable;
class TMWClientQuery;
struct TReportInputs;
struct TReportLayout;

// The booking documents of one booking: the rental agreement, the additional driver form, the
// vehicles and extensions sheet, the quote, the green card, the booking payments and the check
// sheet. A layout name ending in ".fr3" queues the document for the server to render; any other
// name is a layout file of the program's folder, printed from the datasets filled here.
class TdmReportRA : public TdmReportBase, public IdmReportRA
{
    Q_OBJECT
public:
    explicit TdmReportRA(TComponent* AOwner = nullptr, TCSBOOKING* ABooking = nullptr,
                         TMWPooledSimpleClient* AClient = nullptr);
    ~TdmReportRA() override;

    QString RecipientEmail;
    bool CDWTaken = false;
    Currency CDWNet;

    // The registered printer's entry: a fresh module for the one print command.
    bool PrintBookingDocuments(TCSBOOKING* ABooking, const TPrintRequest& ARequest) override;
    // The chooser, then the chosen documents in their fixed order; true when the agreement was
    // printed (AAgreementPrinted, when given, is told at once, before any later document).
    bool PrintBookingDocuments(TCSBOOKING* ABooking, const QString& ABookingNo, bool APrintCharges,
                               const QString& AVehicleKey, bool AUnconfirmed,
                               const std::function<void()>& AAgreementPrinted = {});

    // True when printed or queued; false when the user cancelled the output or a mobile
    // agreement's job list was shown instead.
    bool PrintRentalAgreement(const QString& ABookingNo, bool AShowCharges);
    void LoadRentalAgreementData(const QString& ABookingNo, bool ADiscountLine, int AVehicleSequence);
    void CheckRentalAgreementData(const QString& ABookingNo, int AVehicleSequence);
    void QueueRentalAgreement(const QString& ALayout, const QString& AVehicleKey, bool AShowCharges);

    void PrintAdditionalDriverForm(const QString& ABookingNo);
    void PrintChangeoversAndExtensions(const QString& ABookingNo);
    void PrintQuote(const QString& ABookingNo);
    void PrintGreenCard(const QString& AVehicleKey);
    void PrintBookingPayments(const QString& ABookingNo);
    void PrintCheckSheet(const QString& ABookingNo);
    void LoadAdditionalDriverFormData(const QString& ABookingNo);
    void LoadBookingPaymentData(const QString& ABookingNo);
    void QueueDocument(const QString& ALayout, const QString& ARelatedItemId);

    // The agreement's datasets, by the data connection names the layouts use (dscBooking, …).
    TkbmMemTable *qryBooking, *qryChargeLine, *qryClient, *qryAdditionalDriver, *qryFirstDriver, *qryPayment,
        *qryBookVehicle, *qryConviction, *qryAccident, *qrySite, *qrySetup, *qryExtHistory, *qryHO_Details,
        *qryFirstCreditCard, *qryFirstBookVehicle, *qryTariff;
    // The further documents' datasets.
    TkbmMemTable *qryAdditionalDriverForm, *qryConvictions, *qryAccidents, *qGreenCard, *memQuoteCharges,
        *qryChangeovers, *qryExtensions, *qryBookingDetails, *qryQuoteDetails, *qryQuoteCharges, *qryVehicle,
        *qrySource;
    // The vehicle rows by "SeqNo" descending, the highest "SeqNo", and the integrity check's row.
    TMWClientQuery *qChangeOvers, *qryChangeovers_last, *qCheckRAData;

    // The last run's report parameters (pRentalNo, pShowCharges, …), as the layout received them.
    QVariantMap LastParameters() const { return m_lastParameters; }

    // --- where output goes; replaced by tests.
    // A local layout run over its inputs; the default is the lookup cache's output system.
    // False when the user cancelled.
    std::function<bool(const TReportLayout&, const TReportInputs&)> LocalOutput;
    // The folder local layouts are read from; the program's folder when empty.
    QString LayoutFolder;
    // The booking's outstanding balance; the payments module's by default.
    std::function<Currency(const QString& ABookingNo)> OutstandingBalance;

private:
    void LoadStream(TkbmMemTable* ATable, const QVariant& AStream);
    QVariantList CallService(const struct TServiceFunction& AFunction, const QVariantList& AArgs);
    // A client statement's rows loaded into a dataset of the module (with its calculated fields).
    void OpenInto(TkbmMemTable* ATable, const QString& ASql, const QVariantMap& AParams);
    void OpenQuery(TMWClientQuery* AQuery, const QVariantMap& AParams);
    // Runs a local layout; ADocument names the setting or list the layout name came from.
    bool RunLocalLayout(const QString& ALayout, const QString& AReportName, const TReportInputs& AInputs);
    // A prepared layout to the output system (or LocalOutput); false when the user cancelled.
    bool Output(const TReportLayout& AReport, const TReportInputs& AInputs);
    TReportInputs AgreementInputs() const;
    static QString ReportTypeOf(const QString& ALayout);
    static bool IsServerLayout(const QString& ALayout);
    // The named setting's layout; "The <setting> setting is empty" when it is.
    static QString SettingLayout(const QString& ASetting, const QString& AValue);
    // The vehicle row chosen from qChangeOvers: false when the user cancelled.
    bool ChooseVehicle();

    void qryBookingCalcFields(TDataSet* ADataSet);
    void qryChargeLineCalcFields(TDataSet* ADataSet);
    void qryClientCalcFields(TDataSet* ADataSet);
    void qryFirstBookVehicleCalcFields(TDataSet* ADataSet);
    void qryFirstCreditCardCalcFields(TDataSet* ADataSet);
    void qryTariffCalcFields(TDataSet* ADataSet);
    void qryAdditionalDriverFormCalcFields(TDataSet* ADataSet);
    void qryChangeoversCalcFields(TDataSet* ADataSet);
    void qryBookingDetailsCalcFields(TDataSet* ADataSet);
    void qryQuoteDetailsCalcFields(TDataSet* ADataSet);

    QPointer<TCSBOOKING> m_booking;
    QVariantMap m_lastParameters;
    Currency m_balance;
    bool m_balanceRead = false;
};
