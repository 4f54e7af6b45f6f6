/*
 * Builds tool bars and main menus from actions. Buttons go in as widgets made here, so the bar's
 * actions are the way back to them: counting, indexing and hiding walk actions() and ask
 * widgetForAction what each one holds. The caption style is kept in the bar's own tool button
 * style, which new buttons copy and SetShowCaptions passes on to existing ones.
 */
#include "ui/Bars.h"

#include <QAction>
#include <QMenu>
#include <QToolButton>

TToolBar::TToolBar(QWidget* parent) : QToolBar(parent)
{
    setMovable(false);
    setFloatable(false);
    setIconSize(QSize(24, 24));
    SetShowCaptions(true);
}

QToolButton* TToolBar::AddToolButton(QAction* action, int width)
{
    auto* button = new QToolButton(this);
    button->setDefaultAction(action);
    button->setToolButtonStyle(toolButtonStyle());
    button->setAutoRaise(true);
    if (width > 0)
        button->setMinimumWidth(width);
    addWidget(button);
    return button;
}

QToolButton* TToolBar::AddMenuButton(QAction* action, QMenu* menu, int width)
{
    QToolButton* button = AddToolButton(action, width);
    button->setMenu(menu);
    // The button's main part still triggers the action; its arrow part opens the menu.
    button->setPopupMode(QToolButton::MenuButtonPopup);
    return button;
}

void TToolBar::AddControl(QWidget* control)
{
    addWidget(control);
}

void TToolBar::SetControlVisible(QWidget* control, bool visible)
{
    for (QAction* a : actions())
        if (widgetForAction(a) == control)
            a->setVisible(visible);
}

int TToolBar::ButtonCount() const
{
    int count = 0;
    for (QAction* a : actions())
        if (qobject_cast<QToolButton*>(widgetForAction(a)))
            ++count;
    return count;
}

QToolButton* TToolBar::Button(int index) const
{
    int position = 0;
    for (QAction* a : actions()) {
        // Separators and other controls are skipped, so with a button, a date edit and a button,
        // index 1 is the second button. An index out of range gives nullptr.
        auto* button = qobject_cast<QToolButton*>(widgetForAction(a));
        if (!button)
            continue;
        if (position++ == index)
            return button;
    }
    return nullptr;
}

void TToolBar::SetShowCaptions(bool on)
{
    setToolButtonStyle(on ? Qt::ToolButtonTextUnderIcon : Qt::ToolButtonIconOnly);
    for (QToolButton* b : findChildren<QToolButton*>(QString(), Qt::FindDirectChildrenOnly))
        b->setToolButtonStyle(toolButtonStyle());
}

QMenu* TMenuBar::AddMenu(const QString& caption, const QString& name)
{
    QMenu* menu = addMenu(caption);
    menu->setObjectName(name);
    // The menu's entry in the bar is a separate QAction, so it needs the name too.
    menu->menuAction()->setObjectName(name);
    return menu;
}

QAction* TMenuBar::AddItem(QMenu* menu, const QString& caption, const QString& name)
{
    QAction* action = menu->addAction(caption);
    action->setObjectName(name);
    return action;
}
