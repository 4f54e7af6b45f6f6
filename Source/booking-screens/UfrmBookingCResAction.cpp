/*
 * Puts a modal form over the current row of the booking module's qCresAction dataset. Reason and
 * comments are data-bound, so what the user enters goes to that row and not to members of the
 * form. OK() runs the mandatory check and then Authenticate, and only when both succeed does it
 * store the user id and close with mrOk. The row is neither posted nor cancelled here, so the
 * caller has to do that according to the modal result.
 */
#include "UfrmBookingCResAction.h"

#include "ClientCommon/UdmSecurity.h"
#include "ClientCommon/uGlobalCC.h"
#include "Source/booking/UCSBOOKING.h"
#include "Source/controls/uQuorvelButton.h"
#include "memtable/DataSource.h"
#include "middleware/mwClientQuery.h"
#include "ui/DBCtrls.h"
#include "ui/Dialogs.h"
#include "uBookingScreenCommands.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QVBoxLayout>

namespace {

TDBEdit* ReadOnlyEdit(QWidget* AParent, const char* AName, TDataSource* ASource, const QString& AField)
{
    auto* edit = new TDBEdit(AParent);
    edit->setObjectName(QString::fromLatin1(AName));
    edit->SetDataSource(ASource);
    edit->SetDataField(AField);
    edit->SetReadOnly(true);
    return edit;
}

TDataSource* NewSource(QObject* AOwner, const char* AName, TDataSet* ADataSet)
{
    auto* source = new TDataSource();
    source->setParent(AOwner);
    source->setObjectName(QString::fromLatin1(AName));
    source->SetDataSet(ADataSet);
    return source;
}

} // namespace

// AMode is only kept for Mode(); it changes nothing in how the form is built or behaves.
TfrmBookCresAction::TfrmBookCresAction(TCSBOOKING* ABooking, int AMode, QWidget* AParent)
    : TfrmBaseFormClass(AParent), m_mode(AMode)
{
    setObjectName(QStringLiteral("frmBookCresAction"));
    SetCaption(QStringLiteral("Rejection Reasons"));
    dsAction = NewSource(this, "dsAction", ABooking->qCresAction());
    TGlobalCC* cache = GlobalCC();
    // Without the global cache the source gets a null dataset, so the form still opens but has no
    // reasons to list.
    dsReasons = NewSource(this, "dsReasons", cache ? cache->mtCresRejectReasons : nullptr);

    dedBookingNo = ReadOnlyEdit(this, "dedBookingNo", dsAction, QStringLiteral("BOOKING_NO"));
    dedOffered = ReadOnlyEdit(this, "dedOffered", dsAction, QStringLiteral("OFFERED_DT"));
    dedReplied = ReadOnlyEdit(this, "dedReplied", dsAction, QStringLiteral("REPLY_DT"));
    cbReason = new TDBLookupComboBox(this);
    cbReason->setObjectName(QStringLiteral("cbReason"));
    // This tag matches the 1 given to MarkTaggedMandatoryFields below, so it must be set before
    // that call.
    cbReason->setProperty("Tag", 1);
    cbReason->SetListSource(dsReasons);
    cbReason->SetKeyField(QStringLiteral("REASON_PKEY"));
    cbReason->SetListField(QStringLiteral("REASON"));
    cbReason->SetDataSource(dsAction);
    // The list shows REASON, while the chosen row's REASON_PKEY is what goes into REPLY_ACTION.
    cbReason->SetDataField(QStringLiteral("REPLY_ACTION"));
    mmComments = new TDBMemo(this);
    mmComments->setObjectName(QStringLiteral("mmComments"));
    mmComments->SetDataSource(dsAction);
    mmComments->SetDataField(QStringLiteral("COMMENTS"));

    pbOk = NewCommandButton(this, "OK", "pbOk");
    pbCancel = NewCommandButton(this, "Cancel", "pbCancel");
    connect(pbOk, &TQuorvelButton::Click, this, [this] { OK(); });
    connect(pbCancel, &TQuorvelButton::Click, this, [this] { SetModalResult(mrCancel); });

    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("Booking rejected"), dedBookingNo);
    form->addRow(QStringLiteral("Offered"), dedOffered);
    form->addRow(QStringLiteral("Replied"), dedReplied);
    form->addRow(QStringLiteral("Reason"), cbReason);
    form->addRow(QStringLiteral("Comments"), mmComments);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(pbOk);
    buttons->addWidget(pbCancel);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addLayout(buttons);
    MarkTaggedMandatoryFields(1);
    resize(460, 300);

    // A missing security module, no user and a standard exception all come back as an empty id, so
    // OK() has a single failure value to test. Callers may replace the function after
    // construction.
    Authenticate = [] {
        TdmSecurity* security = GetSecurity();
        if (!security)
            return QString();
        try {
            const TIntf<IUser> user = security->PromptForUser(QString());
            return user ? user->GetId() : QString();
        } catch (const std::exception&) {
            return QString();
        }
    };
}

// The mandatory check comes first, so nobody is asked for a password while the reason is still
// missing. Either failure leaves the form open with m_userId unchanged, and the user can try
// again.
void TfrmBookCresAction::OK()
{
    if (!CheckMandatoryFields())
        return;
    const QString user = Authenticate ? Authenticate() : QString();
    if (user.isEmpty()) {
        MessageDlg(QStringLiteral("Cannot proceed. Password not found"), mtError, {mbOK});
        return;
    }
    m_userId = user;
    SetModalResult(mrOk);
}
