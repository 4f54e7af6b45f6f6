/*
 * Lets the user choose a status, an assigned user and a site for an existing note and add a text.
 * The constructor fills the boxes from the global cache and the caller's site list, selects the
 * note's present values and remembers the user and site texts shown. Accept pairs those old texts
 * with the current ones and hands everything to the note in one UpdateNote call, while Cancel only
 * tells the note to cancel. Both set the modal result, which ShowUpdate turns into a bool. The
 * note is a plain pointer that must outlive the form.
 */
#include "Source/records/UfrmNoteUpdateStatus.h"

#include "ClientCommon/uGlobalCC.h"
#include "Source/records/uNote.h"
#include "Source/records/uNoteUIManager.h"
#include "memtable/DataSet.h"
#include "memtable/Field.h"
#include "memtable/kbmMemTable.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

TfrmNoteUpdateStatus::TfrmNoteUpdateStatus(TNote* ANote, const QString& AOKCaption, const TNoteSiteList& ASites,
                                           QWidget* AOwner)
    : TfrmBaseFormClass(AOwner), m_note(ANote)
{
    setObjectName(QStringLiteral("frmNoteUpdateStatus"));
    SetCaption(QStringLiteral("Update Note"));
    TGlobalCC* cache = GlobalCC();
    cbStatus = new QComboBox(this);
    cbStatus->setObjectName(QStringLiteral("cbStatus"));
    // The blank entry must come first: the Clear button and the fallback for an unmatched value
    // both select index 0.
    cbStatus->addItem(QString());
    // With no cache or a closed table the box keeps just the blank entry. The loop moves the
    // cursor of the shared cache table and leaves it at the end.
    if (cache && cache->mtTaskStatus->Active())
        for (cache->mtTaskStatus->First(); !cache->mtTaskStatus->Eof(); cache->mtTaskStatus->Next()) {
            const QString status = cache->mtTaskStatus->FieldByName(QStringLiteral("STATUS"))->AsString();
            if (!status.isEmpty())
                cbStatus->addItem(status);
        }
    cbAssignUser = new QComboBox(this);
    cbAssignUser->setObjectName(QStringLiteral("cbAssignUser"));
    QList<QPair<QString, QString>> users;
    if (cache && cache->mtUserNonArchived->Active())
        for (cache->mtUserNonArchived->First(); !cache->mtUserNonArchived->Eof(); cache->mtUserNonArchived->Next())
            users.append({cache->mtUserNonArchived->FieldByName(QStringLiteral("FULLNAME"))->AsString(),
                          cache->mtUserNonArchived->FieldByName(QStringLiteral("USERID"))->AsString()});
    // Sorts by the shown name; users with equal names keep the order of the table.
    std::stable_sort(users.begin(), users.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    cbAssignUser->addItem(QString(), QString());
    for (const auto& [name, id] : users)
        cbAssignUser->addItem(name, id);
    cbAssignSite = new QComboBox(this);
    cbAssignSite->setObjectName(QStringLiteral("cbAssignSite"));
    cbAssignSite->addItem(QString(), QString());
    // The site pairs hold the id first and the name second, the reverse of the user pairs above.
    // Both boxes show the name and carry the id as item data.
    for (const auto& [id, name] : ASites)
        cbAssignSite->addItem(name, id);
    memNotes = new QPlainTextEdit(this);
    memNotes->setObjectName(QStringLiteral("memNotes"));
    btnOK = new QPushButton(AOKCaption.isEmpty() ? QStringLiteral("OK") : AOKCaption, this);
    btnOK->setObjectName(QStringLiteral("btnOK"));
    btnCancel = new QPushButton(QStringLiteral("Cancel"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    auto clear = [this](QComboBox* ABox) {
        auto* b = new QPushButton(QStringLiteral("Clear"), this);
        connect(b, &QPushButton::clicked, ABox, [ABox] { ABox->setCurrentIndex(0); });
        return b;
    };
    auto row = [](QWidget* AField, QWidget* AClear) {
        auto* h = new QHBoxLayout;
        h->addWidget(AField, 1);
        h->addWidget(AClear);
        return h;
    };

    // findText and findData give -1 for a value that is not in the list, and that becomes index 0,
    // the blank entry.
    const int status = cbStatus->findText(m_note->GetNoteStatus());
    cbStatus->setCurrentIndex(status < 0 ? 0 : status);
    const int user = cbAssignUser->findData(m_note->GetAssignedToUserID());
    cbAssignUser->setCurrentIndex(user < 0 ? 0 : user);
    const int site = cbAssignSite->findData(m_note->GetTargetSiteID());
    cbAssignSite->setCurrentIndex(site < 0 ? 0 : site);
    // Taken after the preselection, so a box the user leaves alone yields equal old and new texts
    // in Accept.
    m_userText = cbAssignUser->currentText();
    m_siteText = cbAssignSite->currentText();
    // Only an own note can be given to another user or site through these boxes; status and text
    // stay open for every note.
    const bool own = m_note->IsOwnNote();
    cbAssignUser->setEnabled(own);
    cbAssignSite->setEnabled(own);

    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("Status"), row(cbStatus, clear(cbStatus)));
    form->addRow(QStringLiteral("Assign to User"), row(cbAssignUser, clear(cbAssignUser)));
    form->addRow(QStringLiteral("Assign to Site"), row(cbAssignSite, clear(cbAssignSite)));
    form->addRow(QStringLiteral("Notes"), memNotes);
    // Rows count from 0, so row 1 is "Assign to User". A row added above it would shift this
    // index.
    if (!m_note->GetTargetHireCompanyID().isEmpty())
        form->setRowVisible(1, false);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnOK);
    buttons->addWidget(btnCancel);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addLayout(buttons);
    connect(btnOK, &QPushButton::clicked, this, &TfrmNoteUpdateStatus::Accept);
    connect(btnCancel, &QPushButton::clicked, this, &TfrmNoteUpdateStatus::Cancel);
    resize(480, 360);
}

bool TfrmNoteUpdateStatus::ShowUpdate(TNote* ANote, const QString& AOKCaption, const TNoteSiteList& ASites)
{
    // The form lives on the stack for the length of the modal call; a result other than mrOk
    // counts as false.
    TfrmNoteUpdateStatus form(ANote, AOKCaption, ASites);
    return form.ShowModal() == mrOk;
}

void TfrmNoteUpdateStatus::Accept()
{
    // The old status is read from the note itself, so this has to happen before UpdateNote. The
    // first argument here is a field name, while site and user pass the id of the chosen item.
    const TNotePropertyUpdate status(QStringLiteral("STATUS"), m_note->GetNoteStatus(), cbStatus->currentText());
    // Going from "Depot A" to the blank entry gives an empty id, "Depot A" as the old text and an
    // empty new text.
    const TNotePropertyUpdate site(cbAssignSite->currentData().toString(), m_siteText, cbAssignSite->currentText());
    const TNotePropertyUpdate user(cbAssignUser->currentData().toString(), m_userText, cbAssignUser->currentText());
    QString author;
    TNoteUIManager::GetNoteUserName(author);
    // The three updates are locals passed by address, so the pointers are good only during this
    // call.
    m_note->UpdateNote(memNotes->toPlainText(), author, &status, &user, &site);
    SetModalResult(mrOk);
}

void TfrmNoteUpdateStatus::Cancel()
{
    m_note->Cancel();
    SetModalResult(mrCancel);
}
