/*
 * Runs the modal site window, whose Save and Update To KTN buttons both go through CheckedSave, so
 * neither stores anything the frame has not validated. Save closes the window afterwards, while
 * the upload leaves it open and reports its outcome. ShowSiteDetails prepares the TSite before the
 * form is built and keeps it alive until the form is gone.
 */
#include "Source/organisation/UfrmSiteDetails.h"

#include "Source/organisation/fraSiteDetails.h"
#include "Source/organisation/uSite.h"
#include "Source/organisation/uSiteManager.h"
#include "Source/tariffs/uKTNUpload_ServiceHelper.h"
#include "ui/Dialogs.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

TfrmSiteDetails::TfrmSiteDetails(TSite* ASite, QWidget* AOwner) : TfrmBaseFormClass(AOwner)
{
    setObjectName(QStringLiteral("frmSiteDetails"));
    SetCaption(QStringLiteral("Site Details"));
    resize(1100, 720);
    frameSiteDetails = new TframeSiteDetails(this);
    frameSiteDetails->Setup(ASite);
    auto button = [this](const char* AName, const QString& ACaption) {
        auto* b = new QPushButton(ACaption, this);
        b->setObjectName(QString::fromLatin1(AName));
        return b;
    };
    btnUpdateToKTN = button("btnUpdateToKTN", QStringLiteral("Update To KTN"));
    btnSave = button("btnSave", QStringLiteral("&Save"));
    btnCancel = button("btnCancel", QStringLiteral("&Cancel"));
    // Wraps a step as a click handler that shows an Exception as an error box. A save that throws
    // never reaches SetModalResult, so the window stays open, and the Exception does not escape
    // into Qt's event loop.
    auto guarded = [this](void (TfrmSiteDetails::*AStep)()) {
        return [this, AStep] {
            try {
                (this->*AStep)();
            } catch (const Exception& e) {
                MessageDlg(e.Message(), mtError, {mbOK});
            }
        };
    };
    connect(btnSave, &QPushButton::clicked, this, guarded(&TfrmSiteDetails::Save));
    connect(btnUpdateToKTN, &QPushButton::clicked, this, guarded(&TfrmSiteDetails::UpdateToKTN));
    connect(btnCancel, &QPushButton::clicked, this, [this] { SetModalResult(mrCancel); });
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(btnUpdateToKTN);
    buttons->addStretch();
    buttons->addWidget(btnSave);
    buttons->addWidget(btnCancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(frameSiteDetails);
    layout->addLayout(buttons);
}

int TfrmSiteDetails::ShowDetails()
{
    btnUpdateToKTN->setVisible(TframeSiteDetails::BrokerNetworkActive());
    return ShowModal();
}

bool TfrmSiteDetails::CheckedSave()
{
    // A failed check stores nothing, and the false result stops both callers before they close the
    // window or request an upload.
    const TValidationResult check = frameSiteDetails->Validate();
    if (!check.Ok) {
        MessageDlg(check.Message, mtError, {mbOK});
        return false;
    }
    frameSiteDetails->Save();
    return true;
}

void TfrmSiteDetails::Save()
{
    if (CheckedSave())
        SetModalResult(mrOk);
}

void TfrmSiteDetails::UpdateToKTN()
{
    // The rows are saved before the upload is requested. An error from the request therefore
    // concerns the upload alone; the save is not undone.
    if (!CheckedSave())
        return;
    if (TKTNUploadServiceHelper::GetInstance()->AddToUpload(QStringLiteral("sites_update"), QString()))
        MessageDlg(QStringLiteral("The update has been sent."), mtConfirmation, {mbOK});
    else
        MessageDlg(QStringLiteral("An error has occured."), mtError, {mbOK});
}

void ShowSiteDetails()
{
    std::unique_ptr<TSite> site = SiteManager()->NewSite();
    site->LoadAllSites(true);
    site->SetMandatoryFields();
    TfrmSiteDetails form(site.get());
    form.ShowDetails();
}
