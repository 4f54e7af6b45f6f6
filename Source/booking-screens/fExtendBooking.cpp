/*
 * Gives several bookings one new charge-to moment and a shared note. The constructor builds the
 * inputs and marks them mandatory; OK checks them, locks the controls and hands the list of
 * booking numbers to the booking list module, which also receives the progress bar and the message
 * that Message returns afterwards.
 */
#include "fExtendBooking.h"

#include "BookListDataMod.h"
#include "uBookingScreenCommands.h"

#include "Source/controls/uQuorvelButton.h"

#include <QDateTimeEdit>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QScopeGuard>
#include <QVBoxLayout>

// The data module is used by OK without a null test and is not owned, so it must be valid as long
// as the form is open.
TfrmExtendBooking::TfrmExtendBooking(const QStringList& ABookingNos, TdmBookList* AOwnerDataMod, QWidget* AParent)
    : TfrmBaseFormClass(AParent), m_bookingNos(ABookingNos), m_owner(AOwnerDataMod)
{
    setObjectName(QStringLiteral("frmExtendBooking"));
    SetCaption(QStringLiteral("Extend Booking"));
    gbInput = new QGroupBox(this);
    gbInput->setObjectName(QStringLiteral("gbInput"));
    dtNewChargeTo = new QDateTimeEdit(Now().ToQDateTime(), gbInput);
    dtNewChargeTo->setObjectName(QStringLiteral("dtNewChargeTo"));
    dtNewChargeTo->setDisplayFormat(QStringLiteral("dd/MM/yyyy HH:mm"));
    dtNewChargeTo->setCalendarPopup(true);
    mmNotes = new QPlainTextEdit(gbInput);
    mmNotes->setObjectName(QStringLiteral("mmNotes"));
    // The tag has to be set before MarkTaggedMandatoryFields(1) runs at the end of the
    // constructor. The casts give the braced list a single element type.
    for (QWidget* mandatory : {static_cast<QWidget*>(dtNewChargeTo), static_cast<QWidget*>(mmNotes)})
        mandatory->setProperty("Tag", 1);
    auto* form = new QFormLayout(gbInput);
    form->addRow(QStringLiteral("New Charge To"), dtNewChargeTo);
    form->addRow(QStringLiteral("Notes"), mmNotes);
    pbProgress = new QProgressBar(this);
    pbProgress->setObjectName(QStringLiteral("pbProgress"));
    pbProgress->setValue(0);
    btnOK = NewCommandButton(this, "OK", "btnOK");
    btnCancel = NewCommandButton(this, "     Cancel     ", "btnCancel");
    connect(btnOK, &TQuorvelButton::Click, this, [this] { OK(); });
    connect(btnCancel, &TQuorvelButton::Click, this, [this] { SetModalResult(mrCancel); });
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(btnOK);
    buttons->addWidget(btnCancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(gbInput);
    layout->addWidget(pbProgress);
    layout->addLayout(buttons);
    MarkTaggedMandatoryFields(1);
}

void TfrmExtendBooking::OK()
{
    // Leaves before anything is disabled, so the user can fill in what is missing.
    if (!CheckMandatoryFields())
        return;
    // Locked so that a second OK or a change of input cannot come in while the batch runs.
    // Disabling gbInput disables the date and notes inside it. The list is declared before the
    // guard, which refers to it and so must go first.
    const QList<QWidget*> inputs{btnOK, btnCancel, gbInput};
    for (QWidget* w : inputs)
        w->setEnabled(false);
    // A failure after the batch (the list not reopened) leaves the dialog usable.
    auto enable = qScopeGuard([&inputs] {
        for (QWidget* w : inputs)
            w->setEnabled(true);
    });
    // Seconds are not shown, so none are taken.
    QDateTime moment = dtNewChargeTo->dateTime();
    // The edit starts from the current time and may hold seconds: 14:35:42 becomes 14:35:00.
    moment.setTime(QTime(moment.time().hour(), moment.time().minute()));
    m_owner->ExtendBookings(m_bookingNos, mmNotes->toPlainText().trimmed(), m_message, pbProgress,
                            TDateTime::FromQDateTime(moment));
    // Reached only without an exception. The dialog is closing, so the controls stay disabled.
    enable.dismiss();
    SetModalResult(mrOk);
}
