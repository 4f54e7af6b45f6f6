#include "Source/controls/uQuorvelDateTimeEdit.h"

#include "Source/controls/uDateEditValidation.h"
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
    return Convert(text().trimmed(), value) ? value : TDateTime();
}

void TQuorvelDateTimeEdit::SetValue(TDateTime AValue)
{
    setText(Format(AValue));
}

void TQuorvelDateTimeEdit::focusOutEvent(QFocusEvent* AEvent)
{
    QLineEdit::focusOutEvent(AEvent);
    if (m_validating || !IsControlExit(AEvent)) return;
    const QString shown = text().trimmed();
    if (!shown.isEmpty()) {
        const QScopedValueRollback<bool> checking(m_validating, true);
        TDateTime value;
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
    if (!m_calendar) {
        m_calendar = new QCalendarWidget(this);
        m_calendar->setWindowFlags(Qt::Popup);
        m_calendar->setGridVisible(true);
        m_calendar->installEventFilter(this);
        connect(m_calendar, &QCalendarWidget::clicked, this, &TQuorvelDateTimeEdit::CalendarChosen);
        connect(m_calendar, &QCalendarWidget::activated, this, &TQuorvelDateTimeEdit::CalendarChosen);
    }
    const TDateTime shown = Value();
    m_calendar->setSelectedDate(double(shown) != 0 ? shown.ToQDate() : Today().ToQDate());
    m_validating = true;   // the calendar's focus moves are no exit
    m_calendar->move(mapToGlobal(QPoint(0, height())));
    m_calendar->show();
    m_calendar->setFocus();
}

void TQuorvelDateTimeEdit::CalendarChosen()
{
    SetValue(TDateTime::FromQDate(m_calendar->selectedDate()));
    m_calendar->hide();
    setFocus();
}

bool TQuorvelDateTimeEdit::eventFilter(QObject* AWatched, QEvent* AEvent)
{
    if (AWatched == m_calendar && AEvent->type() == QEvent::Hide)
        m_validating = false;   // closed without a choice, too
    return QLineEdit::eventFilter(AWatched, AEvent);
}
