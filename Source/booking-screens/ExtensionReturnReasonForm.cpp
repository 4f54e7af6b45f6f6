/*
 * Asks for free-text notes in a small modal dialog and closes with mrOk only once they hold more
 * than white space. The opener shows the dialog, checks the modal result and then reads Notes(),
 * which takes the text from the control itself, so it has to be read while the dialog still
 * exists. Cancel closes with mrCancel and checks nothing.
 */
#include "ExtensionReturnReasonForm.h"

#include "Source/controls/uQuorvelButton.h"
#include "uBookingScreenCommands.h"
#include "ui/Dialogs.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QVBoxLayout>

TfrmReturn::TfrmReturn(QWidget* AParent) : TfrmBaseFormClass(AParent)
{
    setObjectName(QStringLiteral("frmReturn"));
    SetCaption(QStringLiteral("Return"));
    mmNotes = new QPlainTextEdit(this);
    mmNotes->setObjectName(QStringLiteral("mmNotes"));
    mmNotes->setProperty("Tag", 1);
    pbOk = NewCommandButton(this, "OK", "pbOk");
    pbCancel = NewCommandButton(this, "Cancel", "pbCancel");
    connect(pbOk, &TQuorvelButton::Click, this, [this] { OK(); });
    connect(pbCancel, &TQuorvelButton::Click, this, [this] { SetModalResult(mrCancel); });
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(pbOk);
    buttons->addWidget(pbCancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("Notes"), this));
    layout->addWidget(mmNotes);
    layout->addLayout(buttons);
    MarkTaggedMandatoryFields(1);
}

QString TfrmReturn::Notes() const
{
    return mmNotes->toPlainText().trimmed();
}

void TfrmReturn::OK()
{
    // Notes() trims, so blanks and line breaks alone count as empty. Returning without a modal
    // result keeps the dialog open for another try.
    if (Notes().isEmpty()) {
        // The message keeps its wording as users know it.
        ShowMessage(QStringLiteral("Please ensure that thye Notes are entered!"));
        return;
    }
    SetModalResult(mrOk);
}
