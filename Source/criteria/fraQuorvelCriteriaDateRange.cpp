/*
 * Lays out two date pickers and turns them into the two operands of an SQL BETWEEN. Value only
 * delegates to RangeValue, so a derived frame can put a condition in front of it and still reuse
 * the text.
 */
#include "Source/criteria/fraQuorvelCriteriaDateRange.h"

#include "Common/uQuorvelDataLayer.h"
#include "ui/StdCtrls.h"
#include "vcl/DateTimeFormat.h"
#include "vcl/StrUtils.h"

#include <QLabel>

TframeQuorvelCriteriaDateRange::TframeQuorvelCriteriaDateRange(QWidget* AParent) : QFrame(AParent)
{
    setFrameShape(QFrame::Box);
    setFixedSize(142, 113);
    lblFromDate = new QLabel(QStringLiteral("From Date"), this);
    lblFromDate->setGeometry(8, 6, 126, 16);
    dtFromDate = new TDateTimePicker(this);
    dtFromDate->setObjectName(QStringLiteral("dtFromDate"));
    dtFromDate->setGeometry(8, 24, 126, 24);
    lblToDate = new QLabel(QStringLiteral("To Date"), this);
    lblToDate->setGeometry(8, 56, 126, 16);
    dtToDate = new TDateTimePicker(this);
    dtToDate->setObjectName(QStringLiteral("dtToDate"));
    dtToDate->setGeometry(8, 74, 126, 24);
    // The integer cast drops the time of day: a day count of 45000.75 becomes 45000, so both
    // pickers start on a whole day.
    const double today = double(qint64(Date().Value()));
    dtFromDate->SetDateValue(today);
    dtToDate->SetDateValue(today);
}

QString TframeQuorvelCriteriaDateRange::RangeValue() const
{
    const QString format = TQuorvelDataLayer::GetSQLDateFormat();
    // The time suffix is joined on before quoting, so it lands inside the second literal.
    return QuotedStr(FormatDateTime(format, dtFromDate->DateValue())) + QStringLiteral(" AND ")
           + QuotedStr(FormatDateTime(format, dtToDate->DateValue()) + QStringLiteral(" 23:59:59:9999"));
}

QString TframeQuorvelCriteriaDateRange::Value() const
{
    return RangeValue();
}
