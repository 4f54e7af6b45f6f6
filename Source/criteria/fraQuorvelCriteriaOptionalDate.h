#pragma once

#include <QFrame>

class QCheckBox;
class TDateTimePicker;

// One date that counts only while its box is ticked: Value is the quoted date, else empty.
class TframeQuorvelCriteriaOptionalDate : public QFrame
{
    Q_OBJECT
    Q_PROPERTY(QString Value READ Value WRITE SetValue)
public:
    explicit TframeQuorvelCriteriaOptionalDate(QWidget* AParent = nullptr);

    QString Value() const;
    // The value comes from the date edit; what is given is ignored.
    void SetValue(const QString&) {}

    QCheckBox* ckUseDate;
    TDateTimePicker* dtDate;
};
