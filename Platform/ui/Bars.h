#pragma once

#include <QMenuBar>
#include <QToolBar>

class QAction;
class QMenu;
class QToolButton;

// A tool bar of captioned buttons (caption under the glyph) that can also hold controls
// such as a date edit or a check box.
class TToolBar : public QToolBar
{
    Q_OBJECT
public:
    explicit TToolBar(QWidget* parent = nullptr);

    // A button for the action, after the last button; width 0 keeps the natural width.
    QToolButton* AddToolButton(QAction* action, int width = 0);
    // A button that drops down the menu.
    QToolButton* AddMenuButton(QAction* action, QMenu* menu, int width = 0);
    void AddControl(QWidget* control);
    // A widget in a tool bar is shown and hidden through its tool-bar action, never directly.
    void SetControlVisible(QWidget* control, bool visible);
    int ButtonCount() const;
    QToolButton* Button(int index) const;
    void SetShowCaptions(bool on);
};

// The window's main menu; menus and their items carry object names so that the rights
// model can name them.
class TMenuBar : public QMenuBar
{
    Q_OBJECT
public:
    explicit TMenuBar(QWidget* parent = nullptr) : QMenuBar(parent) {}

    QMenu* AddMenu(const QString& caption, const QString& name);
    static QAction* AddItem(QMenu* menu, const QString& caption, const QString& name);
};
