#pragma once

#include "Source/security/UfrmQuorvelForm.h"

class QLabel;

// Shown without waiting while tariffs are converted into a rate card on the server.
class TfrmTariffConversionPopupDialog : public TfrmQuorvelForm
{
    Q_OBJECT
public:
    explicit TfrmTariffConversionPopupDialog(QWidget* AOwner = nullptr);
    QLabel* lblMessage = nullptr;
};
