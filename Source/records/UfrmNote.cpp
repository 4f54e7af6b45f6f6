/*
 * Shows one note in a modal window and works directly on the caller's TNote. The constructor fills
 * the choice lists, LoadControls copies the note into the controls, and Save copies them back
 * through WriteControls and stores the note in a batch. Target site and visibility are the
 * exception: their handlers write to the note at once and then reload the controls, with m_loading
 * keeping that reload from triggering them again. For an existing note the task fields are locked
 * and change only through EditNote; a new note also carries its own attachments until it is saved.
 */
#include "Source/records/UfrmNote.h"

#include "ClientCommon/uGlobalCC.h"
#include "Common/uGeneralSettingsConfigGroup.h"
#include "Common/uQuorvelConfigManager.h"
#include "Common/uQuorvelDataLayer.h"
#include "Common/uResolveBatch.h"
#include "Source/clients/IClientUIManager.h"
#include "Source/clients/fraFileAttachments.h"
#include "Source/clients/uFileAttachment.h"
#include "Source/records/INoteNeighbours.h"
#include "Source/records/UfrmNoteUpdateStatus.h"
#include "Source/records/uNote.h"
#include "Source/records/uNoteUIManager.h"
#include "Source/uimanagers/uQuorvelUIManager.h"
#include "memtable/FieldAccess.h"
#include "memtable/DataSet.h"
#include "memtable/Field.h"
#include "memtable/kbmMemTable.h"
#include "middleware/mwClientQuery.h"
#include "vcl/DateTimeFormat.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include <memory>

namespace {

// Puts a blank entry with an empty key at index 0, even when the table is missing or closed.
// Select and the Clear buttons rely on that position. The walk moves the cursor of the cached
// table and leaves it at the end.
void Fill(QComboBox* ABox, TDataSet* ATable, const char* AKey, const char* AText)
{
    ABox->addItem(QString(), QString());
    if (!ATable || !ATable->Active())
        return;
    for (ATable->First(); !ATable->Eof(); ATable->Next())
        ABox->addItem(FieldText(ATable, AText), FieldText(ATable, AKey));
}

// A key that is not in the list shows as the blank entry. For an existing note that affects only
// the display, since WriteControls does not write these boxes back.
void Select(QComboBox* ABox, const QString& AKey)
{
    const int index = ABox->findData(AKey);
    ABox->setCurrentIndex(index < 0 ? 0 : index);
}

} // namespace

// The filter goes one level deep. If B has parent A and C has parent B, filtering by A returns A
// and B but not C. The blank choice is not part of the result; the constructor adds it. An
// unloaded cache gives an empty list.
QList<QPair<QString, QString>> TfrmNote::NoteTypes(const QString& ATypeFilter)
{
    QList<QPair<QString, QString>> types;
    TGlobalCC* cache = GlobalCC();
    TDataSet* t = cache ? cache->mtNotesType : nullptr;
    if (!t || !t->Active())
        return types;
    for (t->First(); !t->Eof(); t->Next()) {
        TField* system = t->FindField(QStringLiteral("system_note"));
        // Only -1 marks a system type; a table without this column has all its types treated as
        // ordinary ones.
        if (system && system->AsInteger() == -1)
            continue;
        const QString key = FieldText(t, "notes_history_type_pkey");
        if (!ATypeFilter.isEmpty() && key != ATypeFilter
            && FieldText(t, "PARENT_NOTES_HISTORY_TYPE_PKEY") != ATypeFilter)
            continue;
        types.append({key, FieldText(t, "note_type")});
    }
    return types;
}

// ANote is kept as a plain pointer and is not owned, so it must outlive the window. The order of
// the steps matters: the lists are filled before LoadControls, which can select only entries that
// exist, and the signals are connected after it, so the first load reaches no handler.
TfrmNote::TfrmNote(TNote* ANote, bool AIsNew, const QString& ATypeFilter, QWidget* AOwner)
    : TfrmBaseFormClass(AOwner), m_note(ANote), m_isNew(AIsNew)
{
    setObjectName(QStringLiteral("frmNote"));
    SetCaption(QStringLiteral("Note"));
    TGlobalCC* cache = GlobalCC();
    cbNoteType = new QComboBox(this);
    cbNoteType->setObjectName(QStringLiteral("cbNoteType"));
    cbNoteType->addItem(QString(), QString());
    for (const auto& [key, text] : NoteTypes(ATypeFilter))
        cbNoteType->addItem(text, key);
    cbStatus = new QComboBox(this);
    cbStatus->setObjectName(QStringLiteral("cbStatus"));
    if (cache && cache->mtTaskStatus->Active())
        for (cache->mtTaskStatus->First(); !cache->mtTaskStatus->Eof(); cache->mtTaskStatus->Next())
            if (!FieldText(cache->mtTaskStatus, "STATUS").isEmpty())
                cbStatus->addItem(FieldText(cache->mtTaskStatus, "STATUS"), FieldText(cache->mtTaskStatus, "STATUS"));
    // Each status serves as its own key, and empty ones are skipped above, so this is the only
    // blank entry. It goes in at index 0, where btnClearStatus and Select expect it.
    cbStatus->insertItem(0, QString(), QString());
    dtAction = new QDateTimeEdit(this);
    dtAction->setObjectName(QStringLiteral("dtAction"));
    dtAction->setCalendarPopup(true);
    cbAssignUser = new QComboBox(this);
    cbAssignUser->setObjectName(QStringLiteral("cbAssignUser"));
    Fill(cbAssignUser, cache ? cache->mtUserNonArchived : nullptr, "USERID", "FULLNAME");
    cbAssignSite = new QComboBox(this);
    cbAssignSite->setObjectName(QStringLiteral("cbAssignSite"));
    btnClearStatus = new QPushButton(QStringLiteral("Clear"), this);
    btnClearStatus->setObjectName(QStringLiteral("btnClearStatus"));
    btnClearUser = new QPushButton(QStringLiteral("Clear"), this);
    btnClearUser->setObjectName(QStringLiteral("btnClearUser"));
    btnClearSite = new QPushButton(QStringLiteral("Clear"), this);
    btnClearSite->setObjectName(QStringLiteral("btnClearSite"));
    memNote = new QPlainTextEdit(this);
    memNote->setObjectName(QStringLiteral("memNote"));
    chkAlertBooking = new QCheckBox(QStringLiteral("Alert On displaying Booking"), this);
    chkAlertBooking->setObjectName(QStringLiteral("chkAlertBooking"));
    chkAlertEntity = new QCheckBox(this);
    chkAlertEntity->setObjectName(QStringLiteral("chkAlertEntity"));
    rgVisibility = new QGroupBox(QStringLiteral("Note is Private or Public"), this);
    rgVisibility->setObjectName(QStringLiteral("rgVisibility"));
    rbPrivate = new QRadioButton(QStringLiteral("Private"), rgVisibility);
    rbPublic = new QRadioButton(QStringLiteral("Public"), rgVisibility);
    auto* visibility = new QHBoxLayout(rgVisibility);
    visibility->addWidget(rbPrivate);
    visibility->addWidget(rbPublic);
    lblCreatedBy = new QLabel(this);
    lblCreatedBy->setObjectName(QStringLiteral("lblCreatedBy"));
    lblCreatedOn = new QLabel(this);
    lblCreatedOn->setObjectName(QStringLiteral("lblCreatedOn"));
    lblRefNo = new QLabel(this);
    lblRefNo->setObjectName(QStringLiteral("lblRefNo"));
    auto button = [this](const char* AName, const QString& ACaption) {
        auto* b = new QPushButton(ACaption, this);
        b->setObjectName(QString::fromLatin1(AName));
        return b;
    };
    btnSave = button("btnSave", QStringLiteral("Save"));
    btnCancel = button("btnCancel", QStringLiteral("Cancel"));
    btnEdit = button("btnEdit", QStringLiteral("Edit"));
    btnView = button("btnView", QStringLiteral("View"));
    btnPrint = button("btnPrint", QStringLiteral("Print"));
    btnEmail = button("btnEmail", QStringLiteral("Email"));

    FillSites();
    LoadControls();

    connect(btnSave, &QPushButton::clicked, this, &TfrmNote::Save);
    connect(btnCancel, &QPushButton::clicked, this, &TfrmNote::Cancel);
    connect(btnEdit, &QPushButton::clicked, this, &TfrmNote::EditNote);
    connect(btnView, &QPushButton::clicked, this, &TfrmNote::View);
    connect(btnPrint, &QPushButton::clicked, this, [this] { TNoteUIManager::PrintNote(m_note->GetPkey()); });
    connect(btnEmail, &QPushButton::clicked, this, [this] { TNoteUIManager::EmailNote(m_note); });
    connect(btnClearStatus, &QPushButton::clicked, this, [this] { cbStatus->setCurrentIndex(0); });
    connect(btnClearUser, &QPushButton::clicked, this, [this] { cbAssignUser->setCurrentIndex(0); });
    connect(btnClearSite, &QPushButton::clicked, this, [this] { cbAssignSite->setCurrentIndex(0); });
    // The target site and the visibility react on the note at once (public, company, user).
    connect(cbAssignSite, &QComboBox::currentIndexChanged, this, [this] {
        // LoadControls selects the site as well, which fires this signal. Without the guard the
        // handler would write to the note during loading and call LoadControls again from inside
        // itself.
        if (m_loading)
            return;
        m_note->SetTargetSiteID(cbAssignSite->currentData().toString());
        LoadControls();
    });
    // Watching one button is enough: the two exclude each other within the group box, so choosing
    // Private switches rbPublic off and arrives here with AOn false.
    connect(rbPublic, &QRadioButton::toggled, this, [this](bool AOn) {
        if (m_loading)
            return;
        m_note->SetVisibility(AOn ? 1 : 0);
        LoadControls();
    });

    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("Note Type"), cbNoteType);
    auto row = [](QWidget* AField, QWidget* AClear) {
        auto* h = new QHBoxLayout;
        h->addWidget(AField, 1);
        h->addWidget(AClear);
        return h;
    };
    form->addRow(QStringLiteral("Status"), row(cbStatus, btnClearStatus));
    form->addRow(QStringLiteral("Action Date"), dtAction);
    form->addRow(QStringLiteral("Assign to User"), row(cbAssignUser, btnClearUser));
    form->addRow(QStringLiteral("Assign to Site"), row(cbAssignSite, btnClearSite));
    form->addRow(QStringLiteral("Created By"), lblCreatedBy);
    form->addRow(QStringLiteral("Created on"), lblCreatedOn);
    form->addRow(QStringLiteral("Ref No"), lblRefNo);
    auto* toolbar = new QHBoxLayout;
    for (QPushButton* b : {btnSave, btnEdit, btnView, btnPrint, btnEmail})
        toolbar->addWidget(b);
    toolbar->addStretch();
    toolbar->addWidget(btnCancel);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(toolbar);
    layout->addLayout(form);
    layout->addWidget(rgVisibility);
    layout->addWidget(memNote, 1);
    layout->addWidget(chkAlertBooking);
    layout->addWidget(chkAlertEntity);
    fraAttachments = new TframeFileAttachments(this);
    layout->addWidget(fraAttachments);
    // An existing note with an empty key gets no item, as there is nothing to look its files up
    // by.
    if (m_isNew) {
        // A new note's files wait for its save and are stored with it.
        m_newAttachments.reset(FileAttachmentManager()->NewFileAttachment());
        m_newAttachments->LoadEmptyFileAttachment();
        fraAttachments->SetItem(m_note->GetPkey(), QStringLiteral("NOTE"), m_newAttachments.get(), false);
    } else if (!m_note->GetPkey().isEmpty()) {
        fraAttachments->SetItem(m_note->GetPkey(), QStringLiteral("NOTE"));
    }
    resize(620, 560);
}

// Members are destroyed before the QWidget base deletes its children, so without the explicit
// delete the frame would outlive m_newAttachments. Deleting a child also removes it from its
// parent, which rules out a second delete.
TfrmNote::~TfrmNote()
{
    // The frame reads the new note's files: it goes first. Files of a note never stored go too.
    delete fraAttachments;
    fraAttachments = nullptr;
    // Runs however the window was closed, after Save and Cancel too.
    if (m_newAttachments)
        m_newAttachments->DiscardUnsavedUploads();
}

// Save closes with mrOk even if nothing had changed, so true does not prove that the note was
// stored.
bool TfrmNote::ShowNote(TNote* ANote, bool AIsNew, const QString& ATypeFilter)
{
    TfrmNote form(ANote, AIsNew, ATypeFilter);
    return form.ShowModal() == mrOk;
}

// A new note offers only sites that are not archived, while an existing one gets them all, so that
// an archived target still shows its name. The result stays in m_sites because EditNote hands the
// same list to the update dialog.
void TfrmNote::FillSites()
{
    TGlobalCC* cache = GlobalCC();
    TDataSet* sites = cache ? (m_isNew ? cache->mtSiteNonArchived : cache->mtSite) : nullptr;
    if (sites && sites->Active())
        for (sites->First(); !sites->Eof(); sites->Next())
            m_sites.append({FieldText(sites, "Site ID"), FieldText(sites, "Site Name")});
    if (m_note->GetEntityKind() == nekBooking) {
        TQuorvelDataLayer* layer = QuorvelDataLayer();
        std::unique_ptr<TMWClientQuery> booking(layer->CreateRawQuery(true));
        layer->SetSQL(booking.get(), QStringLiteral("select * from \"Booking\" where \"Booking No\" = :iBookingNo"));
        layer->OpenQuery(booking.get(), {m_note->GetEntityKey()}, true, rlkFromComment);
        TField* broker = booking->FindField(QStringLiteral("broker_booking_id"));
        // Only a booking that was found and has a broker booking id gets the extra partner site. A
        // broker system offers the supplier's location from the booking row; any other system
        // offers the fixed id H_BROKER.
        if (broker && !booking->IsEmpty() && !broker->IsNull()) {
            if (QuorvelConfigManager()->GeneralSettingsConfigGroup()->GeneralBrokerSystemSetting.Get())
                m_sites.append({FieldText(booking.get(), "SUPPLIER_LOCATION_ID"), QStringLiteral("Supplier Site")});
            else
                m_sites.append({QStringLiteral("H_BROKER"), QStringLiteral("Broker Site")});
        }
    }
    // The blank entry goes into the box only, not into m_sites.
    cbAssignSite->addItem(QString(), QString());
    for (const auto& [id, name] : m_sites)
        cbAssignSite->addItem(name, id);
}

// Copies the note into the controls and can be repeated at any time. It must not return early:
// m_loading would stay true, and the site and visibility handlers would ignore the user from then
// on.
void TfrmNote::LoadControls()
{
    m_loading = true;
    Select(cbNoteType, m_note->GetNoteTypeID());
    Select(cbStatus, m_note->GetNoteStatus());
    Select(cbAssignUser, m_note->GetAssignedToUserID());
    Select(cbAssignSite, m_note->GetTargetSiteID());
    const TDateTime action = m_note->GetActionDateTime();
    // Zero means no action date. On first load the editor then keeps Qt's initial 1 January 2000,
    // 00:00, which WriteControls recognises as not set.
    if (action.Value() != 0)
        dtAction->setDateTime(action.ToQDateTime());
    // Setting the text resets the cursor and the undo history, so equal text is left alone.
    if (memNote->toPlainText() != m_note->GetNoteText())
        memNote->setPlainText(m_note->GetNoteText());
    chkAlertBooking->setChecked(m_note->GetAlertOnEnterBooking());
    chkAlertEntity->setChecked(m_note->GetAlertOnEnterObject());
    const int kind = m_note->GetEntityKind();
    chkAlertEntity->setVisible(kind != nekBooking);
    chkAlertEntity->setText(kind == nekVehicle                        ? QStringLiteral("Alert on displaying Vehicle")
                            : kind == nekClient                       ? QStringLiteral("Alert on displaying Client")
                            : kind == nekInvoice || kind == nekCredit ? QStringLiteral("Alert on displaying Invoice")
                                                                      : QStringLiteral("Alert on displaying Record"));
    (m_note->GetVisibility() == 1 ? rbPublic : rbPrivate)->setChecked(true);
    rgVisibility->setVisible(QuorvelConfigManager()->GeneralSettingsConfigGroup()->GeneralBrokerSystemSetting.Get());
    QString author;
    // An unknown user or an unloaded cache leaves the name empty, and the label is then hidden.
    if (TGlobalCC* cache = GlobalCC())
        if (cache->mtSecUserDefs->Active())
            author =
                cache->mtSecUserDefs->Lookup(QStringLiteral("USERID"), m_note->GetUserID(), QStringLiteral("FULLNAME"))
                    .toString();
    lblCreatedBy->setText(author);
    lblCreatedBy->setVisible(!author.isEmpty());
    lblCreatedOn->setText(DateTimeToStr(m_note->GetDateEntered()));
    lblRefNo->setText(m_note->GetReferenceNo());
    m_loading = false;
    UpdateEnablement();
}

// Called at the end of each LoadControls, so it follows changes made by the handlers and the
// update dialog. The text has its own rule: it is open for a new note or when the note's CanEdit
// allows it.
void TfrmNote::UpdateEnablement()
{
    for (QWidget* w : std::initializer_list<QWidget*>{cbNoteType, cbStatus, dtAction, cbAssignUser, cbAssignSite,
                                                      btnClearStatus, btnClearUser, btnClearSite})
        w->setEnabled(m_isNew);
    const bool textEditable = m_isNew || m_note->CanEdit();
    memNote->setReadOnly(!textEditable);
    memNote->setStyleSheet(textEditable ? QString() : QStringLiteral("background-color: #d4d0c8;"));
    btnEdit->setVisible(!m_isNew);
    const int kind = m_note->GetEntityKind();
    // A note without a known kind of record has nothing to open. Invoices and credits share the
    // last caption, just as View opens both the same way.
    btnView->setVisible(!m_isNew && kind != nekUnknown);
    btnView->setText(kind == nekBooking   ? QStringLiteral("View Booking")
                     : kind == nekVehicle ? QStringLiteral("View Vehicle")
                     : kind == nekClient  ? QStringLiteral("View Client")
                                          : QStringLiteral("View Invoice"));
    // Any visibility other than 1 counts as private. Hiding the user box does not clear it: for a
    // new note WriteControls still writes what it holds, which LoadControls has just taken from
    // the note.
    const bool isPrivate = m_note->GetVisibility() != 1;
    cbAssignUser->setVisible(isPrivate);
    btnClearUser->setVisible(isPrivate);
}

// An existing note takes only its text and the two alert flags from here, and only where they
// differ, so an untouched note receives no setter calls. A new note takes its task fields as well.
// Target site and visibility are absent because their handlers have already written them.
void TfrmNote::WriteControls()
{
    if (!m_isNew) {
        if (m_note->CanEdit() && memNote->toPlainText() != m_note->GetNoteText())
            m_note->SetNoteText(memNote->toPlainText());
    } else {
        m_note->SetNoteTypeID(cbNoteType->currentData().toString());
        m_note->SetNoteStatus(cbStatus->currentData().toString());
        m_note->SetAssignedToUserID(cbAssignUser->currentData().toString());
        // Leaves out the editor's initial value, so a date the user never set is not stored as 1
        // January 2000. That exact midnight therefore cannot be chosen as an action date.
        if (dtAction->dateTime().isValid() && dtAction->dateTime() != QDateTime(QDate(2000, 1, 1), QTime(0, 0)))
            m_note->SetActionDateTime(TDateTime::FromQDateTime(dtAction->dateTime()));
        m_note->SetNoteText(memNote->toPlainText());
    }
    if (chkAlertBooking->isChecked() != m_note->GetAlertOnEnterBooking())
        m_note->SetAlertOnEnterBooking(chkAlertBooking->isChecked());
    if (chkAlertEntity->isChecked() != m_note->GetAlertOnEnterObject())
        m_note->SetAlertOnEnterObject(chkAlertEntity->isChecked());
}

// If storing throws, SetModalResult is not reached and the window does not close as saved. An
// unmodified note skips the batch and still closes with mrOk.
void TfrmNote::Save()
{
    WriteControls();
    if (m_note->IsModified()) {
        QString name;
        QString userID;
        // An empty user id leaves the user already set on the note.
        TNoteUIManager::GetNoteUserName(name, &userID);
        if (!userID.isEmpty())
            m_note->SetUserID(userID);
        // The note and the files attached to it meanwhile: one transaction.
        TResolveBatch batch;
        m_note->AddToSave(batch);
        if (m_newAttachments)
            m_newAttachments->AddToSave(batch);
        batch.Resolve();
    }
    SetModalResult(mrOk);
}

// The note belongs to the caller, so closing the window alone would not undo what the site and
// visibility handlers have already written to it.
void TfrmNote::Cancel()
{
    m_note->Cancel();
    if (m_newAttachments)
        m_newAttachments->DiscardUnsavedUploads();
    SetModalResult(mrCancel);
}

// The dialog works on the same note, so its changes show only once the controls are loaded again.
void TfrmNote::EditNote()
{
    if (TfrmNoteUpdateStatus::ShowUpdate(m_note, QStringLiteral("Add"), m_sites))
        LoadControls();
}

// Opens the record the note belongs to and leaves this window open. Kinds without a case do
// nothing, matching the hidden button for nekUnknown.
void TfrmNote::View()
{
    const QString key = m_note->GetEntityKey();
    switch (m_note->GetEntityKind()) {
    case nekBooking: TUIManagerRegistry::Require<IDailyDiaryUIHelper>()->ShowBooking(key); break;
    case nekVehicle: TUIManagerRegistry::Require<IDailyDiaryUIHelper>()->ShowVehicle(key); break;
    case nekClient: TUIManagerRegistry::Require<IClientUIManager>()->EditClient(key, true); break;
    case nekInvoice:
    case nekCredit: TUIManagerRegistry::Require<IBillingUIManager>()->ViewInvoiceByID(key); break;
    default: break;
    }
}
