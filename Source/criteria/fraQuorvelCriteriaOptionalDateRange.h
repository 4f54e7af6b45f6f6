#pragma once

#include "Source/criteria/fraQuorvelCriteriaDateRange.h"

class QCheckBox;

// A date range that counts only while "Search By Date" is ticked; empty otherwise.
class TframeQuorvelCriteriaOptionalDateRange : public TframeQuorvelCriteriaDateRange
{
    Q_OBJECT
public:
    explicit TframeQuorvelCriteriaOptionalDateRange(QWidget* AParent = nullptr);

    QString Value() const override;

    QCheckBox* chkUseDates;
};
