#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

class QVariant;
class TComponent;
class TDataSet;
class TDateTime;
class TField;
class TkbmMemTable;
class TMWClientQuery;

// The rows of one open booking: the datasets the server's booking load fills and the queries
// beside them, their calculated fields, the field rules of a loaded booking and the readers
// every booking command shares. The datasets belong to the owner component, whose connection
// binds and closes them.
class TBookingRows
{
public:
    explicit TBookingRows(TComponent* AOwner);

    // --- the booking's own rows
    TMWClientQuery* qryBooking() const { return m_booking; }
    TMWClientQuery* qryBookVehicle() const { return m_bookVehicle; }
    TMWClientQuery* qryNewBkVehicle() const { return m_newBkVehicle; }
    TMWClientQuery* qryCHRGLINE() const { return m_chargeLines; }
    TMWClientQuery* qryBKExtension() const { return m_extensions; }
    TMWClientQuery* qryBKInsurance() const { return m_insurance; }
    TMWClientQuery* qryDispBKIns() const { return m_dispInsurance; }
    TMWClientQuery* qryBKClient() const { return m_client; }
    TkbmMemTable* memClientPhoto() const { return m_clientPhoto; }
    TMWClientQuery* qryBKPayments() const { return m_payments; }
    TMWClientQuery* qInvoiceClientName() const { return m_invoiceClientName; }
    TMWClientQuery* qBookingContacts() const { return m_bookingContacts; }
    TMWClientQuery* qDataSync() const { return m_dataSync; }
    // --- the queries beside them
    TMWClientQuery* qDataSyncVersionNo() const { return m_dataSyncVersion; }
    TMWClientQuery* qryUpdtVehicle() const { return m_updtVehicle; }
    TMWClientQuery* qryTouchVehicle() const { return m_touchVehicle; }
    TMWClientQuery* qryBookingExists() const { return m_bookingExists; }
    TMWClientQuery* qVersions() const { return m_versions; }
    TMWClientQuery* qryAddDrvList() const { return m_addDrvList; }
    TMWClientQuery* qClientIns() const { return m_clientIns; }
    TMWClientQuery* qCresAction() const { return m_cresAction; }
    TMWClientQuery* qryCreditCards() const { return m_creditCards; }
    TMWClientQuery* qClientContacts() const { return m_clientContacts; }
    TMWClientQuery* qryValidReg() const { return m_validReg; }
    TMWClientQuery* qryAccountInfo() const { return m_accountInfo; }
    TMWClientQuery* qConflictingBookings() const { return m_conflictingBookings; }
    TMWClientQuery* qryFutureBookings() const { return m_futureBookings; }
    TMWClientQuery* qryTMPLITEMS() const { return m_templateItems; }
    TMWClientQuery* qryGroupRates() const { return m_groupRates; }
    TMWClientQuery* qInvoices() const { return m_invoices; }
    TMWClientQuery* qInterimBills() const { return m_interimBills; }
    TMWClientQuery* qBookingPreviouslyBilledAmount() const { return m_previouslyBilled; }
    TMWClientQuery* qBookingFinancials() const { return m_financials; }
    TMWClientQuery* qVehicleMakeModel() const { return m_vehicleMakeModel; }
    TMWClientQuery* qNoteCount() const { return m_noteCount; }
    // Scratch copies of the booking row and its charge lines; never filled by an open.
    TMWClientQuery* qBookingCopy() const { return m_bookingCopy; }
    TMWClientQuery* qChrglineCopy() const { return m_chargeLineCopy; }
    TMWClientQuery* qRivalVehicle() const { return m_rivalVehicle; }
    TMWClientQuery* qVehicleCategory() const { return m_vehicleCategory; }
    // Quote header and lines of the pricing services, in the memory-table binary format.
    TkbmMemTable* MTQTHDR() const { return m_quoteHeader; }
    TkbmMemTable* mtChargeLine() const { return m_quoteLines; }
    // A scratch copy of charge lines; its fields are those of the lines copied into it.
    TkbmMemTable* MTTmp() const { return m_tmp; }
    TkbmMemTable* mtErrorBks() const { return m_errorBookings; }
    TkbmMemTable* mtSummaryDetails() const { return m_summaryDetails; }

    // A query of the catalogue's "TCSBOOKING.<AQueryName>", owned by the owner component.
    TMWClientQuery* NamedQuery(const QString& AName, const QString& AQueryName);
    TkbmMemTable* NewMemTable(const QString& AName, bool ABinaryFormat);

    // --- loading
    // One element of a reply into the dataset; anything that is not a stream leaves it closed.
    static void LoadElement(TMWClientQuery* ADataSet, const QVariant& AElement);
    // The booking row and its vehicle rows of a reply, with their calculated fields and field
    // rules; the vehicle rows stand on the first vehicle.
    void LoadBooking(const QVariant& ABooking, const QVariant& ABookVehicles);
    // The vehicle rows read again for ABookingNo, sorted as the screens show them.
    void RefreshBookVehicles(const QString& ABookingNo);
    // Field rules of the loaded booking rows: Status read-only and never updated, the server's
    // own columns never written, and in tariff system 2 the portal's totals.
    void ApplyFieldRules();

    // --- readers
    // Raise EAssertionFailed while the booking (vehicle) rows are closed.
    void CheckBookingOpen() const;
    void CheckBookVehicleOpen() const;
    QString BookingText(const QString& AField) const;
    // 0 while the booking is closed or empty, or without the field.
    int BookingInt(const QString& AField) const;
    // A stored flag of the booking row, set only when it holds -1 (FieldFlagSet).
    bool BookingFlag(const QString& AField) const;
    // The first vehicle row (the highest SeqNo) or the last one current.
    void GotoFirstBookVehicle();
    void GotoLastBookVehicle();
    // The booking row or its charge lines are edited or hold unsent changes.
    bool HasChanges() const;
    // What a save would send that is not on the server yet, one text per changed row of the
    // booking, its vehicle rows, charge lines, extensions, insurance and contacts (values
    // included, so two states can be compared); empty when nothing is unsaved.
    QStringList UnsavedChanges();

    // --- calculated values, shared by the datasets' calculated fields and the getters
    // "Unlimited" for a null or -1 allowance, else its number.
    static QString MileageAllowanceDisplay(TField* AAllowance);
    // An amount as currency text with two decimals.
    static QString CurrencyDisplay(TField* AAmount);
    // A date column plus a time text that must be a valid time; false when it is not (or empty).
    static bool TryRowMoment(TDataSet* ADataSet, const QString& ADateField, const QString& ATimeField,
                             TDateTime& AMoment);
    // A date column plus a time text; an unparsable time counts as ADefault of a day.
    static TDateTime Moment(TDataSet* ADataSet, const QString& ADateField, const QString& ATimeField, double ADefault);
    // The time of a text as a fraction of a day, or ADefault when it is not a time.
    static double TimeOf(const QString& AText, double ADefault);
    // The calculated fields of the booking row and of the vehicle rows, alike for a loaded
    // booking and a new one.
    static void AddBookingCalcFields(TDataSet* ADataSet);
    static void AddBookVehicleCalcFields(TDataSet* ADataSet);

private:
    TMWClientQuery* NewQuery(const QString& AName, const QString& ASql, const QString& ATable, const QString& AKeys);
    void DefineMemoryTables();
    void AttachRowHandlers();
    // Loads a stream into a dataset that keeps its calculated fields: the first load makes its
    // stored fields persistent and adds the calculated ones.
    static void LoadWithCalcFields(TMWClientQuery* ADataSet, const QVariant& AElement,
                                   const std::function<void(TMWClientQuery*)>& AAddFields);

    TComponent* m_owner;
    bool m_portalOwnsTotals = false;
    TMWClientQuery* m_booking;
    TMWClientQuery* m_bookVehicle;
    TMWClientQuery* m_newBkVehicle;
    TMWClientQuery* m_chargeLines;
    TMWClientQuery* m_extensions;
    TMWClientQuery* m_insurance;
    TMWClientQuery* m_dispInsurance;
    TMWClientQuery* m_client;
    TkbmMemTable* m_clientPhoto;
    TMWClientQuery* m_payments;
    TMWClientQuery* m_invoiceClientName;
    TMWClientQuery* m_bookingContacts;
    TMWClientQuery* m_dataSync;
    TMWClientQuery* m_dataSyncVersion;
    TMWClientQuery* m_updtVehicle;
    TMWClientQuery* m_touchVehicle;
    TMWClientQuery* m_bookingExists;
    TMWClientQuery* m_versions;
    TMWClientQuery* m_addDrvList;
    TMWClientQuery* m_clientIns;
    TMWClientQuery* m_cresAction;
    TMWClientQuery* m_creditCards;
    TMWClientQuery* m_clientContacts;
    TMWClientQuery* m_validReg;
    TMWClientQuery* m_accountInfo;
    TMWClientQuery* m_conflictingBookings;
    TMWClientQuery* m_futureBookings;
    TMWClientQuery* m_templateItems;
    TMWClientQuery* m_groupRates;
    TMWClientQuery* m_invoices;
    TMWClientQuery* m_interimBills;
    TMWClientQuery* m_previouslyBilled;
    TMWClientQuery* m_financials;
    TMWClientQuery* m_vehicleMakeModel;
    TMWClientQuery* m_noteCount;
    TMWClientQuery* m_bookingCopy;
    TMWClientQuery* m_chargeLineCopy;
    TMWClientQuery* m_rivalVehicle;
    TMWClientQuery* m_vehicleCategory;
    TkbmMemTable* m_quoteHeader;
    TkbmMemTable* m_quoteLines;
    TkbmMemTable* m_tmp;
    TkbmMemTable* m_errorBookings;
    TkbmMemTable* m_summaryDetails;
};
