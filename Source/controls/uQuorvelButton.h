#pragma once

#include "Source/controls/uSecuredControl.h"
#include "vcl/Graphics.h"

#include <QPointer>
#include <QPushButton>

class QAction;

// A button that asks the rights check before it acts. Windows connect to Click, which is
// emitted only for an allowed press; with an action bound, the press executes the action,
// and a secured action checks itself.
class TQuorvelButton : public TSecuredControl<QPushButton>
{
    Q_OBJECT
    QUORVEL_SECURED_PROPERTIES
public:
    explicit TQuorvelButton(QWidget* AParent = nullptr);

    QAction* Action() const { return m_action; }
    void SetAction(QAction* AAction) { m_action = AAction; }

    TColor Color() const;
    // A new colour makes the button theme-aware exactly when it is clBtnFace.
    void SetColor(TColor AColor);
    bool ThemeAware() const { return m_themeAware; }

signals:
    void Click();

private:
    void Pressed();

    QPointer<QAction> m_action;
    bool m_themeAware = true;
};

// The button the dialogs use.
class TSecurityButton : public TQuorvelButton
{
    Q_OBJECT
public:
    using TQuorvelButton::TQuorvelButton;
};
