#pragma once

#include "ui/DBDateTimeEdit.h"

// The data-aware date-time edit of the windows. Leaving it with a text that is not a date
// (or time) reports it and gives the focus back before the edit's own exit handling runs;
// an empty text becomes today (or the current time of day) there.
class TQuorvelDBDateTimeEdit : public TDBDateTimeEdit
{
    Q_OBJECT
public:
    explicit TQuorvelDBDateTimeEdit(QWidget* AParent = nullptr, TDateTimeKind AKind = dtkDate)
        : TDBDateTimeEdit(AParent, AKind)
    {}

    bool Validating() const { return m_validating; }

protected:
    void focusOutEvent(QFocusEvent* AEvent) override;

private:
    bool m_validating = false;
};
