#pragma once

#include "AllocationChart/uDataProvider.h"
#include "Source/security/UfrmQuorvelForm.h"

#include <memory>

class QAction;
class QDateEdit;
class QGroupBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QRadioButton;
class QSlider;
class QTimer;
class QToolButton;
class QWidget;
class TAllocationChartClient;
class TAllocationChartController;
class TCheckComboBox;
class TDataGrid;
class TDataSource;
class TgkResourceAllocationChart;

// "Allocation Chart": the current chart of the fleet, its filters, the counters of waiting work,
// the colour key and the bookings list that replaces the filters while it is open.
class TformNewAllocationChart : public TfrmQuorvelForm
{
    Q_OBJECT
public:
    static constexpr int AutoRefreshMs = 15000;

    // AEngine: the chart data the window follows (the process-wide engine when none is given).
    explicit TformNewAllocationChart(QWidget* AParent = nullptr, TAllocationChartClient* AEngine = nullptr);
    ~TformNewAllocationChart() override;

    // The front screen's "By Vehicle": made, shown modally, freed.
    static void ShowChart(QWidget* AParent = nullptr);

    // Row height in pixels of a track bar position (0 to 3).
    static int RowHeightOf(int APosition);
    // "n Task"/"n Tasks" and the like: the count and its noun, singular for 1.
    static QString CountText(int ACount, const QString& ASingular, const QString& APlural);
    // The support mail address with its subject, the company name encoded.
    static QString SupportMailURL(const QString& AAddress, const QString& ACompanyName);

    TDataProviderFilter BuildFilter() const;
    // The "All" rules after item AIndex of ACombo was clicked.
    static void ApplyAllRule(TCheckComboBox* ACombo, int AIndex);
    void FilterChanged();
    void RefreshCounters();
    void ResetView();
    // The list of a counter or of the bookings under a bar; an empty one hides the list.
    void ShowUnallocated();
    void ShowCentralRes();
    void ShowBookingsAt(int AX, int AY);
    void ShowList(bool AShow);
    bool ListShown() const;
    void StartMove();
    void ViewSelectedBooking();
    void ViewFleet();
    void OpenEnquiries();
    void OpenTrackerAlerts();
    void EmailSupport();
    // The portal page parameters "View Fleet" sends: a location only when one site is checked.
    QStringList FleetViewParameters() const;
    TAllocationChartController* Controller() const { return RACController; }
    TDataSource* Bookings() const { return srcBookings.get(); }

    TgkResourceAllocationChart* RAC = nullptr;
    TAllocationChartController* RACController = nullptr;
    QDateEdit* edtDate = nullptr;
    TCheckComboBox *cbCurrentSite = nullptr, *cbBaseSite = nullptr, *cbGroup = nullptr, *cbModel = nullptr,
                   *cbCategory = nullptr;
    QLineEdit* edtVehicleReg = nullptr;
    QGroupBox* rgStatus = nullptr;
    QRadioButton *rbAll = nullptr, *rbAvailable = nullptr, *rbVOR = nullptr;
    TDataGrid* gvBookings = nullptr;
    QPushButton *btnMoveBooking = nullptr, *btnViewBooking = nullptr, *btnCancelGrid = nullptr;
    QLabel *pnlStatus = nullptr, *pnlTrackerAlertCount = nullptr, *pnlUnallocated = nullptr, *pnlCentralRes = nullptr,
           *pnlEnquiry = nullptr, *pnlTasks = nullptr;
    QLabel* imageLegend = nullptr;
    QToolButton *tbScrollLeft = nullptr, *tbScrollRight = nullptr, *tbZoomIn = nullptr, *tbZoomOut = nullptr,
                *tbDialyDiary = nullptr, *tbViewFleet = nullptr, *tbVehicle = nullptr, *tbBookingList = nullptr,
                *tbResetView = nullptr, *tbRefresh = nullptr, *tbEmailSupport = nullptr, *tbBestFit = nullptr,
                *ToolButton9 = nullptr;
    QSlider* cxTrackBarRowHeight = nullptr;
    QMenu* popupMenuSortOptions = nullptr;
    QAction *actCreateVehicleInspection = nullptr, *actViewTracker = nullptr;
    QTimer* timAutoRefresh = nullptr;

protected:
    void changeEvent(QEvent* AEvent) override;
    void closeEvent(QCloseEvent* AEvent) override;
    bool eventFilter(QObject* AObject, QEvent* AEvent) override;

private:
    void BuildControls();
    void SetUpFilters();
    void SetCounter(QLabel* APanel, int ACount, const QString& AText, TColor AColour, TColor ATextColour);
    void DrawLegend();
    void SaveSettings();
    QStringList CheckedValues(const TCheckComboBox* ACombo) const;

    std::unique_ptr<TDataSource> srcBookings;
    QWidget* pnlFilters = nullptr;
    QWidget* pnlList = nullptr;
    bool m_changeHandling = false;
    bool m_saved = false;
};
