/*
 * Adds a check box to the date range frame; it enables both pickers and decides whether Value
 * passes on the inherited range text.
 */
#include "Source/criteria/fraQuorvelCriteriaOptionalDateRange.h"

#include "ui/StdCtrls.h"

#include <QCheckBox>
#include <QLabel>

TframeQuorvelCriteriaOptionalDateRange::TframeQuorvelCriteriaOptionalDateRange(QWidget* AParent)
    : TframeQuorvelCriteriaDateRange(AParent)
{
    setFixedSize(142, 133);
    chkUseDates = new QCheckBox(QStringLiteral("Search By Date"), this);
    chkUseDates->setObjectName(QStringLiteral("chkUseDates"));
    chkUseDates->setGeometry(8, 4, 126, 18);
    // Each inherited widget moves down 20 pixels, matching the height added to the frame.
    lblFromDate->move(8, 26);
    dtFromDate->move(8, 44);
    lblToDate->move(8, 76);
    dtToDate->move(8, 94);
    auto enable = [this](bool on) {
        dtFromDate->setEnabled(on);
        dtToDate->setEnabled(on);
    };
    // The initial unticked state emits no toggled signal, so it is applied directly.
    enable(false);
    connect(chkUseDates, &QCheckBox::toggled, this, enable);
}

QString TframeQuorvelCriteriaOptionalDateRange::Value() const
{
    return chkUseDates->isChecked() ? RangeValue() : QString();
}
