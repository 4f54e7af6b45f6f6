#pragma once

#include "vcl/Classes.h"

#include <QString>

#include <memory>

class TFeedback;
class TfrmNonModalMessage;
class TfrmProcessing;
class TPostingConfiguration;

// The base of every posting controller: the configuration it posts under, a progress window,
// a message window and the upload of export files. Main thread only.
class TFinancialComponentPostingController : public TComponent
{
    Q_OBJECT
public:
    // The configuration is referenced, not owned.
    TFinancialComponentPostingController(TComponent* AOwner, TPostingConfiguration* AConfiguration);
    ~TFinancialComponentPostingController() override;

    // The posting-log context of the controller.
    virtual void GetContextName(QString& AName) = 0;
    QString ContextName();

    // Modal: a message box; else the message window, painted at once.
    void ShowInfo(const QString& AText, bool AModal);
    void HideInfo();
    void SetProgress(int AMax, int AMin, int APosition);
    void ShowProgress(int AMax, int AMin, int APosition);
    void StepProgress();
    void HideProgress();
    // Through the message window; it is hidden again whatever happens.
    void UploadExportFile(const QString& ALocalFile, const QString& ARemoteName, const QString& AHost,
                          const QString& AUserID, const QString& APassword, bool ARename, const QString& AHostPath,
                          int APort);
    void GetCurrentSiteID(QString& ASiteID);

    TPostingConfiguration* Configuration() const { return m_configuration; }
    TfrmProcessing* ProgressWindow() const { return m_progressWindow.get(); }

    int OutputReferenceNo = 0;

protected:
    virtual void UpdateProgress();

private:
    TFeedback* Feedback();

    TPostingConfiguration* m_configuration;
    std::unique_ptr<TfrmNonModalMessage> m_messageWindow;
    std::unique_ptr<TFeedback> m_feedback;
    std::unique_ptr<TfrmProcessing> m_progressWindow;
};
