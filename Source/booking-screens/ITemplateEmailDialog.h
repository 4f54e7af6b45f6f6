#pragma once

#include <QString>

// The template e-mail dialog of the reports subsystem, as the quote e-mail uses it.
// Registered in the composition root.
class ITemplateEmailDialog
{
public:
    virtual ~ITemplateEmailDialog() = default;

    struct TRequest
    {
        QString Sender, Recipient, BodyText;
        // The template types offered, and the keys of the stored templates chosen ('' for
        // the type's default text); the keys given are preselected.
        QString BodyType, SubjectType;
        QString BodyTemplate, SubjectTemplate;
        // The store option is offered when enabled, and then ticked for an empty recipient.
        bool StoreEnabled = false;
        bool Store = false;
        bool BlindCopy = false;
    };
    // On OK the request holds the edited recipient, the sender (when it could be edited), the
    // store option, the body text, the blind copy and the chosen templates: true. False otherwise.
    virtual bool ShowSendTemplateEmail(TRequest& ARequest) = 0;
};
