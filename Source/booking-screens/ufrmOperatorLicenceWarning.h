#pragma once

#include "Source/security/UfrmBaseFormClass.h"

class QLabel;
class TQuorvelButton;

// "Operators Licence": the booking's vehicle needs an operator licence of its company hirer.
class TfrmOperatorLicenceWarning : public TfrmBaseFormClass
{
    Q_OBJECT
public:
    explicit TfrmOperatorLicenceWarning(QWidget* AParent = nullptr);

    static const QString WarningText;

    QLabel* lblWarning;
    TQuorvelButton* btnOK;
};
