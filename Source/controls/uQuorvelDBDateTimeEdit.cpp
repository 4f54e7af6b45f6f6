/*
 * Checks the text on a real exit before the base class handles the focus loss, unless the calendar
 * is visible or a check is already running.
 */
#include "Source/controls/uQuorvelDBDateTimeEdit.h"

#include "Source/controls/uDateEditValidation.h"
#include "vcl/DateTimeFormat.h"

#include <QCalendarWidget>
#include <QFocusEvent>
#include <QScopedValueRollback>

void TQuorvelDBDateTimeEdit::focusOutEvent(QFocusEvent* AEvent)
{
    const bool calendarOpen = Calendar() && Calendar()->isVisible();
    if (!m_validating && !calendarOpen && IsControlExit(AEvent)) {
        const QString shown = text().trimmed();
        if (!shown.isEmpty()) {
            // Reporting can move the focus and re-enter this handler; while the flag is set, the
            // nested call skips the check.
            const QScopedValueRollback<bool> checking(m_validating, true);
            TDateTime value;
            const bool converted = Kind() == dtkDate ? TryStrToDate(shown, value) : TryStrToTime(shown, value);
            if (!converted)
                ReportDateOutOfRange(this);
        }
    }
    TDBDateTimeEdit::focusOutEvent(AEvent);
}
