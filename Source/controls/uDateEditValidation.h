#pragma once

#include <QString>

class QFocusEvent;
class QWidget;

// What the program's date-time edits share when they are left.

// Leaving a control, in the platform's sense: a focus move inside the window. Switching to
// another window or opening a menu is not.
bool IsControlExit(const QFocusEvent* AEvent);

// The message of a text the edit cannot convert (caption: the application title, error
// icon), then the focus back on the edit once the current focus move has finished.
void ReportDateOutOfRange(QWidget* AEdit);
