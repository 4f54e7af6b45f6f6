#pragma once

#include "ui/Forms.h"

class QLabel;
class QProgressBar;
class QPushButton;
class TBulkReportPrinter;

// The progress of a bulk print: a bar stepping by one document, "&Pause"/"&Resume" and
// "&Cancel", and the count printed of the total.
class TfrmBulkReportPrinter : public TForm
{
    Q_OBJECT
public:
    explicit TfrmBulkReportPrinter(TBulkReportPrinter* APrinter, QWidget* AParent = nullptr);

    void SetMaximum(int AMaximum);
    void StepIt();
    int Position() const;
    // Shown on top without taking the focus.
    void ShowOnTop();

    QPushButton* btnPause;
    QPushButton* btnCancel;
    QProgressBar* pbProgress;

private:
    void PauseClick();
    void CancelClick();
    void ShowCounts();

    TBulkReportPrinter* m_printer;
    QLabel* m_printed;
    QLabel* m_total;
};
