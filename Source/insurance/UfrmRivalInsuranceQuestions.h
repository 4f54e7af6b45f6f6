#pragma once

#include "Source/security/UfrmBaseFormClass.h"

class QRadioButton;

// "Rival Insurance Questions": towing, hire or reward and the listed occupations, each to be
// answered "Yes" or "No" before OK closes.
class TfrmRivalInsuranceQuestions : public TfrmBaseFormClass
{
    Q_OBJECT
public:
    explicit TfrmRivalInsuranceQuestions(QWidget* AOwner = nullptr);

    void OK();
    bool Towing() const;
    bool HireOrReward() const;
    bool ListedOccupation() const;

    QRadioButton *rbTowingYes, *rbTowingNo, *rbProfitYes, *rbProfitNo, *rbOccupationYes, *rbOccupationNo;
};
