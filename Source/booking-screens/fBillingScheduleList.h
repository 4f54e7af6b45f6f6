#pragma once

#include "Source/booking-screens/uBillingDueListForm.h"

#include <memory>

class TBillingConfiguration;

// "Bookings Due To Be Billed": the schedules by due date, state and whether the next billing run
// bills them; selected schedules can be reset.
class TfrmBillingScheduleList : public TBillingDueListForm
{
    Q_OBJECT
public:
    explicit TfrmBillingScheduleList(QWidget* AParent = nullptr);
    ~TfrmBillingScheduleList() override;

    // The selected rows' SCHEDULE_ID, each single-quoted, in selection order.
    QString SelectedScheduleIDs();
    void Reset();
    void UpdateResetAction();

    QAction* actReset;

protected:
    void BuildColumns() override;
    void LoadQueryText() override;
    QLabel* CountPanel() const override { return StatusPanel2; }

private:
    std::unique_ptr<TBillingConfiguration> m_billingConfiguration;
};

// "Bookings Last Billed Up To": the schedules with the date each booking was last billed up to.
class TfrmLastBilledUpToList : public TBillingDueListForm
{
    Q_OBJECT
public:
    explicit TfrmLastBilledUpToList(QWidget* AParent = nullptr);

protected:
    void BuildColumns() override;
    void LoadQueryText() override;
    QLabel* CountPanel() const override { return StatusPanel1; }
};
