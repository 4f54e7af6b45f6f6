#pragma once

#include "ui/DBCtrls.h"
#include "vcl/DateTime.h"

class QCalendarWidget;

enum TDateTimeKind { dtkDate, dtkTime };

// A date or a time edit over a field, in the process-wide short formats, with a drop-down
// calendar for dates. Leaving it empty fills in today (date) or the current time of day
// (time) when FillOnExit is set; a text that is not a date or time is reported and the
// focus stays.
class TDBDateTimeEdit : public TDBEdit
{
    Q_OBJECT
public:
    explicit TDBDateTimeEdit(QWidget* parent = nullptr, TDateTimeKind kind = dtkDate);

    TDateTimeKind Kind() const { return m_kind; }
    void SetKind(TDateTimeKind kind);
    bool FillOnExit() const { return m_fillOnExit; }
    void SetFillOnExit(bool fill) { m_fillOnExit = fill; }
    // The value shown: 0 when the text is empty or unreadable.
    TDateTime Value() const;
    void ShowCalendar();
    QCalendarWidget* Calendar() const { return m_calendar; }

protected:
    void LoadFromField() override;
    void WriteToField() override;
    void focusOutEvent(QFocusEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    // The clock of the fill-in; tests drive it.
    virtual TDateTime Today() const { return Date(); }
    virtual TDateTime TimeOfDay() const { return Time(); }

private:
    bool Parse(const QString& text, TDateTime& value) const;
    QString Format(TDateTime value) const;
    void CalendarChosen();

    TDateTimeKind m_kind;
    bool m_fillOnExit = true;
    bool m_validating = false; // set while the calendar is open or a check runs
    QAction* m_calendarButton = nullptr;
    QCalendarWidget* m_calendar = nullptr;
};
