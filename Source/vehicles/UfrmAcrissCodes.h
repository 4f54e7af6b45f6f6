#pragma once

#include "Source/security/UfrmQuorvelForm.h"

#include <memory>

class QPushButton;
class TKTNAcrissCode;
class TframeAcrissCodes;

// "Acriss Codes": the broker network's codes, saved on "&Save" and, when asked, on "&Exit".
class TfrmAcrissCodes : public TfrmQuorvelForm
{
    Q_OBJECT
public:
    explicit TfrmAcrissCodes(QWidget* AOwner = nullptr);
    ~TfrmAcrissCodes() override;

    // After the rights check of its set-up item, loads the mapped codes and shows the window
    // modally; nothing opens when the check refuses.
    static void Execute();
    static QString SetupItem();
    void SaveCodes();
    void ExitWindow();

    TframeAcrissCodes* frameCodes;
    QPushButton* btnSave;
    QPushButton* btnExit;

private:
    std::unique_ptr<TKTNAcrissCode> m_codes;
};
