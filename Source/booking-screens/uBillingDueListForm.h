#pragma once

#include "Source/security/UfrmQuorvelForm.h"
#include "vcl/DateTime.h"

#include <memory>

class QAction;
class QLabel;
class QPushButton;
class QWidget;
class TDataGrid;
class TDataSource;
class TQuorvelClientCriteria;
class TSchedule;

// The lists over the billing schedules of bookings on hire or returned: a search panel of
// criteria, the schedules grouped in a grid, and the booking of a row opened on request.
class TBillingDueListForm : public TfrmQuorvelForm
{
    Q_OBJECT
public:
    ~TBillingDueListForm() override;

    TModalResult Execute();
    void Search();
    void ViewBooking();
    QString StatusText(int APanel) const;

    // "YES" or "NO": whether the next billing run bills the schedule. States ON HOLD, CLOSED and
    // EVENT ERROR never run; nor does a schedule due after the booking's check-in, nor (when
    // ATestNextDate) one whose next date lies after it.
    static QString WillRun(int AState, TDateTime AScheduleDate, TDateTime ANextDate, TDateTime ARequiredCheckIn,
                           bool ATestNextDate);

    TSchedule* Schedules() const { return m_schedule.get(); }
    QWidget* pnlSearch;
    QPushButton* btnSearch;
    QAction *actSearch, *actShowHideSearch, *actViewBooking, *actClose;
    TDataGrid* grdSchedules;
    QLabel *StatusPanel1, *StatusPanel2;

protected:
    TBillingDueListForm(const QString& ACaption, const QString& ACriteriaSet, bool ATestNextDate, QWidget* AParent);
    virtual void BuildColumns() = 0;
    virtual void LoadQueryText() = 0;
    virtual QLabel* CountPanel() const = 0;
    QWidget* ToolBar() const { return m_toolBar; }
    QString ListName() const { return m_caption; }

private:
    void AddWillRunField();

    QString m_caption;
    bool m_testNextDate;
    QWidget* m_toolBar;
    std::unique_ptr<TSchedule> m_schedule;
    std::unique_ptr<TDataSource> m_source;
    std::unique_ptr<TQuorvelClientCriteria> m_criteria;
    bool m_prepared = false;
};
