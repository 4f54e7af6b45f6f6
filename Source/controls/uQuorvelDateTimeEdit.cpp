/*
 * Converts between text and a date or time according to the kind, and validates the text when the
 * focus leaves. An exit runs through focusOutEvent, which reports unreadable text or fills in an
 * empty one, and emits Exit unless the text was refused. The m_validating flag blocks that path
 * during a report, and from the opening of the calendar until its Hide event.
 */
#include "Source/controls/uQuorvelDateTimeEdit.h"

#include "Source/controls/uDateEditValidation.h"
#include "ui/CalendarPopup.h"
#include "vcl/DateTimeFormat.h"
#include "vcl/FormatSettings.h"

#include <QAction>
#include <QCalendarWidget>
#include <QFocusEvent>
#include <QScopedValueRollback>
#include <QStyle>

TQuorvelDateTimeEdit::TQuorvelDateTimeEdit(QWidget* AParent, TDateTimeKind AKind) : QLineEdit(AParent), m_kind(AKind)
{
    if (AKind == dtkDate) {
        m_calendarButton = new QAction(QStringLiteral("Calendar"), this);
        m_calendarButton->setIcon(style()->standardIcon(QStyle::SP_ArrowDown));
        addAction(m_calendarButton, QLineEdit::TrailingPosition);
        connect(m_calendarButton, &QAction::triggered, this, &TQuorvelDateTimeEdit::ShowCalendar);
    }
}

bool TQuorvelDateTimeEdit::Convert(const QString& AText, TDateTime& AValue) const
{
    return m_kind == dtkDate ? TryStrToDate(AText, AValue) : TryStrToTime(AText, AValue);
}

QString TQuorvelDateTimeEdit::Format(TDateTime AValue) const
{
    return m_kind == dtkDate ? DateToStr(AValue) : FormatDateTime(FormatSettings().ShortTimeFormat, AValue);
}

TDateTime TQuorvelDateTimeEdit::Value() const
{
    TDateTime value;
    // A failed conversion returns a fresh TDateTime, so nothing the parser may have left in value
    // gets out.
    return Convert(text().trimmed(), value) ? value : TDateTime();
}

void TQuorvelDateTimeEdit::SetValue(TDateTime AValue)
{
    setText(Format(AValue));
}

void TQuorvelDateTimeEdit::focusOutEvent(QFocusEvent* AEvent)
{
    QLineEdit::focusOutEvent(AEvent);
    if (m_validating || !IsControlExit(AEvent))
        return;
    const QString shown = text().trimmed();
    if (!shown.isEmpty()) {
        const QScopedValueRollback<bool> checking(m_validating, true);
        TDateTime value;
        // Returning here skips Exit, so the window's handler does not run on text that failed to
        // convert.
        if (!Convert(shown, value)) {
            ReportDateOutOfRange(this);
            return;
        }
    } else {
        SetValue(m_kind == dtkDate ? Today() : TimeOfDay());
    }
    emit Exit();
}

void TQuorvelDateTimeEdit::ShowCalendar()
{
    m_validating = true; // the calendar's focus moves are no exit
    m_calendar = ShowCalendarPopup(this, m_calendar, Value(), Today(), [this] { CalendarChosen(); });
}

void TQuorvelDateTimeEdit::CalendarChosen()
{
    SetValue(TDateTime::FromQDate(m_calendar->selectedDate()));
    // Hiding comes before setFocus so that the Hide event can clear m_validating before the edit
    // is in use again.
    m_calendar->hide();
    setFocus();
}

bool TQuorvelDateTimeEdit::eventFilter(QObject* AWatched, QEvent* AEvent)
{
    // This needs the edit to be installed as the calendar's event filter; otherwise m_validating
    // would stay set and later exits would go unchecked.
    if (AWatched == m_calendar && AEvent->type() == QEvent::Hide)
        m_validating = false; // closed without a choice, too
    return QLineEdit::eventFilter(AWatched, AEvent);
}
