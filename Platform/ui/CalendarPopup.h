#pragma once

#include "vcl/DateTime.h"

#include <functional>

class QCalendarWidget;
class QLineEdit;

// The drop-down calendar of the date edits: made on first use (the edit filters its events and
// AChosen runs on a click or Enter), then shown under the edit on AShown, or on AToday for no date.
QCalendarWidget* ShowCalendarPopup(QLineEdit* AEdit, QCalendarWidget* ACalendar, TDateTime AShown, TDateTime AToday,
                                   const std::function<void()>& AChosen);
