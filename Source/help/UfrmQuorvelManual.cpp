/*
 * Shows the manual in a web pane under a bar with print and close actions. The constructor
 * installs the pane's navigation hook, and the first show then sends the configured address
 * through it. An address that OpensExternally accepts is opened outside the program and cancelled
 * in the pane.
 */
#include "UfrmQuorvelManual.h"

#include "UfrmWebBrowser.h"
#include "uWebPane.h"

#include "ClientCommon/uQuorvelAppClientConfigManager.h"
#include "ClientCommon/uQuorvelHelpConfigGroup.h"
#include "ClientCommon/uWEX.h"
#include "Common/quorvel.common.logging.h"

#include <QAction>
#include <QPrintDialog>
#include <QPrinter>
#include <QToolBar>
#include <QVBoxLayout>

TfrmQuorvelManual::TfrmQuorvelManual(QWidget* AOwner) : TForm(AOwner), m_pane(new TWebPane(this))
{
    setObjectName(QStringLiteral("frmQuorvelManual"));
    SetCaption(QStringLiteral("Quorvel Manual"));
    // Closing deletes the form, so it has to live on the heap, and the pointer from
    // ShowQuorvelManual must not be used after that.
    setAttribute(Qt::WA_DeleteOnClose);
    auto* toolBar = new QToolBar(this);
    acPrint = toolBar->addAction(tr("Print"), this, &TfrmQuorvelManual::Print);
    acClose = toolBar->addAction(tr("Close"), this, &QWidget::close);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(toolBar);
    layout->addWidget(m_pane);
    m_pane->BeforeNavigate = [](const QString& AURL, bool& ACancel) {
        if (!TfrmWebBrowser::OpensExternally(AURL))
            return;
        ACancel = true;
        try {
            TWEXBrowser::Open(AURL);
        } catch (const Exception& e) {
            TQuorvelLogger::GetLogger()->Error(e.Message());
        }
    };
    resize(1000, 700);
}

void TfrmQuorvelManual::showEvent(QShowEvent* AEvent)
{
    TForm::showEvent(AEvent);
    // A form can be shown again after it was hidden; the flag keeps the reader's page from being
    // replaced by the start address.
    if (!m_shown) {
        m_shown = true;
        m_pane->Navigate(QuorvelAppClientConfigManager()->QuorvelHelpConfigGroup()->GetQuorvelHelpMenuLocation());
    }
}

void TfrmQuorvelManual::Print()
{
    QPrinter printer;
    QPrintDialog dialog(&printer, this);
    if (dialog.exec() == QDialog::Accepted)
        m_pane->document()->print(&printer);
}

TfrmQuorvelManual* ShowQuorvelManual(QWidget* AMainWindow)
{
    auto* form = new TfrmQuorvelManual(AMainWindow);
    form->show();
    return form;
}
