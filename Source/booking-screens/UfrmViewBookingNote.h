#pragma once

#include "Source/security/UfrmBaseFormClass.h"

#include <memory>

class TDBEdit;
class TDataSet;
class TDataSource;
class TQuorvelButton;

// "Booking Note": one booking note type (NOTESTYPE of BOOKINGNOTESTYPE) being inserted or
// edited by the set-up. OK needs a type; the opener posts the row after OK and cancels it
// otherwise.
class TfrmViewBookingNote : public TfrmBaseFormClass
{
    Q_OBJECT
public:
    explicit TfrmViewBookingNote(TDataSet* ANotesTypes, QWidget* AParent = nullptr);
    ~TfrmViewBookingNote() override;

    static const QString MandatoryText;

    TDBEdit* dedNotesType;
    TQuorvelButton *btnOK, *btnCancel;

private:
    void OK();

    std::unique_ptr<TDataSource> m_source;
};

// The window over the current row of ANotesTypes (in insert or edit): after OK the row is
// posted, otherwise cancelled. True on OK.
bool EditBookingNoteType(TDataSet* ANotesTypes);
