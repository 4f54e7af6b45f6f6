#pragma once

#include "ui/Forms.h"

class QAction;
class TWebPane;

// The online manual in a pane. A PDF manual goes to the system's PDF handler.
class TfrmQuorvelManual : public TForm
{
    Q_OBJECT
public:
    explicit TfrmQuorvelManual(QWidget* AOwner = nullptr);

    TWebPane* WebBrowser() const { return m_pane; }
    QAction* acPrint;
    QAction* acClose;
    void Print();

protected:
    void showEvent(QShowEvent* AEvent) override;

private:
    TWebPane* m_pane;
    bool m_shown = false;
};

// Shows the manual non-modally, owned by the main window; it frees itself when closed.
TfrmQuorvelManual* ShowQuorvelManual(QWidget* AMainWindow);
