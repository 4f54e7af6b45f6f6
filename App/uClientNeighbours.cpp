// The client windows and the note and tag screens they open, built by the records and client subsystems; the client set-up entries.
#include "uClientNeighbours.h"

#include "Source/shell/uRegistrations.h"

#include "Common/uQuorvelApplication.h"
#include "Common/uResolveBatch.h"
#include "Source/clients/IClientNeighbours.h"
#include "Source/clients/UdmClient.h"
#include "Source/clients/uClientInsuranceWindows.h"
#include "Source/clients/uClientUIManager.h"
#include "Source/clients/uClientWindowFactory.h"
#include "Source/clients/uConsolidatedInvoicingWindows.h"
#include "Source/clients/uConvictionCodesUIManager.h"
#include "Source/records/UNotes_dmCustom.h"
#include "Source/records/UfrmDefNotes.h"
#include "Source/records/UfrmGDPRClientConsent.h"
#include "Source/records/UfrmGDPRRetentionPolicy.h"
#include "Source/records/dTags.h"
#include "Source/records/uClientWindowPages.h"
#include "Source/records/uNote.h"
#include "Source/records/uNoteEmail.h"
#include "Source/records/uNoteUIManager.h"
#include "Source/records/uNotesManager.h"
#include "Source/records/uTagWindows.h"

namespace {

// The note screens' notes window for the client data module's special notes.
class TSpecialNotesWindow : public ISpecialNotesWindow
{
public:
    void ShowNotes(const QString& ACaption1, const QString& AText1, const QString& ACaption2, const QString& AText2,
                   const QString& ACaption3, const QString& AText3) override
    {
        // The six strings are three caption and text pairs, and their order is the only thing that
        // ties a text to its caption. All are of one type, so the compiler would not notice a
        // swap.
        TfrmDefNotes::ShowNotes(ACaption1, AText1, ACaption2, AText2, ACaption3, AText3);
    }
};
// Lives as long as the program, because the registration below hands out its plain address. The
// same holds for the other objects in this namespace.
TSpecialNotesWindow specialNotesWindow;

// The notes manager's note on a client, taken at the current site.
class TClientChangeNotes : public IClientChangeNotes
{
public:
    // Puts the note into the caller's batch and goes no further: the batch is not applied here, so
    // that step stays with the caller.
    void AddClientNote(TResolveBatch& ABatch, const QString& AText, const QString& AClientNo,
                       const QString& ANoteType) override
    {
        // The shared pointer takes over the note that InsertNote returns. The entity kind "CLIENT"
        // tells what sort of record AClientNo is the key of.
        std::shared_ptr<TNote> note(NotesManager()->InsertNote(
            AText, AClientNo, QStringLiteral("CLIENT"), QuorvelApplication()->GetCurrentSiteID(), false, ANoteType));
        // The local pointer ends with this method, while the batch goes on. Keep is given the
        // shared pointer first, so that the note can outlive this call once AddToSave has put it
        // in the batch.
        ABatch.Keep(note);
        note->AddToSave(ABatch);
    }
};
TClientChangeNotes clientChangeNotes;

// The note screens' task list and new task of a client, for the client windows.
class TClientNoteWindows : public IClientNoteWindows
{
public:
    void ShowEntityNotes(const QString& AClientNo) override { TNoteUIManager::ShowEntityNotes(AClientNo); }
    void AddNote(const QString& ASiteID, const QString& AClientNo) override
    {
        // Site first, then client: both are strings, so a swap would compile.
        TNoteUIManager::AddNote(ASiteID, AClientNo, 3);
    }
    // The leading :: is needed. Without it the name would find this method itself, which would
    // then call itself without end.
    void ShowEntityAlertNotes(const QString& AClientNo) override { ::ShowEntityAlertNotes(AClientNo); }
};
TClientNoteWindows clientNoteWindows;

// The tag screens' check of a new client's marketing-consent answers.
class TNewClientTagCheck : public INewClientTagCheck
{
public:
    // AAnswers is passed on by reference, so the tag screens can place a function in it. That
    // function takes a batch, which lets the caller run it later with a batch of its own choosing.
    // The result of the check is returned unchanged.
    bool CheckNewClientTags(const QString& AClientNo, const QString& AClientName,
                            std::function<void(TResolveBatch&)>& AAnswers) override
    {
        return TdmTags::CheckNewClientTags(AClientNo, AClientName, AAnswers);
    }
};
TNewClientTagCheck newClientTagCheck;

} // namespace

// Ties action names and interface types to lambdas. The calls that open windows stand inside the
// lambdas, so making the registrations opens none by itself. An action name must match the one the
// front screen uses, as it is plain text that the compiler cannot check.
void RegisterClientNeighbours(TRegistrations& registrations)
{
    registrations.Entry(QStringLiteral("acSetup_ConvictionCodes"),
                        [](QWidget*) { TConvictionCodesUIManager::GetInstance()->ShowConvictionCodes(); });
    registrations.Entry(QStringLiteral("acSetup_AccountType"), [](QWidget*) {
        // The data module is local to the entry: it is made for this one call and destroyed when
        // EditAccountTypes returns.
        TdmClient clients;
        clients.EditAccountTypes();
    });
    // The temporary lives until ShowNoteSearch has returned, the end of the full expression.
    registrations.Entry(QStringLiteral("acTools_SearchForNote"), [](QWidget*) { TNotes_dmCustom().ShowNoteSearch(); });
    registrations.Entry(QStringLiteral("acGDPRConsent"), [](QWidget*) { ShowGDPRDataManagement(); });
    registrations.Entry(QStringLiteral("acRetentionPolicy"), [](QWidget*) { ShowRetentionPolicy(); });
    registrations.Entry(QStringLiteral("acGDPRTagsBulkUpdate"), [](QWidget*) { TdmTags::ShowTagBulkUpdate(); });
    // Opened from the menu, so there is no search text to pass and the returned choice is not
    // used.
    registrations.Entry(QStringLiteral("acClient"),
                        [](QWidget*) { TClientUIManager::GetInstance()->SelectClient(false, QString(), QString()); });
    registrations.Entry(QStringLiteral("acTagSetup"), [](QWidget*) { TdmTags::ShowTagSetup(); });
    registrations.Interface<IClientUIManager>([] { return TClientUIManager::GetInstance(); });
    // One TTagWindows instance answers both this interface and the bulk update below, so the two
    // share its state.
    registrations.Interface<ITagWindows>([] { return TTagWindows::GetInstance(); });
    registrations.Interface<IClientTagBulkUpdate>([] { return TTagWindows::GetInstance(); });
    // A pointer to the object above, which stays owned by this file: whoever receives it must not
    // delete it.
    registrations.Interface<ISpecialNotesWindow>([] { return &specialNotesWindow; });
    registrations.Interface<IClientChangeNotes>([] { return &clientChangeNotes; });
    registrations.Interface<IClientNoteWindows>([] { return &clientNoteWindows; });
    registrations.Interface<IClientWindowPages>([] { return TClientWindowPages::GetInstance(); });
    registrations.Interface<IClientWindowFactory>([] { return TClientWindowFactory::GetInstance(); });
    registrations.Interface<IMedicalConditionsWindow>([] { return TMedicalConditionsWindow::GetInstance(); });
    registrations.Interface<INewClientTagCheck>([] { return &newClientTagCheck; });
    registrations.Interface<INoteEmail>([] { return TNoteEmail::GetInstance(); });
    registrations.Interface<IConsolidatedInvoicingWindows>([] { return TConsolidatedInvoicingWindows::GetInstance(); });
    registrations.Entry(QStringLiteral("actViewDueConsolidateInvoiceSchedules"),
                        [](QWidget*) { TClientUIManager::GetInstance()->ShowConsolidatedInvoiceSchedules(); });
}
