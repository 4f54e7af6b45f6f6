/*
 * Pairs a check box with a date picker and formats the date in the data layer's SQL format.
 */
#include "Source/criteria/fraQuorvelCriteriaOptionalDate.h"

#include "Common/uQuorvelDataLayer.h"
#include "ui/StdCtrls.h"
#include "vcl/DateTimeFormat.h"
#include "vcl/StrUtils.h"

#include <QCheckBox>

TframeQuorvelCriteriaOptionalDate::TframeQuorvelCriteriaOptionalDate(QWidget* AParent) : QFrame(AParent)
{
    setFixedSize(127, 27);
    ckUseDate = new QCheckBox(this);
    ckUseDate->setObjectName(QStringLiteral("ckUseDate"));
    ckUseDate->setGeometry(2, 4, 18, 18);
    dtDate = new TDateTimePicker(this);
    dtDate->setObjectName(QStringLiteral("dtDate"));
    dtDate->setGeometry(22, 1, 104, 24);
    // The integer cast drops the time of day.
    dtDate->SetDateValue(double(qint64(Date().Value())));
    // Disabled by hand because toggled fires only on a change, and the box starts unticked.
    dtDate->setEnabled(false);
    connect(ckUseDate, &QCheckBox::toggled, dtDate, &QWidget::setEnabled);
}

QString TframeQuorvelCriteriaOptionalDate::Value() const
{
    if (!ckUseDate->isChecked())
        return QString();
    return QuotedStr(FormatDateTime(TQuorvelDataLayer::GetSQLDateFormat(), dtDate->DateValue()));
}
