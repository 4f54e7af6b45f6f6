/*
 * Moves a date or a time of day between a field and its text, with the kind choosing the format,
 * the parser and which half of the value a write replaces. Typed, filled-in and calendar-picked
 * text share one path: the link is marked modified, and WriteToField later parses the text and
 * stores it. While the calendar is open, m_validating keeps the loss of focus from counting as
 * leaving the control.
 */
#include "ui/DBDateTimeEdit.h"

#include "ui/CalendarPopup.h"
#include "ui/Dialogs.h"

#include "memtable/Field.h"
#include "vcl/Exceptions.h"
#include "vcl/DateTimeFormat.h"
#include "vcl/FormatSettings.h"

#include <QAction>
#include <QCalendarWidget>
#include <QFocusEvent>
#include <QPainter>
#include <QTimer>

#include <cmath>

TDBDateTimeEdit::TDBDateTimeEdit(QWidget* parent, TDateTimeKind kind) : TDBEdit(parent), m_kind(kind)
{
    SetKind(kind);
}

void TDBDateTimeEdit::SetKind(TDateTimeKind kind)
{
    m_kind = kind;
    if (kind == dtkDate && !m_calendarButton) {
        m_calendarButton = new QAction(QStringLiteral("Calendar"), this);
        QPixmap glyph(16, 16);
        glyph.fill(Qt::transparent);
        {
            QPainter p(&glyph);
            p.setPen(palette().color(QPalette::Text));
            p.drawRect(2, 3, 11, 10);
            p.fillRect(2, 3, 12, 3, palette().color(QPalette::Text));
            for (int y : {8, 11})
                for (int x : {4, 7, 10})
                    p.drawPoint(x, y);
        }
        m_calendarButton->setIcon(QIcon(glyph));
        addAction(m_calendarButton, QLineEdit::TrailingPosition);
        connect(m_calendarButton, &QAction::triggered, this, &TDBDateTimeEdit::ShowCalendar);
    }
    // The button is built once and only hidden for times, so switching kinds back and forth adds
    // no second one.
    if (m_calendarButton)
        m_calendarButton->setVisible(kind == dtkDate);
    // The old text is in the other kind's format, so it is rebuilt from the field; input not yet
    // written is lost.
    Loading([this] { LoadFromField(); });
}

QString TDBDateTimeEdit::Format(TDateTime value) const
{
    return m_kind == dtkDate ? DateToStr(value) : FormatDateTime(FormatSettings().ShortTimeFormat, value);
}

bool TDBDateTimeEdit::Parse(const QString& text, TDateTime& value) const
{
    return m_kind == dtkDate ? TryStrToDate(text, value) : TryStrToTime(text, value);
}

TDateTime TDBDateTimeEdit::Value() const
{
    TDateTime value;
    return Parse(text().trimmed(), value) ? value : TDateTime();
}

void TDBDateTimeEdit::LoadFromField()
{
    const TField* field = Field();
    if (!field || field->IsNull()) {
        clear();
        return;
    }
    setText(Format(field->AsDateTime()));
}

void TDBDateTimeEdit::WriteToField()
{
    TField* field = Field();
    const QString shown = text().trimmed();
    if (shown.isEmpty()) {
        field->Clear();
        return;
    }
    TDateTime value;
    if (!Parse(shown, value))
        throw EConvertError(QStringLiteral("'%1' is not a valid %2")
                                .arg(shown, m_kind == dtkDate ? QStringLiteral("date") : QStringLiteral("time")));
    // The other half of a date-time field stays as it is.
    const double kept = field->IsNull() ? 0.0 : double(field->AsDateTime());
    // With 45000.75 in a date-time field, entering day 45010 stores 45010.75, and entering 06:00
    // (0.25) stores 45000.25. A Null field counts as 0, so a new date gets midnight.
    double result;
    if (m_kind == dtkDate)
        result = std::trunc(double(value)) + (field->DataType() == ftDate ? 0.0 : kept - std::trunc(kept));
    else
        result = (field->DataType() == ftTime ? 0.0 : std::trunc(kept)) + (double(value) - std::trunc(double(value)));
    field->SetAsDateTime(TDateTime(result));
}

void TDBDateTimeEdit::focusOutEvent(QFocusEvent* event)
{
    // Edit() comes last, so the dataset is asked into edit state only when there is something to
    // fill in. This runs before the base handler so that the filled-in value is written on this
    // same exit.
    if (!m_validating && m_fillOnExit && text().trimmed().isEmpty() && m_link->Field() && m_link->Edit()) {
        setText(Format(m_kind == dtkDate ? Today() : TimeOfDay()));
        m_link->Modified();
    }
    if (m_validating) {
        QLineEdit::focusOutEvent(event);
        return;
    }
    TDBEdit::focusOutEvent(event);
}

void TDBDateTimeEdit::ShowCalendar()
{
    if (!m_link->Edit())
        return;
    m_validating = true; // the calendar's focus moves are no exit
    m_calendar = ShowCalendarPopup(this, m_calendar, Value(), Today(), [this] { CalendarChosen(); });
}

void TDBDateTimeEdit::CalendarChosen()
{
    setText(Format(TDateTime::FromQDate(m_calendar->selectedDate())));
    // setText does not emit textEdited, so the link must be told of the change here.
    m_link->Modified();
    m_calendar->hide();
    m_validating = false;
    setFocus();
}

bool TDBDateTimeEdit::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_calendar && event->type() == QEvent::Hide)
        m_validating = false; // closed without a choice, too
    return TDBEdit::eventFilter(watched, event);
}
