/*
 * Shows one reusable calendar popup below a line edit. The caller keeps the returned pointer and
 * passes it back next time; passing nullptr makes another calendar, owned by the edit.
 */
#include "ui/CalendarPopup.h"

#include <QCalendarWidget>
#include <QLineEdit>

QCalendarWidget* ShowCalendarPopup(QLineEdit* AEdit, QCalendarWidget* ACalendar, TDateTime AShown, TDateTime AToday,
                                   const std::function<void()>& AChosen)
{
    if (!ACalendar) {
        ACalendar = new QCalendarWidget(AEdit);
        ACalendar->setWindowFlags(Qt::Popup);
        ACalendar->setGridVisible(true);
        ACalendar->installEventFilter(AEdit);
        // AChosen is connected on creation only, so a later call's AChosen has no effect.
        QObject::connect(ACalendar, &QCalendarWidget::clicked, AEdit, AChosen);
        QObject::connect(ACalendar, &QCalendarWidget::activated, AEdit, AChosen);
    }
    ACalendar->setSelectedDate(double(AShown) != 0 ? AShown.ToQDate() : AToday.ToQDate());
    ACalendar->move(AEdit->mapToGlobal(QPoint(0, AEdit->height())));
    ACalendar->show();
    ACalendar->setFocus();
    return ACalendar;
}
