#pragma once

#include "ui/Bars.h"

#include <QPointer>

// A flat tool bar that shows a main menu: one button per top-level menu, dropping it down.
class TqmMenuBar : public TToolBar
{
    Q_OBJECT
public:
    explicit TqmMenuBar(QWidget* AParent = nullptr);

    QMenuBar* Menu() const { return m_menu; }
    // Rebuilds the buttons from the menu's top-level items, in order.
    void SetMenu(QMenuBar* AMenu);

private:
    void RebuildButtons();

    QPointer<QMenuBar> m_menu;
};
