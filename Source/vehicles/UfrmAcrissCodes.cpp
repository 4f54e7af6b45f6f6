/*
 * Shows the mapped Acriss codes in a modal window for editing. Execute first checks the user's
 * right to the set-up item and returns without a window when it is refused. The constructor loads
 * the codes into an object that the window owns and gives the frame a plain pointer to it. Both
 * buttons save through SaveCodes, which saves nothing until the frame's check has passed.
 */
#include "UfrmAcrissCodes.h"

#include "fraAcrissCodes.h"
#include "uAcrissCode.h"

#include "ClientCommon/UdmSecurity.h"
#include "Common/qmUtils.h"
#include "ui/Dialogs.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

TfrmAcrissCodes::TfrmAcrissCodes(QWidget* AOwner)
    : TfrmQuorvelForm(AOwner), m_codes(TAcrissCodesManager::GetInstance()->NewKTNAcrissCode())
{
    setObjectName(QStringLiteral("frmAcrissCodes"));
    SetCaption(QStringLiteral("Acriss Codes"));
    resize(640, 420);
    frameCodes = new TframeAcrissCodes(this);
    btnSave = new QPushButton(QStringLiteral("&Save"), this);
    btnExit = new QPushButton(QStringLiteral("&Exit"), this);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(btnSave);
    buttons->addWidget(btnExit);
    buttons->addStretch();
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(buttons);
    layout->addWidget(frameCodes, 1);
    connect(btnSave, &QPushButton::clicked, this, [this] {
        try {
            SaveCodes();
        } catch (const std::exception& e) {
            ShowMessage(ExceptionMessage(e));
        }
    });
    connect(btnExit, &QPushButton::clicked, this, [this] {
        try {
            ExitWindow();
        } catch (const std::exception& e) {
            ShowMessage(ExceptionMessage(e));
        }
    });
    m_codes->LoadMappedAcrissCodes();
    frameCodes->Init(m_codes.get());
}

TfrmAcrissCodes::~TfrmAcrissCodes()
{
    // m_codes is destroyed before the base class deletes the frame, its child widget, so the frame
    // must let go of the codes first.
    frameCodes->Init(nullptr);
}

QString TfrmAcrissCodes::SetupItem()
{
    return QStringLiteral("frmFrontScreen.acKTNAcrissCodes");
}

void TfrmAcrissCodes::Execute()
{
    // The window's set-up item, as the server asks it for the codes' table.
    if (!TdmSecurity::CheckSetupItemRight(SetupItem(), QStringLiteral("Acriss Codes"), QStringLiteral("Front Screen"),
                                          QStringLiteral("Fleet Availablity")))
        return;
    TfrmAcrissCodes form;
    form.ShowModal();
}

void TfrmAcrissCodes::SaveCodes()
{
    // The ages are checked before anything is sent.
    TValidationResult result;
    frameCodes->Validate(result);
    if (!result.Ok) {
        ShowMessage(result.Message);
        return;
    }
    frameCodes->Save();
}

void TfrmAcrissCodes::ExitWindow()
{
    // The question comes only when the codes were changed; answering no closes the window without
    // saving.
    if (m_codes->IsModified()
        && MessageDlg(QStringLiteral("Do you wish to save changes?"), mtConfirmation, mbYesNo) == mrYes)
        SaveCodes();
    SetModalResult(mrOk);
}
