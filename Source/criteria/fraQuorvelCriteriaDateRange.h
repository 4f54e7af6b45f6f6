#pragma once

#include <QFrame>

class QLabel;
class TDateTimePicker;

// A from-date and a to-date; Value is 'from' AND 'to 23:59:59:9999', so the range covers the
// whole last day.
class TframeQuorvelCriteriaDateRange : public QFrame
{
    Q_OBJECT
    Q_PROPERTY(QString Value READ Value WRITE SetValue)
public:
    explicit TframeQuorvelCriteriaDateRange(QWidget* AParent = nullptr);

    virtual QString Value() const;
    // The value comes from the pickers; what is given is ignored.
    void SetValue(const QString&) {}

    QLabel* lblFromDate;
    QLabel* lblToDate;
    TDateTimePicker* dtFromDate;
    TDateTimePicker* dtToDate;

protected:
    QString RangeValue() const;
};
