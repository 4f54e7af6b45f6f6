/*
 * Asks for a new end date and notes for the booking on the current row of the extensions list, and
 * hands them back without storing anything. The constructor fills the dialog from that row, so the
 * list must already stand on a booking. OK checks the typed entry first, then lets the owning data
 * module apply its client rules. Only when all of them pass does the dialog close with mrOk, after
 * which the caller reads ExtendTo and Notes.
 */
#include "ExtendToForm.h"

#include "ExtensionDataMod.h"
#include "uBookingScreenCommands.h"

#include "Source/controls/uQuorvelButton.h"
#include "memtable/Field.h"
#include "memtable/kbmMemTable.h"
#include "ui/Dialogs.h"

#include <QApplication>
#include <QDateEdit>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QVBoxLayout>

TfrmExtendTo::TfrmExtendTo(TdmExtensions* AOwner, QWidget* AParent) : TfrmBaseFormClass(AParent), m_owner(AOwner)
{
    setObjectName(QStringLiteral("frmExtendTo"));
    SetCaption(QStringLiteral("Extend To"));
    const QString bookingNo = AOwner->List()->FieldByName(QStringLiteral("Booking No"))->AsString();
    Reference = bookingNo;
    TopicId = bookingNo;
    Topic = QStringLiteral("Booking/Extended");
    // The present return date fills both date boxes: read-only as the start, editable as the
    // proposed end.
    const QDate from = AOwner->List()->FieldByName(QStringLiteral("Required CI Date"))->AsDateTime().ToQDate();
    auto dateEdit = [this](const char* AName, const QDate& ADate) {
        auto* edit = new QDateEdit(ADate, this);
        edit->setObjectName(QString::fromLatin1(AName));
        edit->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
        return edit;
    };
    dtExtendFrom = dateEdit("dtExtendFrom", from);
    dtExtendFrom->setReadOnly(true);
    dtExtendTo = dateEdit("dtExtendTo", from);
    dtExtendTo->setCalendarPopup(true);
    dtExtendedOn = dateEdit("dtExtendedOn", Date().ToQDate());
    dtExtendedOn->setReadOnly(true);
    dtExtendedOn->setEnabled(false);
    mmNotes = new QPlainTextEdit(this);
    mmNotes->setObjectName(QStringLiteral("mmNotes"));
    mmNotes->setProperty("Tag", 1);
    pbOk = NewCommandButton(this, "OK", "pbOk");
    pbCancel = NewCommandButton(this, "Cancel", "pbCancel");
    connect(pbOk, &TQuorvelButton::Click, this, [this] { OK(); });
    connect(pbCancel, &TQuorvelButton::Click, this, [this] { SetModalResult(mrCancel); });
    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("Extend From"), dtExtendFrom);
    form->addRow(QStringLiteral("Extend To"), dtExtendTo);
    form->addRow(QStringLiteral("Extended On"), dtExtendedOn);
    form->addRow(QStringLiteral("Notes"), mmNotes);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(pbOk);
    buttons->addWidget(pbCancel);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addLayout(buttons);
    // The 1 matches the Tag given to mmNotes, the field OK refuses to leave blank.
    MarkTaggedMandatoryFields(1);
}

TDateTime TfrmExtendTo::ExtendTo() const
{
    return TDateTime::FromQDate(dtExtendTo->date());
}

QString TfrmExtendTo::Notes() const
{
    // Trimming makes notes of spaces or line breaks alone count as empty in OK.
    return mmNotes->toPlainText().trimmed();
}

void TfrmExtendTo::OK()
{
    if (Notes().isEmpty()) {
        ShowMessage(QStringLiteral("Please ensure that the Notes are entered!"));
        return;
    }
    // Equal dates pass: from 10 March, 10 March is accepted and 9 March refused.
    if (dtExtendTo->date() < dtExtendFrom->date()) {
        QApplication::beep();
        ShowMessage(QStringLiteral("Error Extend To cannot be less than Extend From"));
        return;
    }
    // The on-stop check may ask for a password, so it waits until the entry is valid; a refusal
    // skips the insurance check and keeps the dialog open.
    if (!m_owner->CheckOnStop() || !m_owner->CheckInsuranceExpiry(ExtendTo()))
        return;
    SetModalResult(mrOk);
}
