/*
 * Gives posting controllers their user-facing side: messages, a progress display and the upload of
 * an export file. The message window, the feedback object and the progress window are each created
 * on first need and then kept for reuse. Progress values are stored in the feedback object, whose
 * change callback runs UpdateProgress to copy them into the window. The upload shows a non-modal
 * message while it runs.
 */
#include "AccountingInterface/uFinancialComponentPostingController.h"

#include "AccountingInterface/FormProcessing.h"
#include "ClientCommon/qmIndyFTP.h"
#include "ClientCommon/uGlobalCC.h"
#include "Source/controls/UfrmNonModalMessage.h"
#include "Source/controls/uFeedback.h"
#include "ui/Dialogs.h"

#include <QCoreApplication>
#include <QScopeGuard>

TFinancialComponentPostingController::TFinancialComponentPostingController(TComponent* AOwner,
                                                                           TPostingConfiguration* AConfiguration)
    : TComponent(AOwner), m_configuration(AConfiguration)
{
}

// Defaulted here, where the included headers complete the window and feedback types that the
// header only forward-declares; unique_ptr needs them complete to delete them.
TFinancialComponentPostingController::~TFinancialComponentPostingController() = default;

QString TFinancialComponentPostingController::ContextName()
{
    // Stays a null string if the derived class assigns nothing.
    QString name;
    GetContextName(name);
    return name;
}

void TFinancialComponentPostingController::ShowInfo(const QString& AText, bool AModal)
{
    if (AModal) {
        MessageDlg(AText, mtInformation, {mbOK});
        return;
    }
    if (!m_messageWindow)
        m_messageWindow = std::make_unique<TfrmNonModalMessage>();
    ShowNonModalMessage(m_messageWindow.get(), AText);
}

void TFinancialComponentPostingController::HideInfo()
{
    if (m_messageWindow)
        HideNonModalMessage(m_messageWindow.get());
}

TFeedback* TFinancialComponentPostingController::Feedback()
{
    // The callback captures this, so the feedback object must not outlive the controller; owning
    // it ensures that.
    if (!m_feedback)
        m_feedback = std::make_unique<TFeedback>([this](QObject*, TFeedbackChange) { UpdateProgress(); });
    return m_feedback.get();
}

void TFinancialComponentPostingController::UpdateProgress()
{
    if (!m_progressWindow)
        m_progressWindow = std::make_unique<TfrmProcessing>();
    TFeedback* feedback = Feedback();
    m_progressWindow->SetMin(feedback->Min());
    m_progressWindow->SetMax(feedback->Max());
    m_progressWindow->SetPosition(feedback->Position());
    m_progressWindow->SetProgressInformation(QString::number(feedback->Position()));
    // Lets the window repaint during a long posting on the main thread, but also delivers other
    // pending events, so their handlers can run in the middle of a posting.
    QCoreApplication::processEvents();
}

void TFinancialComponentPostingController::SetProgress(int AMax, int AMin, int APosition)
{
    // The maximum comes first in the parameters: (10, 0, 3) means range 0 to 10, position 3.
    TFeedback* feedback = Feedback();
    feedback->SetMin(AMin);
    feedback->SetMax(AMax);
    feedback->SetPosition(APosition);
}

void TFinancialComponentPostingController::ShowProgress(int AMax, int AMin, int APosition)
{
    SetProgress(AMax, AMin, APosition);
    // SetProgress creates the window only by way of UpdateProgress, which a derived class may
    // override.
    if (!m_progressWindow)
        m_progressWindow = std::make_unique<TfrmProcessing>();
    m_progressWindow->setAttribute(Qt::WA_ShowWithoutActivating);
    // Changing a window flag hides a visible widget in Qt, so show() has to come afterwards.
    m_progressWindow->setWindowFlag(Qt::WindowStaysOnTopHint);
    m_progressWindow->show();
}

void TFinancialComponentPostingController::StepProgress()
{
    Feedback()->StepIt();
}

void TFinancialComponentPostingController::HideProgress()
{
    if (m_progressWindow)
        m_progressWindow->hide();
}

void TFinancialComponentPostingController::UploadExportFile(const QString& ALocalFile, const QString& ARemoteName,
                                                            const QString& AHost, const QString& AUserID,
                                                            const QString& APassword, bool ARename,
                                                            const QString& AHostPath, int APort)
{
    ShowInfo(QStringLiteral("Uploading Export File to FTP Server."), false);
    // Also runs while an exception from the upload unwinds, which still reaches the caller.
    const auto hide = qScopeGuard([this] { HideInfo(); });
    UploadFileToFTP(ALocalFile, ARemoteName, AHost, AUserID, APassword, ARename, AHostPath, APort);
}

void TFinancialComponentPostingController::GetCurrentSiteID(QString& ASiteID)
{
    ASiteID = GlobalCC()->GetThisSiteID();
}
