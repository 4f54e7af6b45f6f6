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

    // Loads the mapped codes and shows the window modally.
    static void Execute();
    void SaveCodes();
    void ExitWindow();

    TframeAcrissCodes* frameCodes;
    QPushButton* btnSave;
    QPushButton* btnExit;

private:
    std::unique_ptr<TKTNAcrissCode> m_codes;
};
