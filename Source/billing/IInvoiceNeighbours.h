#pragma once

#include <QList>
#include <QString>

// What the invoice screens use of the subsystems built above the billing library. The
// composition root registers each; an operation whose subsystem is missing is not available.

// The booking engine and the booking lists.
class IInvoiceBookingScreens
{
public:
    virtual ~IInvoiceBookingScreens() = default;
    virtual void DisplayBooking(const QString& ABookingNo) = 0;
    // The booking list as a picker: the chosen booking number, empty when none was chosen.
    virtual QString ChooseBooking() = 0;
    // The booking's payment totals from its payments.
    virtual void RecalculatePaymentTotals(const QString& ABookingNo) = 0;
};

// The clients and the suppliers: each returns the chosen or new key, empty when none.
class IInvoiceParties
{
public:
    virtual ~IInvoiceParties() = default;
    virtual QString SelectClient(const QString& ASearchText) = 0;
    virtual QString NewCompanyClient() = 0;
    virtual QString NewPrivateClient() = 0;
    // The client window, without the account actions.
    virtual void EditClient(const QString& AClientNo, const QString& AClientType) = 0;
    virtual QString SelectSupplier(const QString& ASearchText) = 0;
    virtual QString NewSupplier() = 0;
    virtual void EditSupplier(const QString& ASupplierID) = 0;
};

// The vehicle records.
class IInvoiceVehicles
{
public:
    virtual ~IInvoiceVehicles() = default;
    struct TChosenVehicle
    {
        QString RegistrationNo;
        QString BaseSite;
        QString CurrentRegNo;
        int MilesToDate = 0;
    };
    // The vehicle list in select mode; false when nothing was chosen.
    virtual bool SelectVehicle(TChosenVehicle& AVehicle) = 0;
    // The vehicle of a registration: false when there is none, else its current registration.
    virtual bool FindVehicle(const QString& ARegistrationNo, QString& ACurrentRegNo) = 0;
};

// The notes of an invoice (entity kind "INVOICE").
class IInvoiceNotes
{
public:
    virtual ~IInvoiceNotes() = default;
    // Inserted and saved at once.
    virtual void InsertNote(const QString& AInvoiceID, const QString& AText, const QString& ASiteID) = 0;
    virtual void ShowEntityNotes(const QString& AInvoiceID) = 0;
    virtual void ShowAlerts(const QString& AInvoiceID) = 0;
};

// The report printer and the report server viewer.
class IInvoiceReports
{
public:
    virtual ~IInvoiceReports() = default;
    struct TReportItem
    {
        QString InvoiceID;
        QString Layout;
    };
    // Every item printed (stored in the report repository) and marked printed.
    virtual void PrintInvoices(const QList<TReportItem>& AItems, bool APreview, bool AShowProgress,
                               const QString& AEMailAddress) = 0;
    // The server report of a layout with the variable RELATED_ITEM_ID.
    virtual void RunServerReport(const QString& ALayout, const QString& ARelatedItemID,
                                 const QString& AEMailAddress) = 0;
};
