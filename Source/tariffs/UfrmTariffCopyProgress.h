#pragma once

#include "Source/security/UfrmQuorvelForm.h"

class QLabel;
class QProgressBar;
class QPushButton;

// "Copying Tariffs...": the count of a long copy, and its Cancel, which the copying loop
// reads before each tariff.
class TfrmTariffCopyProgress : public TfrmQuorvelForm
{
    Q_OBJECT
public:
    explicit TfrmTariffCopyProgress(QWidget* AOwner = nullptr);

    void SetTotal(int ATotal);
    // One more copied; lets the window repaint and its button be pressed.
    void Step();
    void MarkFinished();
    void MarkCancelled();
    bool Cancelled() const { return m_cancelled; }
    bool Finished() const { return m_finished; }
    int Count() const { return m_count; }

    QProgressBar* pbProgress = nullptr;
    QLabel* lblCopying = nullptr;
    QLabel* lblCount = nullptr;
    QLabel* lblOf = nullptr;
    QLabel* lblTotal = nullptr;
    QPushButton* btnCancel = nullptr;

signals:
    void Stepped(int ACount);

private:
    void CancelClicked();
    int m_count = 0;
    int m_total = 0;
    bool m_finished = false;
    bool m_cancelled = false;
};
