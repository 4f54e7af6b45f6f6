/*
 * Shows one address in a web pane inside the program, or hands it to the system's browser. OpenURL
 * chooses between the two by a setting. The form loads its address on the first show, when the
 * constructor has already installed the hook that diverts certain links and has tied the actions
 * to the pane's state.
 */
#include "UfrmWebBrowser.h"

#include "uWebPane.h"

#include "ClientCommon/uQuorvelAppClientConfigManager.h"
#include "ClientCommon/uWEX.h"
#include "Common/quorvel.common.logging.h"
#include "Common/uMobileConfigGroup.h"

#include <QAction>
#include <QToolBar>
#include <QVBoxLayout>

TfrmWebBrowser::TfrmWebBrowser(QWidget* AOwner, bool AShowToolBar, const QString& AAddress)
    : TForm(AOwner), m_address(AAddress), m_pane(new TWebPane(this)), m_toolBar(new QToolBar(this))
{
    setObjectName(QStringLiteral("frmWebBrowser"));
    TQuorvelLogger::GetLogger()->Info(QStringLiteral("Web browser : %1").arg(AAddress));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_toolBar);
    layout->addWidget(m_pane);
    acExit = m_toolBar->addAction(tr("Exit"), this, [this] {
        SetModalResult(mrCancel);
        close();
    });
    acBack = m_toolBar->addAction(tr("Back"), m_pane, &TWebPane::GoBack);
    acForward = m_toolBar->addAction(tr("Forward"), m_pane, &TWebPane::GoForward);
    acCancel = m_toolBar->addAction(tr("Cancel"), m_pane, &TWebPane::Stop);
    // Their buttons are hidden; the actions themselves still follow the pane's state.
    for (QAction* hidden : {acBack, acForward, acCancel}) {
        if (QWidget* button = m_toolBar->widgetForAction(hidden))
            button->setVisible(false);
        // All three start disabled and wait for the pane to report that their command has become
        // possible.
        hidden->setEnabled(false);
    }
    m_toolBar->setVisible(AShowToolBar);
    // The pane's command numbers: 1 is forward, 2 is back and -1 is stop; others are ignored.
    connect(m_pane, &TWebPane::CommandStateChange, this, [this](int ACommand, bool AEnabled) {
        if (ACommand == 1)
            acForward->setEnabled(AEnabled);
        else if (ACommand == 2)
            acBack->setEnabled(AEnabled);
        else if (ACommand == -1)
            acCancel->setEnabled(AEnabled);
    });
    m_pane->BeforeNavigate = [](const QString& AURL, bool& ACancel) {
        if (!OpensExternally(AURL))
            return;
        // Cancelled before the attempt to open, so the pane keeps its page even when Open throws;
        // the error is then only logged.
        ACancel = true;
        try {
            TWEXBrowser::Open(AURL);
        } catch (const Exception& e) {
            TQuorvelLogger::GetLogger()->Error(e.Message());
        }
    };
    resize(1000, 700);
}

bool TfrmWebBrowser::OpensExternally(const QString& AURL)
{
    // Searches the whole address and minds the case: "a.pdf?page=2" and "x?launch_external=1"
    // match, "A.PDF" does not.
    return AURL.contains(QLatin1String(".pdf")) || AURL.contains(QLatin1String("launch_external"));
}

void TfrmWebBrowser::showEvent(QShowEvent* AEvent)
{
    TForm::showEvent(AEvent);
    if (!m_shown) {
        m_shown = true;
        m_pane->Navigate(m_address);
    }
}

void OpenURL(const QString& AAddress, bool AShowToolBar)
{
    // Read on each call, so a change applies to the next address. An exception from Open goes on
    // to the caller here.
    if (QuorvelAppClientConfigManager()->MobileConfigGroup()->GetMobileDamageUIExternalBrowser()) {
        TWEXBrowser::Open(AAddress);
        return;
    }
    TfrmWebBrowser form(nullptr, AShowToolBar, AAddress);
    form.ShowModal();
}
