/*
 * Shows the company record in a modal window for one of three registration types, which decide the
 * caption and whether Register is offered. The record is loaded first, then shared by the window
 * and its frame. Save and Register both validate before storing anything. For type 2 they also
 * deal with the upload service: Register sends the application, and Save queues an update once the
 * status is no longer 0.
 */
#include "Source/organisation/UfrmCompanyDetails.h"

#include "Common/uKTNSettingsConfigGroup.h"
#include "Common/uQuorvelConfigManager.h"
#include "Common/uQuorvelDBConfigRepository.h"
#include "Common/uVISSettingsConfigGroup.h"
#include "Source/organisation/fraCompanyDetails.h"
#include "Source/organisation/uCompanyDetails.h"
#include "Source/tariffs/uKTNUpload_ServiceHelper.h"
#include "ui/Bars.h"
#include "ui/Dialogs.h"

#include <QAction>
#include <QVBoxLayout>

namespace {

TKTNSettingsConfigGroup* ktnSettings()
{
    return QuorvelConfigManager()->KTNSettingsConfigGroup();
}

} // namespace

// ADetails is not owned: the window keeps the plain pointer and also hands it to the frame, so the
// record must outlive both.
TfrmCompanyDetails::TfrmCompanyDetails(TCompanyDetails* ADetails, QWidget* AOwner)
    : TfrmBaseFormClass(AOwner), m_details(ADetails)
{
    setObjectName(QStringLiteral("frmCompanyDetails"));
    SetCaption(QStringLiteral("Company Details"));
    auto action = [this](const char* AName, const QString& ACaption) {
        auto* a = new QAction(ACaption, this);
        a->setObjectName(QString::fromLatin1(AName));
        return a;
    };
    actRegister = action("actRegister", QStringLiteral("Register"));
    actSave = action("actSave", QStringLiteral("&Save"));
    actCancel = action("actCancel", QStringLiteral("&Cancel"));
    tbActions = new TToolBar(this);
    tbActions->setObjectName(QStringLiteral("tbActions"));
    for (QAction* a : {actRegister, actSave, actCancel})
        tbActions->AddToolButton(a);
    frameCompanyDetails = new TframeCompanyDetails(this);
    frameCompanyDetails->Setup(ADetails);
    // Wraps a step so that an Exception it raises becomes a message box and does not escape into
    // Qt's signal handling. The window then stays open, because the steps set the modal result
    // last.
    auto guarded = [this](void (TfrmCompanyDetails::*AStep)()) {
        return [this, AStep] {
            try {
                (this->*AStep)();
            } catch (const Exception& e) {
                MessageDlg(e.Message(), mtError, {mbOK});
            }
        };
    };
    connect(actRegister, &QAction::triggered, this, guarded(&TfrmCompanyDetails::Register));
    connect(actSave, &QAction::triggered, this, guarded(&TfrmCompanyDetails::SaveDetails));
    connect(actCancel, &QAction::triggered, this, [this] { SetModalResult(mrCancel); });
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(tbActions);
    layout->addWidget(frameCompanyDetails);
}

// The state is set before the window appears, so an unknown type throws to the caller and nothing
// is shown.
int TfrmCompanyDetails::ShowDetails(int ARegistrationType)
{
    m_registrationType = ARegistrationType;
    UpdateState();
    return ShowModal();
}

void TfrmCompanyDetails::UpdateState()
{
    switch (m_registrationType) {
    case 1: actRegister->setVisible(false); break;
    case 2:
        SetCaption(QStringLiteral("Kettonway Registration Details"));
        // Registering is offered only while the status is 0; after that, changes go out through
        // SaveDetails.
        actRegister->setVisible(ktnSettings()->GetKTNStatus() == 0);
        break;
    case 3: {
        TVISSettingsConfigGroup* vis = QuorvelConfigManager()->VISSettingsConfigGroup();
        SetCaption(vis->GetVISProductName() + QStringLiteral(" Registration Details"));
        // The button is always visible for type 3, and only its text tells a first registration
        // from an update.
        actRegister->setText(vis->GetVISRegistered() ? QStringLiteral("Update") : QStringLiteral("Register"));
        actRegister->setVisible(true);
        break;
    }
    default: throw Exception(QStringLiteral("Unknown company details registration type"));
    }
    frameCompanyDetails->SetMandatoryColours();
}

void TfrmCompanyDetails::Register()
{
    // Save's checks first: an invalid record is neither stored nor sent.
    const TValidationResult check = frameCompanyDetails->Validate();
    if (!check.Ok) {
        MessageDlg(check.Message, mtError, {mbOK});
        return;
    }
    m_details->Save();
    // Only type 2 goes on to the upload service; for the others the record is now stored and the
    // window stays open.
    if (m_registrationType != 2)
        return;
    QVariant reply;
    TKTNUploadServiceHelper::GetInstance()->Register(reply);
    // The answer is read as a success flag followed by a text. value() gives an invalid QVariant
    // for a missing entry, so an empty or non-list reply counts as a failure with no further text.
    const QVariantList answer = reply.toList();
    if (!answer.value(0).toBool()) {
        MessageDlg(QStringLiteral("An Error has occured during registration.\r\n") + answer.value(1).toString(),
                   mtError, {mbOK});
        return;
    }
    MessageDlg(
        QStringLiteral("You have successfully applied to join KTN.  A representative will be in contact shortly"),
        mtInformation, {mbOK});
    // A status other than 0 makes UpdateState hide Register and SaveDetails queue an update from
    // then on.
    ktnSettings()->SetKTNStatus(1);
    ktnSettings()->SetKTNStatus(3);
    TQuorvelDBConfigRepositoryServiceHelper::GetInstance()->ResetQuery();
    UpdateState();
    SetModalResult(mrOk);
}

// An invalid record shows its message and keeps the window open with nothing stored.
void TfrmCompanyDetails::SaveDetails()
{
    const TValidationResult check = frameCompanyDetails->Validate();
    if (!check.Ok) {
        MessageDlg(check.Message, mtError, {mbOK});
        return;
    }
    frameCompanyDetails->Save();
    // The record is already stored at this point, so a failed upload request is only reported and
    // the window still closes with mrOk.
    if (m_registrationType == 2 && ktnSettings()->GetKTNStatus() != 0) {
        if (TKTNUploadServiceHelper::GetInstance()->AddToUpload(QStringLiteral("register_update"), QString()))
            MessageDlg(QStringLiteral("Update Successful"), mtInformation, {mbOK});
        else
            MessageDlg(QStringLiteral("An Error has occured."), mtError, {mbOK});
    }
    SetModalResult(mrOk);
}

void ShowCompanyDetails(int ARegistrationType)
{
    // Declared before the form, so the form, which holds only a plain pointer to the record, is
    // destroyed first.
    std::unique_ptr<TCompanyDetails> details = CompanyDetailsManager()->NewCompanyDetails();
    // Loading comes before the form is built, because the form's constructor passes the record to
    // the frame.
    details->LoadCompanyDetails(false);
    TfrmCompanyDetails form(details.get());
    form.ShowDetails(ARegistrationType);
}
