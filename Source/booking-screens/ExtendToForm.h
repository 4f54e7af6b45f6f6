#pragma once

#include "Source/security/UfrmBaseFormClass.h"

class QDateEdit;
class QPlainTextEdit;
class TQuorvelButton;
class TdmExtensions;

// "Extend To": the new due-back date and the notes for the extensions list's current row.
class TfrmExtendTo : public TfrmBaseFormClass
{
    Q_OBJECT
public:
    TfrmExtendTo(TdmExtensions* AOwner, QWidget* AParent = nullptr);

    // Checks the entry and the on-stop and insurance rules; closes with OK when all pass.
    void OK();
    TDateTime ExtendTo() const;
    QString Notes() const;

    QDateEdit *dtExtendFrom, *dtExtendTo, *dtExtendedOn;
    QPlainTextEdit* mmNotes;
    TQuorvelButton *pbOk, *pbCancel;

private:
    TdmExtensions* m_owner;
};
