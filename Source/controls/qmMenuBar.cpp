/*
 * Mirrors a menu bar's top-level actions as text buttons. SetMenu may be called again; a null menu
 * leaves the bar empty.
 */
#include "Source/controls/qmMenuBar.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QToolButton>

TqmMenuBar::TqmMenuBar(QWidget* AParent) : TToolBar(AParent)
{
    setToolButtonStyle(Qt::ToolButtonTextOnly);
}

void TqmMenuBar::SetMenu(QMenuBar* AMenu)
{
    m_menu = AMenu;
    RebuildButtons();
}

void TqmMenuBar::RebuildButtons()
{
    // Without this the new buttons would be added to the old ones.
    clear();
    if (!m_menu)
        return;
    for (QAction* item : m_menu->actions()) {
        if (item->isSeparator())
            continue;
        QToolButton* button = AddToolButton(item);
        if (item->menu()) {
            button->setMenu(item->menu());
            // The menu opens on a plain click.
            button->setPopupMode(QToolButton::InstantPopup);
        }
    }
}
