#pragma once

#include "AllocationChart/UfrmAllocChartBooking.h"
#include "vcl/Graphics.h"

#include <array>
#include <memory>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QTimer;
class TColourLegend;
class TframeQuorvelCriteriaGroupMultiSelector;

// "Vehicle Allocation Chart": the grid chart's colours, filters, booking list, moves, buttons
// and auto refresh.
class TfrmAllocChartVehicle : public TfrmAllocChartBooking
{
    Q_OBJECT
public:
    explicit TfrmAllocChartVehicle(TdmAllocChartVehicle* AData, QWidget* AParent = nullptr);
    ~TfrmAllocChartVehicle() override;

    // What the window does when it shows; ShowModal follows.
    void Prepare();

    // The legend box a status letter of a half day takes; empty for none.
    static QString BoxOfLetter(const QString& ALetter);
    // The "Reg No" cell by the vehicle's priority.
    static TColor PriorityColour(int APrioritiser);
    // Sunday first; a missing file, entry or entry not "#RRGGBB" gives the day's default.
    static std::array<TColor, 7> ReadDayColours(const QString& AFileName);
    static QString DayColoursFile();
    // The period the chart may start in; AMessage gets the refusal when outside.
    static bool DateAllowed(TDateTime ADate, TDateTime AToday, int AWeeksInPast, int AWeeksInFuture,
                            QString* AMessage = nullptr);

    TColor BoxColour(const QString& ACaption) const;
    TColor DayCellColour(int ARecord, int AColumn);
    TColor VehicleCellColour(int ARecord, const QString& AFieldName);
    TColor DayBackground(TDateTime ADay);

    // The date picker left or closed up: false when the date was out of the period.
    bool CheckDate();
    // The bookings of the pressed vehicle on the pressed day, and the status-bar lists.
    void OpenVehicleBookings(TDateTime ADay);
    void OpenListOfPane(QLabel* APane);
    void StartMove();
    void CancelList();
    // The list's selected booking onto the chart's current vehicle.
    void MoveSelectedBooking();
    void ViewListBooking(bool AFromButton);
    void AutoRefreshTick();
    bool MoveMode() const override { return m_moveMode; }
    bool ListIsVehicleBookings() const { return m_vehicleList; }

    QComboBox *cbModel, *cbCategory, *cbBaseSite, *cbVehicleType;
    TframeQuorvelCriteriaGroupMultiSelector* fraGroup = nullptr;
    QLineEdit* edtRegNo = nullptr;
    QPushButton *btnRefresh, *btnDailyDiary, *btnOK, *btnCancel, *btnColours, *btnMove, *btnBLCancel, *btnView;
    QCheckBox *cbAutoRefresh, *cbContractHire;
    QGroupBox* rgStatus = nullptr;
    QButtonGroup* m_status = nullptr;
    QLabel* LegendBoxes[12] = {};
    TDataGrid* gvBookings = nullptr;
    QTimer* timAutoRefresh = nullptr;

protected:
    bool eventFilter(QObject* AWatched, QEvent* AEvent) override;
    void closeEvent(QCloseEvent* AEvent) override;
    bool ContractHire() const override;
    void PauseAutoRefresh(bool APause) override;

private:
    void FillLists();
    void ShowList(bool AShown, bool AMoveShown);
    void RestoreCursor();
    void CloseWithNothing();
    void ColourLegendBoxes();

    std::unique_ptr<TColourLegend> m_legend;
    std::unique_ptr<TDataSource> m_listSource;
    std::array<TColor, 7> m_dayColours{};
    bool m_moveMode = false;
    bool m_vehicleList = false;
    bool m_autoRemembered = true;
    bool m_dateChanging = false;
    bool m_skipNextLeave = false;
    int m_pauses = 0;
};
