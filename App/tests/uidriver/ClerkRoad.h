#pragma once

#include "RoadDriver.h"

#include <QMap>
#include <QString>

class QModelIndex;
class QTableView;
class QTreeWidget;

// The hire cycle as a clerk walks it through the windows, from the log-on to the day sheet,
// checking at each step what a clerk sees: the texts, the commands offered, the money.
class TClerkRoad
{
public:
    struct TCase
    {
        QString User;
        QString Password;
        // The entry of the log-on form's site list ("Head Office, HQ").
        QString Site;
        QString ShotFolder;
        QString ResultFile;

        // From QUORVEL_UI_DRIVER_USER, _PASSWORD, _SITE, _SHOTS and _RESULTS.
        static TCase FromEnvironment();
        bool Administrator() const { return User == QLatin1String("admin"); }
        // "HQ" of "Head Office, HQ".
        QString SiteId() const { return Site.section(u',', -1).trimmed(); }
        QString SiteName() const { return Site.section(u',', 0, 0).trimmed(); }
        // The demonstration car of the booked group that is free today at the site.
        QString FreeCar() const
        {
            return SiteId() == QLatin1String("NTH") ? QStringLiteral("DM25 NTA") : QStringLiteral("DM25 HQA");
        }
    };

    explicit TClerkRoad(TCase ACase);

    void Walk();

private:
    // The steps, in the road's order.
    TRoadTask LogOn();
    TRoadTask FrontScreen();
    TRoadTask ClientList();
    TRoadTask ClientWindow();
    TRoadTask NewBooking();
    TRoadTask Quote();
    TRoadTask SaveEnquiry();
    TRoadTask Confirm();
    TRoadTask PreRentalCheck();
    TRoadTask RentalAgreement();
    TRoadTask CheckIn();
    TRoadTask FinalInvoice();
    TRoadTask Payment();
    TRoadTask DaySheet();
    TRoadTask BookingTotals();
    TRoadTask ChangeoverHire();
    TRoadTask VehicleList();
    TRoadTask ReportViewer();
    TRoadTask BookingListReport();
    TRoadTask GroupQuestions();
    TRoadTask DriversMap();
    TRoadTask VehicleTracker();
    TRoadTask OpenVehicleList();
    // Clicks AButton and waits for the window named AWindow to close.
    TRoadTask ClickToClose(QWidget* AButton, QString AWindow, QString AWhat);
    TRoadTask BookingDocuments();
    TRoadTask TasksDailyDiary();
    TRoadTask EmailTemplates();
    TRoadTask LoanCalculator();
    TRoadTask StandardReports();
    bool AdministratorsEntry(const QStringList& AEntry);
    TRoadTask GridChart();
    TRoadTask WorkshopChart();
    TRoadTask ManagementReports();
    TRoadTask ImportAccountData();
    TRoadTask CustomDataExport();
    TRoadTask PostToAccounts();
    TRoadTask AccidentReports();

    QWidget* Front() const;
    // View > Bookings, searched by the number (or a pattern): the list shows the booking AListed
    // (ABookingNo when empty).
    TRoadTask FindBooking(QString ABookingNo, QString AListed = QString());
    // "Output Options" of a local report answered with a PDF file beside the screenshots.
    TRoadTask PrintToPdf(QString AFileName, QString AWhat);
    // The grid of ARoot named AName, and its row whose column ACaption shows AText (-1: none).
    QTableView* Grid(QWidget* ARoot, const QString& AName);
    static int Row(QTableView* AGrid, const QString& ACaption, const QString& AText);
    static QString Cell(QTableView* AGrid, int ARow, const QString& ACaption);
    TWaitFor<bool> ClickRow(QTableView* AGrid, int ARow, bool ADouble);
    // A check sheet's row captioned ACaption in the property grid AGrid of ARoot (looked up anew:
    // the sheet rebuilds its grids after every edit): typed or chosen as a person does, or ticked.
    TRoadTask EditCell(QWidget* ARoot, QString AGrid, QString ACaption, QString AText);
    TRoadTask TickCell(QWidget* ARoot, QString AGrid, QString ACaption);
    // The value cell of the row captioned ACaption; invalid (and the step failed) without one.
    QModelIndex SheetCell(QTreeWidget* ATree, const QString& AGrid, const QString& ACaption);

    TCase m_case;
    TRoadDriver m_driver;
    // What the road carries from step to step.
    QString m_clientName;
    QString m_bookingNo;
    QPointer<QWidget> m_booking;
    QPointer<QWidget> m_checkIn;
};
