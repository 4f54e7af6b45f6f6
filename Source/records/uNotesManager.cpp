/*
 * Creates notes and builds the text of note e-mails. NewNote is the start of both paths:
 * InsertNote fills, posts and optionally saves the note it gets, while GetNoteEmailText borrows
 * the note's data provider to run a query. Callers reach the shared instance through
 * NotesManager(), and a note returned to them is theirs to free.
 */
#include "Source/records/uNotesManager.h"

#include "Common/qmUtils.h"
#include "Common/uNoteEntityKind.h"
#include "Common/uQuorvelApplication.h"
#include "Common/uQuorvelDataLayer.h"
#include "Common/uQuorvelDataProvider.h"
#include "memtable/DataSet.h"
#include "memtable/Field.h"
#include "vcl/DateTimeFormat.h"

#include <QStringList>

#include <memory>

TNotesManager::TNotesManager(TComponent* AOwner) : TQuorvelBusinessObjectManager(AOwner, staticMetaObject) {}

TNotesManager* TNotesManager::GetInstance()
{
    return TQmComponentManager::GetInstance<TNotesManager>();
}

TNote* TNotesManager::NewNote()
{
    // The cast holds because CreateBusinessObject of this class makes a TNote; an override
    // returning another type would break it.
    auto* note = static_cast<TNote*>(CreateBusinessObject());
    // The note gets a copy, so replacing the manager's Clock later does not affect notes already
    // made.
    note->Clock = Clock;
    return note;
}

TNote* TNotesManager::InsertNote(const QString& AText, const QString& AEntityKey, const QString& AEntityKindText,
                                 const QString& ASiteTakenAt, bool AResolveNow, const QString& ANoteTypeID)
{
    // Frees the half-filled note when a step throws; the caller receives it through release()
    // after the last step.
    std::unique_ptr<TNote> note(NewNote());
    try {
        note->LoadByKey(QString());
        note->Append();
        TQuorvelDataLayer::ZeroNullNumericFields(note->GetDataset());
        note->SetTakenAtSiteID(ASiteTakenAt);
        note->SetNoteText(AText);
        note->SetEntityKind(TNote::EntityKindFromName(AEntityKindText));
        note->SetEntityKey(AEntityKey);
        note->SetNoteTypeID(ANoteTypeID);
        note->SetDateEntered(Clock());
        note->SetPkey(QuorvelApplication()->GetNextID(QStringLiteral("#")));
        note->Post();
        // Without AResolveNow the note is posted but not saved here, which leaves Save to the
        // caller.
        if (AResolveNow)
            note->Save();
    } catch (const std::exception& e) {
        throw ENotesManager(QStringLiteral("Unable to Insert Note: \"%1\"").arg(ExceptionMessage(e)));
    }
    return note.release();
}

int TNotesManager::EntityKindOf(const QString& AText)
{
    return TNoteEntityKind::OfTopic(AText);
}

void TNotesManager::GetNoteEmailText(const QString& ANoteKey, QString& AText)
{
    std::unique_ptr<TNote> note(NewNote());
    TQuorvelDataProvider* provider = note->GetDataProvider();
    TDataSet* ds = provider->SelectDataset(QStringLiteral("TEmailNoteService.EmailNote.lNoteQuery"), QString(), true);
    provider->OpenWithParams(ds, {ANoteKey});
    if (ds->IsEmpty())
        throw ENotesManager(QStringLiteral("Note \"%1\" not found").arg(ANoteKey));
    // A column missing from the query gives an empty text, so its label still stands in the mail
    // with nothing after it.
    auto text = [ds](const char* AField) {
        TField* field = ds->FindField(QString::fromLatin1(AField));
        return field ? field->AsString() : QString();
    };
    AText =
        QStringList{
            QStringLiteral("Date: ") + text("dateentered"),        QStringLiteral("Note Type: ") + text("notestype"),
            QStringLiteral("Entity Name: ") + text("entity_name"), QStringLiteral("Entity ID: ") + text("entity_pkey"),
            QStringLiteral("Ref No: ") + text("reference_no"),     QStringLiteral("User Name: ") + text("FULLNAME"),
            QStringLiteral("Site Name: ") + text("Site Name"),     QStringLiteral("Notes: ") + text("note")}
            .join(QStringLiteral("\r\n"));
}

TNotesManager* NotesManager()
{
    return TNotesManager::GetInstance();
}
