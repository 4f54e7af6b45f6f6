/*
 * Lists the records of a note's dataset in a read-only grid and opens, prints or emails the
 * current one. Grid and handlers share the caller's TNote: the grid shows its dataset, and the
 * handlers ask the note for its key instead of passing a row. Editing goes through TfrmNote on
 * that same object, and UpdateActions sets the buttons again each time the focused record changes.
 */
#include "Source/records/UfrmNoteList.h"

#include "ClientCommon/uGlobalCC.h"
#include "Source/records/INoteNeighbours.h"
#include "Source/records/UfrmNote.h"
#include "Source/uimanagers/uQuorvelUIManager.h"
#include "Source/records/uNote.h"
#include "Source/records/uNoteUIManager.h"
#include "memtable/DataSet.h"
#include "memtable/DataSource.h"
#include "ui/DataGrid.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

TfrmNoteList::TfrmNoteList(TNote* ANote, QWidget* AOwner)
    : TfrmBaseFormClass(AOwner), m_note(ANote), m_source(std::make_unique<TDataSource>())
{
    setObjectName(QStringLiteral("frmNoteList"));
    SetCaption(QStringLiteral("Note & Tasks List"));
    // The grid is bound to the note's own dataset, not to a copy. The handlers depend on this,
    // since they take the current record from m_note.
    m_source->SetDataSet(m_note->GetDataset());
    grdNotes = new TDataGrid(this);
    grdNotes->setObjectName(QStringLiteral("grdNotes"));
    grdNotes->SetEditing(false);
    grdNotes->AddColumn(QStringLiteral("reference_no"), QStringLiteral("Ref No"), 70);
    grdNotes->AddColumn(QStringLiteral("NOTE_STATUS"), QStringLiteral("Status"), 80);
    grdNotes->AddColumn(QStringLiteral("ACTION_DATETIME"), QStringLiteral("Due Date"), 100);
    grdNotes->AddColumn(QStringLiteral("notes_history_type_pkey"), QStringLiteral("Note Type"), 90);
    grdNotes->AddColumn(QStringLiteral("note"), QStringLiteral("Note"), 260);
    grdNotes->AddColumn(QStringLiteral("ASSIGNED_TO_USER_ID"), QStringLiteral("Assigned to"), 90);
    grdNotes->AddColumn(QStringLiteral("secuserdefs_pkey"), QStringLiteral("Created by"), 90);
    grdNotes->AddColumn(QStringLiteral("dateentered"), QStringLiteral("Created Date"), 100);
    grdNotes->AddColumn(QStringLiteral("alert_on_enter_booking"), QStringLiteral("Alert on Booking"), 60);
    grdNotes->AddColumn(QStringLiteral("alert_on_enter_object"), QStringLiteral("Alter on Entity"), 60);
    // Hidden columns are still added because the grid can work with them: overdue sets the sort
    // order below, and ColumnForField needs the column to exist by then. Descending order puts the
    // higher overdue values first.
    for (const char* hidden : {"entity_no", "entity_name", "TARGET_HIRE_COMPANY_ID", "notes_history_pkey", "overdue"})
        grdNotes->AddColumn(QString::fromLatin1(hidden))->SetVisible(false);
    grdNotes->AddColumn(QStringLiteral("IS_TASK"), QStringLiteral("Is Task"))->SetGroupIndex(0);
    grdNotes->ColumnForField(QStringLiteral("overdue"))->SetSortOrder(soDescending);
    // Types and users are shown by their names; a key the lookups lack stays as it is.
    auto byName = [](TDataSet* (*AList)(), const char* AKey, const char* AName) {
        // Everything is captured by value, and the names are string literals, so the handler stays
        // valid after the constructor returns. The list is fetched on each call, so names appear
        // once the cache is loaded, even if that happens after the window was built.
        return [AList, AKey, AName](TGridColumn*, int, QString& AText) {
            TDataSet* list = AList();
            if (AText.isEmpty() || !list || !list->Active())
                return;
            const QVariant name = list->Lookup(QString::fromLatin1(AKey), AText, QString::fromLatin1(AName));
            if (!name.isNull() && name.isValid())
                AText = name.toString();
        };
    };
    // Lambdas without captures convert to the plain function pointers byName takes. Without a
    // cache they return null, and the cell shows the raw key.
    TDataSet* (*types)() = [] { return GlobalCC() ? static_cast<TDataSet*>(GlobalCC()->mtNotesType) : nullptr; };
    TDataSet* (*users)() = [] { return GlobalCC() ? static_cast<TDataSet*>(GlobalCC()->mtSecUserDefs) : nullptr; };
    grdNotes->ColumnForField(QStringLiteral("notes_history_type_pkey"))->OnGetDisplayText =
        byName(types, "notes_history_type_pkey", "note_type");
    for (const char* user : {"ASSIGNED_TO_USER_ID", "secuserdefs_pkey"})
        grdNotes->ColumnForField(QString::fromLatin1(user))->OnGetDisplayText = byName(users, "USERID", "FULLNAME");
    grdNotes->SetDataSource(m_source.get());
    btnDone = new QPushButton(QStringLiteral("    Done    "), this);
    btnDone->setObjectName(QStringLiteral("btnDone"));
    btnEdit = new QPushButton(QStringLiteral("Edit"), this);
    btnEdit->setObjectName(QStringLiteral("btnEdit"));
    btnPrint = new QPushButton(QStringLiteral("Print"), this);
    btnPrint->setObjectName(QStringLiteral("btnPrint"));
    btnEmail = new QPushButton(QStringLiteral("Email"), this);
    btnEmail->setObjectName(QStringLiteral("btnEmail"));
    connect(btnDone, &QPushButton::clicked, this, [this] { SetModalResult(mrOk); });
    connect(btnEdit, &QPushButton::clicked, this, &TfrmNoteList::EditCurrent);
    connect(grdNotes, &TDataGrid::RecordDoubleClicked, this, &TfrmNoteList::EditCurrent);
    connect(btnPrint, &QPushButton::clicked, this, [this] { TNoteUIManager::PrintNote(m_note->GetPkey()); });
    connect(btnEmail, &QPushButton::clicked, this, [this] { TNoteUIManager::EmailNote(m_note); });
    connect(grdNotes, &TDataGrid::FocusedRecordChanged, this, &TfrmNoteList::UpdateActions);
    auto* buttons = new QHBoxLayout;
    for (QPushButton* b : {btnDone, btnEdit, btnPrint, btnEmail})
        buttons->addWidget(b);
    buttons->addStretch();
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(buttons);
    layout->addWidget(grdNotes);
    resize(980, 520);
    // Sets the buttons for the starting state, as the signal above reports only later changes of
    // focus.
    UpdateActions();
}

// Defined where TDataSource is a complete type, which deleting it through m_source requires.
TfrmNoteList::~TfrmNoteList() = default;

// Blocks until the window closes; Done gives mrOk. The note stays with the caller.
int TfrmNoteList::ShowList(TNote* ANote)
{
    TfrmNoteList form(ANote);
    return form.ShowModal();
}

// The key is checked again because a double click gets here without passing the disabled Edit
// button. The empty filter offers all types that are not system types, and the result is not
// needed, as the window edits the very note the grid shows.
void TfrmNoteList::EditCurrent()
{
    if (!m_note->GetPkey().isEmpty())
        TfrmNote::ShowNote(m_note, false, QString());
}

// An empty dataset is ruled out before the key is read. A record without a key disables the
// buttons too, in line with the check in EditCurrent; Done always stays available.
void TfrmNoteList::UpdateActions()
{
    const bool has = !m_note->IsEmpty() && !m_note->GetPkey().isEmpty();
    for (QPushButton* b : {btnEdit, btnEmail})
        b->setEnabled(has);
    // Printing waits for the report engine's printer.
    btnPrint->setEnabled(has && TUIManagerRegistry::Find<IBulkReportPrinterFactory>() != nullptr);
}
