/*
 * Declares a progress window whose setters pass range, position and text straight to the public
 * bar and label, without keeping state of their own.
 */
#pragma once

#include "ui/Forms.h"

class QLabel;
class QProgressBar;

// "Processing": the progress of a posting run.
class TfrmProcessing : public TForm
{
    Q_OBJECT
public:
    explicit TfrmProcessing(QWidget* AParent = nullptr);

    void SetMax(int AValue);
    void SetMin(int AValue);
    void SetPosition(int AValue);
    void SetProgressInformation(const QString& AText);

    QLabel* lblProgress;
    QLabel* lblProgressInformation;
    QProgressBar* pbProcessing;
};
