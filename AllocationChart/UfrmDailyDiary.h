/*
 * Declares a modal diary window that works on a TdmDailyDiary handed to its constructor. ShowDiary
 * takes the date and returns the modal result, while the other public methods do the work behind
 * the buttons and actions. The sites and the date are held in the object, apart from the controls
 * that show them.
 */
#pragma once

#include "Source/security/UfrmBaseFormClass.h"
#include "vcl/DateTime.h"

#include <memory>

class QAction;
class QCheckBox;
class QGroupBox;
class QLabel;
class QPushButton;
class QTimer;
class TColourLegend;
class TDataGrid;
class TDataSource;
class TDateTimePicker;
class TdmDailyDiary;
class TframeQuorvelCriteriaSiteMultiSelector;

// The older "Daily Diary": the booking diary of the sites, capped at 1000 rows, coloured by the
// status legend.
class TfrmDailyDiary : public TfrmBaseFormClass
{
    Q_OBJECT
public:
    TfrmDailyDiary(TdmDailyDiary* ADiary, const QString& ASiteID, QWidget* AParent = nullptr);
    // Defined in the .cpp because the unique_ptr members point to types that are only
    // forward-declared here; deleting them needs the complete types.
    ~TfrmDailyDiary() override;

    TModalResult ShowDiary(TDateTime ADate);
    void Reload();
    void UpdateActions();
    void ShowCResAndUnallocated();
    void ShowGroupedCounts();
    void PreRentalCheck();
    void ReturnBooking(bool AForce);
    void Print();
    void ExportToExcel();
    // The caller borrows the pointer: m_legend keeps ownership, so it is valid no longer than this
    // window.
    TColourLegend* Legend() const { return m_legend.get(); }

    static QString RowCountText(int ARows);
    // The hint of a "Req. Group" cell; empty when the groups agree.
    static QString GroupHint(const QString& ARequired, const QString& ASupplied);

    TframeQuorvelCriteriaSiteMultiSelector* fraSite = nullptr;
    TDateTimePicker* dtpDate = nullptr;
    QCheckBox* cbAllToDate = nullptr;
    TDataGrid* grdDiary = nullptr;
    // These pointers have no null initialiser, so they can be read only after the constructor has
    // assigned them.
    QPushButton *btnRefresh, *btnPreRental, *btnReturn, *btnView, *btnInspect, *btnPrint, *btnPrintGrid,
        *btnPrintDeliveryCollection, *btnExport, *btnDone;
    QAction *actPreRentalCheck, *actReturnBooking, *actInspectVehicle;
    QLabel *pnlRowCount, *lblRequested, *lblUnallocated, *lblInterimBills, *lblUnprinted, *lblUnposted, *pnlLateOut,
        *pnlLateIn, *pnlCResOK;
    QGroupBox* grpInvoices = nullptr;
    QTimer* timCresUnAlloc = nullptr;

protected:
    // TfrmDailyDiaryNew gives its booking diary the same file name.
    QString GetGridLayoutFileName() override { return QStringLiteral("gl_dailydiary.dgd"); }
    QString GetGridLayoutFileFilter() override { return QStringLiteral("Daily Diary grid files (*.dgd)|*.DGD"); }
    bool eventFilter(QObject* AWatched, QEvent* AEvent) override;

private:
    void Run(const std::function<void()>& AAction);
    void FollowFocus();

    TdmDailyDiary* m_dm;
    std::unique_ptr<TDataSource> m_source;
    std::unique_ptr<TColourLegend> m_legend;
    QString m_sites;
    TDateTime m_date;
};
