/*
 * Gives widgets a tab position that can be compared across nested parents. TabOrder yields a
 * widget's place within its parent, TabPath joins these places from the outside in, and
 * FindNextByTabPath compares the paths as text to pick the next or previous widget.
 */
#include "ui/Controls.h"

#include <QStackedWidget>
#include <QVariant>

namespace {
const char* const kTabOrderProperty = "TabOrder";
}

int TabOrder(const QWidget* control)
{
    if (!control || control->isWindow())
        return -1;
    const QVariant explicitOrder = control->property(kTabOrderProperty);
    if (explicitOrder.isValid())
        return explicitOrder.toInt();
    const QWidget* parent = control->parentWidget();
    if (!parent)
        return -1;
    // A page's order is its page index: showing a page raises it, which reorders the children.
    if (const auto* stack = qobject_cast<const QStackedWidget*>(parent))
        return stack->indexOf(const_cast<QWidget*>(control));
    int position = 0;
    // Counts child widgets but not child windows, so opening a dialog does not shift the positions
    // of its siblings.
    for (const QObject* child : parent->children()) {
        const auto* widget = qobject_cast<const QWidget*>(child);
        if (!widget || widget->isWindow())
            continue;
        if (widget == control)
            return position;
        ++position;
    }
    return -1;
}

void SetTabOrder(QWidget* control, int order)
{
    control->setProperty(kTabOrderProperty, order);
}

QString TabPath(const QWidget* control)
{
    QString path;
    // The walk ends after the window, whose order of -1 adds nothing.
    for (const QWidget* w = control; w; w = w->isWindow() ? nullptr : w->parentWidget()) {
        const int order = TabOrder(w);
        if (order < 0)
            continue;
        // Padding makes text order follow number order up to 999: "002" sorts before "010", while
        // "2" would sort after "10".
        path.prepend(QString::number(order).rightJustified(3, QLatin1Char('0')));
    }
    return path;
}

QWidget* FindNextByTabPath(QWidget* root, const QWidget* current, bool forward,
                           const std::function<bool(QWidget*)>& accept)
{
    const QString currentPath = current ? TabPath(current) : QString();
    QWidget* best = nullptr;
    QString bestPath;
    QWidget* wrap = nullptr;
    QString wrapPath;
    const auto candidates = root->findChildren<QWidget*>();
    for (QWidget* w : candidates) {
        if (w == current || !accept(w))
            continue;
        const QString path = TabPath(w);
        const bool beyond = forward ? path > currentPath : path < currentPath;
        // best is the nearest path beyond the current one: going forward from "002", "003" wins
        // over "005".
        if (beyond && (!best || (forward ? path < bestPath : path > bestPath))) {
            best = w;
            bestPath = path;
        }
        // wrap is the extreme path of all accepted widgets, used when nothing lies beyond current.
        if (!wrap || (forward ? path < wrapPath : path > wrapPath)) {
            wrap = w;
            wrapPath = path;
        }
    }
    return best ? best : wrap;
}
