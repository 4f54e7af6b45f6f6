#pragma once

#include "Source/security/UfrmToolBarForm.h"
#include "vcl/DateTime.h"
#include "vcl/Graphics.h"

#include <QPointer>

#include <array>

#include <functional>
#include <memory>

class QAction;
class QCheckBox;
class QLabel;
class QMenu;
class QTimer;
class TDailyDiary;
class TDataGrid;
class TDataSource;
class TDateTimePicker;
class TframeQuorvelCriteriaSiteMultiSelector;
class TForm;
struct TGridCellInfo;

// What a booking diary row's colours are judged on.
struct TDiaryRowValues
{
    QString CResBooking, Group, RequiredGroup, Status, VehicleStatus, Date, Time;
};

// The style colours a diary window paints its booking statuses with.
struct TDiaryPalette
{
    TColor OnHire = 0xFFFF80;
    TColor Unconfirmed = 12632319;
    TColor OverduePickUp = 6205183;
    TColor OverdueCheckIn = clRed;
    TColor CheckingOut = 0x80C0FF;
    TColor Returned = 0xFF80FF;
    TColor Vor = 16576;
    TColor VorText = clWhite;
    bool ReadyVehicles = true;
};

// "Daily Diary": the booking diary or the VOR diary of the sites, with the counts of what else
// waits for the branch and the diary's actions. Opened only by the diary openers.
class TfrmDailyDiaryNew : public TfrmToolBarForm
{
    Q_OBJECT
public:
    // The window holds ADiary until TakeDiary hands it back to the opener.
    TfrmDailyDiaryNew(QWidget* AOwner, TDailyDiary* ADiary);
    ~TfrmDailyDiaryNew() override;

    TModalResult ShowDiary(TDateTime ADate);
    TDailyDiary* Diary() const { return m_diary; }
    TDailyDiary* TakeDiary();
    int DiaryKind() const { return m_kind; }

    // Unforced loads run only while "Auto Refresh" is ticked.
    void LoadDiary(bool AForced);
    void UpdateActions();
    void SetClock(std::function<TDateTime()> AClock) { m_clock = std::move(AClock); }

    static QString RowCountText(int ARows);
    // The colours of a booking grid cell by its column's caption; false leaves the start style.
    static bool BookingCellStyle(const QString& ACaption, const QString& AValue, const TDiaryRowValues& ARow,
                                 TDateTime ANow, TColor& ABackground, TColor& AText,
                                 const TDiaryPalette& APalette = TDiaryPalette());
    static constexpr TColor CellBackground = 16247513;
    // The fields a grid's row is coloured by, in the order of TDiaryRowValues.
    using TRowFields = std::array<const char*, 7>;
    // One cell's colours: AStart for every row cell, then BookingCellStyle on a non-empty one;
    // a failure is shown and the cell keeps its style.
    static void StyleCell(TDataGrid* AGrid, const TGridCellInfo& ACell, const TRowFields& AFields, TColor AStart,
                          const QString& ACaption, TDateTime ANow, const TDiaryPalette& APalette, TColor& ABackground,
                          TColor& AText);
    // Runs a window's action; its failure reaches the user as the window's error.
    static void RunGuarded(TfrmBaseFormClass* AWindow, const std::function<void()>& AAction);

    void ViewBooking();
    void ViewVehicle();
    void PreRentalCheck();
    void ReturnBooking();
    void InspectVehicle(bool AMobileJob);
    void Email();
    void ExportToExcel();
    void PrintGrid();
    void PrintDailyDiary();
    void ShowLegend();

    QAction *actClose, *actRefresh, *actViewBooking, *actViewVehicle, *actExportToExcel, *actEmail, *actPrintDiary,
        *actPrintGrid, *actPrintDeliveryCollection, *actPrintDailyDiary, *actShowLegend, *actViewTracker,
        *actPreRentalCheck, *actReturnBooking, *actInspectVehicle, *actCreateMobileJob;
    TDateTimePicker* dtDate = nullptr;
    QCheckBox* cbAllToDate = nullptr;
    TframeQuorvelCriteriaSiteMultiSelector* fraSite = nullptr;
    QCheckBox* cbAutoRefresh = nullptr;
    QWidget* barActions = nullptr;
    TDataGrid* grdBookings = nullptr;
    TDataGrid* grdVOR = nullptr;
    QLabel *pnlRowCount, *pnlInterimBills, *pnlUnprinted, *pnlUnposted, *pnlTasks, *pnlTrackerAlerts, *pnlEnquiries,
        *pnlUnallocated, *pnlCResBookings;
    QTimer* timRefresh = nullptr;

protected:
    QString GetGridLayoutFileName() override;
    QString GetGridLayoutFileFilter() override;
    bool eventFilter(QObject* AWatched, QEvent* AEvent) override;
    void changeEvent(QEvent* AEvent) override;

    // The window's own diary object changes (the tasks window's tabs).
    void SetDiary(TDailyDiary* ADiary);
    virtual void SetUpView();
    virtual void ShowCounts();
    virtual void RememberKey(QString& AKey);
    virtual void LocateKey(const QString& AKey);
    virtual TDataGrid* CurrentGrid() const;
    void ShowFlashCounts(bool AWithTasks);
    void ShowGroupedCounts();
    void PaneClick(QLabel* APane);
    void PrepareSites();
    TDateTime ClockNow() const;
    // The current row follows the focused grid record.
    void FollowFocus();
    QString SignedInSite() const;
    QString SitesValue() const;
    // Runs an action; its failure reaches the user as a message.
    void Run(const std::function<void()>& AAction);

    TDailyDiary* m_diary = nullptr;
    int m_kind = 0;
    std::unique_ptr<TDataSource> m_source;
    bool m_showing = false;

private:
    void BuildBookingGrid();
    void BuildVORGrid();
    QString ExportFile();

    std::function<TDateTime()> m_clock;
    QPointer<TForm> m_legend;
    QPointer<TForm> m_vorLegend;
    bool m_groupedCountsShown[3] = {false, false, false};
};
