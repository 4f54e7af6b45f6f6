/*
 * Entry points for adding, editing, listing, e-mailing and printing notes, plus functions that
 * show alert notes. The methods that work on a note create a temporary TNote, prepare or load it
 * and pass it to a form or to the e-mail service. E-mail and printing are reached through
 * interfaces in TUIManagerRegistry, so these must be registered before use. The TNote is destroyed
 * when the method returns, so a form must not keep the pointer.
 */
#include "Source/records/uNoteUIManager.h"

#include "ClientCommon/UdmSecurity.h"
#include "ClientCommon/uWEXConfigGroup.h"
#include "ClientCommon/uQuorvelAppClientConfigManager.h"
#include "Common/qmUtils.h"
#include "Common/uGeneralSettingsConfigGroup.h"
#include "Common/uQuorvelConfigManager.h"
#include "Common/uReportConfigGroup.h"
#include "Source/records/INoteNeighbours.h"
#include "Source/records/UNotes_dmCustom.h"
#include "Source/records/UfrmNote.h"
#include "Source/records/UfrmNoteList.h"
#include "Source/records/uNote.h"
#include "Source/records/uNotesManager.h"

#include <memory>

namespace {

// Takes ownership of the object the manager creates, so it is freed even when a load or a form
// throws.
std::unique_ptr<TNote> NewNote()
{
    return std::unique_ptr<TNote>(NotesManager()->NewNote());
}

} // namespace

bool TNoteUIManager::AddNote(const QString& ASiteTakenAt, const QString& AEntityKey, int AEntityKind)
{
    std::unique_ptr<TNote> note = NewNote();
    // Comes before the setters, because it appends the row they write to.
    note->PrepareNewNote();
    note->SetEntityKind(AEntityKind);
    note->SetEntityKey(AEntityKey);
    note->SetTakenAtSiteID(ASiteTakenAt);
    // A status makes the note a task in the list query (IS_TASK "-1"). AddNoteWithDetails sets
    // none, so its notes start as plain ones.
    note->SetNoteStatus(QStringLiteral("NEW"));
    return TfrmNote::ShowNote(note.get(), true, QString());
}

bool TNoteUIManager::AddNoteWithDetails(const QString& ASiteTakenAt, const QString& AEntityKey, const QString& AUserID,
                                        const QString& ANoteTypeID, int AEntityKind, const QString& ATypeFilter)
{
    std::unique_ptr<TNote> note = NewNote();
    note->PrepareNewNote();
    note->SetEntityKind(AEntityKind);
    note->SetEntityKey(AEntityKey);
    note->SetNoteTypeID(ANoteTypeID);
    note->SetTakenAtSiteID(ASiteTakenAt);
    note->SetUserID(AUserID);
    return TfrmNote::ShowNote(note.get(), true, ATypeFilter);
}

bool TNoteUIManager::EditNote(const QString& ANoteKey)
{
    std::unique_ptr<TNote> note = NewNote();
    note->LoadByKey(ANoteKey);
    return TfrmNote::ShowNote(note.get(), false, QString());
}

int TNoteUIManager::ShowEntityNotes(const QString& AEntityKey)
{
    std::unique_ptr<TNote> note = NewNote();
    note->LoadForEntity(AEntityKey, false);
    return TfrmNoteList::ShowList(note.get());
}

int TNoteUIManager::ShowNotesForEntities(const QString& AKey1, const QString& AKey2, const QString& AKey3)
{
    std::unique_ptr<TNote> note = NewNote();
    // At least one key must be non-empty, or LoadForEntities throws ENotesManager.
    note->LoadForEntities(AKey1, AKey2, AKey3, false);
    return TfrmNoteList::ShowList(note.get());
}

void TNoteUIManager::EmailNoteByKey(const QString& ANoteKey)
{
    std::unique_ptr<TNote> note = NewNote();
    // An unknown key leaves the dataset empty, and TNoteEmail then returns without a message.
    note->LoadByKey(ANoteKey);
    EmailNote(note.get());
}

void TNoteUIManager::EmailNote(TNote* ANote)
{
    TUIManagerRegistry::Require<INoteEmail>()->EmailNote(ANote);
}

void TNoteUIManager::PrintNote(const QString& ANoteKey)
{
    try {
        QString layout = QuorvelConfigManager()->ReportConfigGroup()->GetReportInternalNote();
        // The layout is passed on without its extension: for "Note.FR3" the match is at 4 and four
        // characters go, leaving "Note". A name without ".fr3" is used as it is.
        const qsizetype ext = layout.indexOf(QLatin1String(".fr3"), 0, Qt::CaseInsensitive);
        if (ext >= 0)
            layout.remove(ext, 4);
        std::unique_ptr<IBulkReportPrinter> printer(
            TUIManagerRegistry::Require<IBulkReportPrinterFactory>()->CreateBulkReportPrinter());
        printer->AddItemToPrint(ANoteKey, layout, false);
        printer->PrintQueuedItems(true, false, true);
    } catch (const std::exception& e) {
        throw EBulkReportPrinter(QStringLiteral("Unable To Print Report: %1").arg(ExceptionMessage(e)));
    }
}

// When recording of user details is switched off, the name comes back empty and AUserID is not
// touched, so the caller should initialise it.
void TNoteUIManager::GetNoteUserName(QString& AUserName, QString* AUserID)
{
    AUserName.clear();
    if (!QuorvelConfigManager()->GeneralSettingsConfigGroup()->GetGeneralNoteRecordUserDetails())
        return;
    TdmSecurity* security = GetSecurity();
    TIntf<IUser> user;
    if (security) {
        TIntf<IUser> portal = security->GetPortalUser();
        // The portal user is taken when the setting allows it and the user is valid; in other
        // cases the authorised user is asked for.
        if (QuorvelAppClientConfigManager()->WEXConfigGroup()->GetWEXStoreWEXUserCredentials() && portal
            && portal->IsValid())
            user = portal;
        else
            user = security->GetAuthorisedUser(QString());
    }
    // Also reached with no security object, since user is then still null.
    if (!user || !user->IsValid())
        throw Exception(QStringLiteral("Invalid User, cannot update Note"));
    AUserName = user->GetUserName();
    if (AUserID)
        *AUserID = user->GetId();
}

// Exceptions pass to the caller here, unlike in ShowEntityAlertNotes.
void ShowBookingAlertNotes(const QString& ABookingNo, const QString& AClientNo, const QString& ARegistrationNo, int)
{
    TNotes_dmCustom dm;
    dm.ShowBookingAlerts(ABookingNo, AClientNo, ARegistrationNo);
}

void ShowEntityAlertNotes(const QString& AEntityKey)
{
    try {
        TNotes_dmCustom dm;
        dm.ShowEntityAlerts(AEntityKey);
    } catch (...) {
        // An alert that cannot show never keeps the entity's window from opening.
    }
}
