#pragma once

#include "ui/Forms.h"

class QToolBar;
class QAction;
class TWebPane;

// A page shown inside the program. PDF files and links marked "launch_external" go to the
// system's browser instead, and the form keeps its page.
class TfrmWebBrowser : public TForm
{
    Q_OBJECT
public:
    TfrmWebBrowser(QWidget* AOwner, bool AShowToolBar, const QString& AAddress);

    QString Address() const { return m_address; }
    TWebPane* WebBrowser() const { return m_pane; }
    QToolBar* ToolBar() const { return m_toolBar; }
    QAction* acBack = nullptr;
    QAction* acForward = nullptr;
    QAction* acCancel = nullptr;
    QAction* acExit = nullptr;

    // True for the addresses handed to the system's browser.
    static bool OpensExternally(const QString& AURL);

protected:
    void showEvent(QShowEvent* AEvent) override;

private:
    QString m_address;
    TWebPane* m_pane;
    QToolBar* m_toolBar;
    bool m_shown = false;
};

// The system's browser when MOBILE_DAMAGE_UI_EXTERNAL_BROWSER is on, else a modal
// TfrmWebBrowser.
void OpenURL(const QString& AAddress, bool AShowToolBar);
