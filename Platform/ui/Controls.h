#pragma once

#include <QString>
#include <QWidget>

#include <functional>

// Modal results are plain numbers, as the program compares and stores them; they do not
// depend on Qt's button enums. Values above mrClose are free for the program's own results.
using TModalResult = int;

constexpr TModalResult mrNone = 0;
constexpr TModalResult mrOk = 1;
constexpr TModalResult mrCancel = 2;
constexpr TModalResult mrAbort = 3;
constexpr TModalResult mrRetry = 4;
constexpr TModalResult mrIgnore = 5;
constexpr TModalResult mrYes = 6;
constexpr TModalResult mrNo = 7;
constexpr TModalResult mrAll = 8;
constexpr TModalResult mrNoToAll = 9;
constexpr TModalResult mrYesToAll = 10;
constexpr TModalResult mrClose = 11;

// Tab order of a control: the "TabOrder" property when one was set with SetTabOrder,
// else the control's position among the child widgets of its parent, in creation order
// (a page of a page control: its page index).
// A window has none (-1).
int TabOrder(const QWidget* control);
void SetTabOrder(QWidget* control, int order);

// The control's tab path: the tab orders of the control and of each of its parents up to
// its window, parents with a negative tab order skipped, each written with at least three
// digits and joined from the outermost parent down ("002003" for order 3 in a panel of 2).
QString TabPath(const QWidget* control);

// Among the widgets of `root` that pass `accept`, the one whose tab path follows (forward)
// or precedes `current`'s, comparing the paths as text; wraps to the first (last) path.
// Nothing when no widget passes.
QWidget* FindNextByTabPath(QWidget* root, const QWidget* current, bool forward,
                           const std::function<bool(QWidget*)>& accept);
