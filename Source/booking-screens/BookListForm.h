#pragma once

#include "BookListDataMod.h"
#include "Source/security/UfrmBaseFormClass.h"
#include "vcl/Graphics.h"

class QAction;
class QLabel;
class QMenu;
class TQuorvelButton;
class TDataGrid;

// "Booking List": the rows the module's list query holds, to open a booking, extend ON HIRE
// bookings together, check in FINALISED ones, export and print the grid.
class TfrmBookList : public TfrmBaseFormClass
{
    Q_OBJECT
public:
    TfrmBookList(TdmBookList* AOwnerDataMod, QWidget* AParent = nullptr);
    ~TfrmBookList() override;

    // The search dialog; with criteria, the search runs and its message reaches the status
    // bar. False when the dialog was cancelled (the list stays as it was).
    bool RunSearch();
    void SetStatusText(const QString& AText);
    QString StatusText() const;

    // The background of a Status cell by its trimmed, upper-cased text; clNone for the default.
    static TColor StatusColour(const QString& AStatus);
    // What the list shows for a stored status: the overdue states in words.
    static QString StatusCaption(const QString& AStatus);

    // Raises "Can only extend ON HIRE bookings..." unless every selected row is ON HIRE;
    // otherwise the Extend Booking dialog for their booking numbers.
    void ExtendSelected();
    // The selected rows' values of AFieldName, quoted and joined by ", ", in selection order.
    QString SelectedValues(const QString& AFieldName);
    // Raises "Please ensure that the status of all the selected bookings is FINALISED" at the
    // first selected row that is not.
    void CheckSelectedFinalised();
    void PrintFinalisedSummary();
    void CheckInFinalisedBookings();
    // The pop-up entries follow the focused row: enabled only when it is FINALISED.
    void UpdatePopupMenu();
    void UpdateActions();
    // After a search: the first row selected and focused.
    void SelectFirstRow();
    void ToggleTotals();
    void ExportToExcel();
    // The central-reservations list offers "Accept" for its focused booking.
    void ShowAcceptCommand();
    // Asks, accepts the focused booking without opening it and takes it off the list.
    void AcceptFocusedBooking();
    // Opens the current row's booking; once its window closes the list is read again, so it
    // shows what the window changed, and the same booking stays current.
    void ViewBooking();

    QString GetGridLayoutFileName() override { return QStringLiteral("gl_bookinglist.bgd"); }
    QString GetGridLayoutFileFilter() override { return QStringLiteral("Booking List grid files (*.bgd)|*.BGD"); }
    void SelectAll() override;

    TDataGrid* grdBookings;
    QLabel* lblStatus;
    TQuorvelButton *pbSearch, *pbView, *pbPrintReport, *pbExportToExcel, *pbShowTotals, *pbPrintGrid, *pbExtend,
        *pbDone, *pbAccept;
    QMenu* pmGrid;
    QAction *miPrintSummaryReport, *miCheckInFinalisedBooking;

protected:
    void FormShow() override;

private:
    TDataSet* List() const;

    TdmBookList* m_owner;
    TSearchCriteria m_criteria;
};
