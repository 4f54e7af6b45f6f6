/*
 * Runs the risk check behind a button, in the background or on a click, and colours the button by
 * the result. Both ways share one check object, made on first use and kept as long as this object
 * lives. Once a click or the default report has made it, Start does nothing.
 */
#include "uClientRiskButton.h"

#include "Source/risk/uRiskCheck.h"
#include "ui/ControlColor.h"
#include "ui/Dialogs.h"

#include <QPointer>
#include <QPushButton>

TClientRiskButton::TClientRiskButton(QPushButton* AButton) : m_button(AButton)
{
    OpenReport = [this](const QString& AClientNo, const QString& ASiteID) {
        CheckFor(AClientNo)->Report(AClientNo, ASiteID);
    };
}

TClientRiskButton::~TClientRiskButton() = default;

TClientRiskCheck* TClientRiskButton::CheckFor(const QString& AClientNo)
{
    // The client number counts only on the first call; later calls return the same check whatever
    // number they pass.
    if (!m_check)
        m_check = std::make_unique<TClientRiskCheck>(AClientNo);
    return m_check.get();
}

void TClientRiskButton::Start(const QString& AClientNo)
{
    if (m_check || AClientNo.isEmpty())
        return;
    // The answer can arrive after the button has been destroyed. The QPointer is null by then, and
    // both callbacks leave the button alone.
    QPointer<QPushButton> button = m_button;
    CheckFor(AClientNo)->CheckAsync(
        [button](const std::shared_ptr<THTTPServiceCallError>&) {
            if (button)
                button->setToolTip(QStringLiteral("The risk check failed"));
        },
        [this, button](TRiskCheck* ACheck) {
            if (!button)
                return;
            button->setToolTip(QString());
            Paint(ACheck->HasEntries());
        });
}

void TClientRiskButton::Run(const QString& AClientNo)
{
    TClientRiskCheck* check = CheckFor(AClientNo);
    if (check->Check()) {
        bool shown = false;
        bool abort = false;
        check->ShowRiskCheck(false, shown, abort);
        Paint(true);
        return;
    }
    Paint(false);
    MessageDlg(QStringLiteral("No risk information found for this client."), mtConfirmation, {mbOK});
}

void TClientRiskButton::Report(const QString& AClientNo, const QString& ASiteID)
{
    OpenReport(AClientNo, ASiteID);
}

void TClientRiskButton::Paint(bool AHasEntries)
{
    if (m_button)
        SetControlColor(m_button, AHasEntries ? TColor(255) : clBtnFace);
}
