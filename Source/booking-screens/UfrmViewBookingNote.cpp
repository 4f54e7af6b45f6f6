/*
 * Edits the type of one booking note in a small modal window bound to the caller's dataset.
 * EditBookingNoteType runs the window and then finishes the row: OK refuses an empty type, an
 * accepted one is posted and a cancelled one is rolled back. The window itself neither posts nor
 * cancels.
 */
#include "Source/booking-screens/UfrmViewBookingNote.h"

#include "Source/booking-screens/uBookingScreenControls.h"
#include "Source/controls/uQuorvelButton.h"
#include "memtable/DataSource.h"
#include "memtable/Field.h"
#include "ui/ControlColor.h"
#include "ui/DBCtrls.h"
#include "ui/Dialogs.h"
#include "vcl/Graphics.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QVBoxLayout>

using namespace BookingScreenControls;

const QString TfrmViewBookingNote::MandatoryText = QStringLiteral("NOTESTYPE is mandatory.");

TfrmViewBookingNote::TfrmViewBookingNote(TDataSet* ANotesTypes, QWidget* AParent)
    : TfrmBaseFormClass(AParent), m_source(std::make_unique<TDataSource>())
{
    setObjectName(QStringLiteral("frmViewBookingNote"));
    SetCaption(QStringLiteral("Booking Note"));
    m_source->SetDataSet(ANotesTypes);
    dedNotesType = BoundEdit(this, "dedNotesType", m_source.get(), QStringLiteral("NOTESTYPE"), false);
    SetControlColor(dedNotesType, clYellow);
    btnOK = NewButton(this, "btnOK", QStringLiteral("OK"));
    btnOK->setDefault(true);
    btnCancel = NewButton(this, "btnCancel", QStringLiteral("Cancel"));
    auto* form = new QFormLayout();
    form->addRow(QStringLiteral("Notes Type"), dedNotesType);
    auto* buttons = new QHBoxLayout();
    buttons->addStretch();
    buttons->addWidget(btnOK);
    buttons->addWidget(btnCancel);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addLayout(buttons);
    connect(btnOK, &TQuorvelButton::Click, this, [this] { OK(); });
    connect(btnCancel, &TQuorvelButton::Click, this, [this] { SetModalResult(mrCancel); });
    resize(340, 100);
}

// Members are destroyed before QWidget deletes its children, so dedNotesType outlives m_source for
// a moment. The dataset, which belongs to the caller, is unlinked first.
TfrmViewBookingNote::~TfrmViewBookingNote()
{
    m_source->SetDataSet(nullptr);
}

void TfrmViewBookingNote::OK()
{
    // Tests the text in the edit, since the field may not have received it yet. Blanks alone count
    // as empty, and the window stays open with the focus back on the edit.
    if (dedNotesType->text().trimmed().isEmpty()) {
        MessageDlg(MandatoryText, mtWarning, {mbOK});
        dedNotesType->setFocus();
        return;
    }
    SetModalResult(mrOk);
}

bool EditBookingNoteType(TDataSet* ANotesTypes)
{
    // The row is posted while the window is still there, so its edit's text goes in.
    TfrmViewBookingNote form(ANotesTypes);
    const bool ok = DialogPresenter().ShowModalForm(form) == mrOk;
    // Read after the window has closed: a row that is no longer in edit or insert needs neither
    // Post nor Cancel.
    const TDataSetState state = ANotesTypes->State();
    if (state == dsEdit || state == dsInsert) {
        if (ok)
            ANotesTypes->Post();
        else
            ANotesTypes->Cancel();
    }
    return ok;
}
