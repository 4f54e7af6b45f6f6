/*
 * Passes a request's fields to the e-mail window through one shared dialog object and returns that
 * window's answer.
 */
#include "Source/booking-screens/uTemplateEmailDialog.h"

#include "Source/records/UfrmChooseEMail.h"

TTemplateEmailDialog* TTemplateEmailDialog::GetInstance()
{
    static TTemplateEmailDialog instance;
    return &instance;
}

bool TTemplateEmailDialog::ShowSendTemplateEmail(TRequest& ARequest)
{
    // A copy is passed, so nothing the window does to its subject reaches SubjectTemplate.
    QString subject = ARequest.SubjectTemplate;
    return TfrmChooseEMail::Execute(ARequest.Sender, ARequest.Recipient, ARequest.Store, subject, ARequest.BodyText,
                                    ARequest.BlindCopy, ARequest.StoreEnabled, false, true);
}
