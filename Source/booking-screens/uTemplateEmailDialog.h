#pragma once

#include "Source/booking-screens/ITemplateEmailDialog.h"

// The least of the template e-mail dialog: the e-mail window of the shared records, its
// subject showing the subject template and its body the typed text; the templates stay as given.
class TTemplateEmailDialog : public ITemplateEmailDialog
{
public:
    static TTemplateEmailDialog* GetInstance();
    bool ShowSendTemplateEmail(TRequest& ARequest) override;
};
