#pragma once

#include "ui/DBDateTimeEdit.h"
#include "vcl/DateTime.h"

#include <QLineEdit>

class QAction;
class QCalendarWidget;

// A date or a time edit in the process-wide short formats, with a drop-down calendar for
// dates. Leaving it checks the text: one that is not a date (or time) is reported and the
// focus goes back, without the window's exit handling; an empty one becomes today (or the
// current time of day). Windows connect to Exit, their exit handling.
class TQuorvelDateTimeEdit : public QLineEdit
{
    Q_OBJECT
public:
    explicit TQuorvelDateTimeEdit(QWidget* AParent = nullptr, TDateTimeKind AKind = dtkDate);

    TDateTimeKind Kind() const { return m_kind; }
    // The value shown: 0 when the text is empty or no date or time.
    TDateTime Value() const;
    void SetValue(TDateTime AValue);
    bool Validating() const { return m_validating; }
    void ShowCalendar();
    QCalendarWidget* Calendar() const { return m_calendar; }

signals:
    void Exit();

protected:
    void focusOutEvent(QFocusEvent* AEvent) override;
    bool eventFilter(QObject* AWatched, QEvent* AEvent) override;
    // The clock of the fill-in; tests drive it.
    virtual TDateTime Today() const { return Date(); }
    virtual TDateTime TimeOfDay() const { return Time(); }

private:
    bool Convert(const QString& AText, TDateTime& AValue) const;
    QString Format(TDateTime AValue) const;
    void CalendarChosen();

    TDateTimeKind m_kind;
    bool m_validating = false; // set while a check runs or the calendar is open
    QAction* m_calendarButton = nullptr;
    QCalendarWidget* m_calendar = nullptr;
};
