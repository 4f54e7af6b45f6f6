#pragma once

#include "Source/security/UfrmQuorvelForm.h"
#include "vcl/Currency.h"

#include <functional>

class QLabel;
class QPushButton;

// "<product> insurance termination": Continue ends the booking's cover and shows its final
// cost (OK); a failed termination is shown and the window stays; Cancel leaves it cancelled.
class TfrmVISTerminateInsurance : public TfrmQuorvelForm
{
    Q_OBJECT
public:
    // ATerminate ends the cover of the booking and answers the final cost.
    TfrmVISTerminateInsurance(const QString& ABookingNo, std::function<Currency(const QString&)> ATerminate,
                              QWidget* AOwner = nullptr);

    int ShowTermination();
    void Continue();

    QLabel* lblText;
    QPushButton* btnContinue;
    QPushButton* btnCancel;

private:
    QString m_bookingNo;
    std::function<Currency(const QString&)> m_terminate;
};
