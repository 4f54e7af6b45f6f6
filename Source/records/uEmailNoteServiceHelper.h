#pragma once

#include "Common/qmExceptions.h"
#include "Common/uQuorvelServiceHelper.h"
#include "Common/uServiceHelperSingleton.h"

VCL_DECLARE_EXCEPTION(EEmailNoteServiceHelper, EQuorvelServiceHelper)

// The server's note e-mail ("EMAIL_NOTE_SERVICE"): sends a note, with its files when asked.
class TEmailNoteServiceHelper : public TQuorvelServiceHelper,
                                public TServiceHelperSingleton<TEmailNoteServiceHelper, EEmailNoteServiceHelper>
{
    Q_OBJECT
public:
    TEmailNoteServiceHelper();
    ~TEmailNoteServiceHelper() override;

    // True when the server answers "ok" (any case); otherwise AErrorMessage holds its reason.
    bool EmailNote(const QString& ANoteKey, const QString& AToAddress, QString& AErrorMessage, bool AIncludeAttachments,
                   bool ABccRentalCompany, bool AOption4, bool AOption6, const QString& ASubject, const QString& ABody,
                   const QString& AFromAddress);
};

TEmailNoteServiceHelper* EmailNoteServiceHelper();
