#pragma once

#include "Common/qmExceptions.h"
#include "Common/uQuorvelBusinessObject.h"
#include "vcl/DateTime.h"

#include <QString>

#include <functional>
#include <memory>

class TResolveBatch;
class TDataSet;
class TMWClientQuery;

VCL_DECLARE_EXCEPTION(ENotesManager, EqmBusinessComponentManager)

// The kinds of record a note belongs to; the text of each is what entity_name stores.
enum TNoteEntityKindValue {
    nekUnknown = 0,
    nekBooking = 1,
    nekVehicle = 2,
    nekClient = 3,
    nekInvoice = 4,
    nekCredit = 5
};

// One change made through the update dialog: the new key (or "STATUS"), the display texts
// before and after.
class TNotePropertyUpdate
{
public:
    TNotePropertyUpdate(const QString& ANewValue, const QString& AOldText, const QString& ANewText)
        : NewValue(ANewValue), OldText(AOldText), NewText(ANewText)
    {}
    QString NewValue;
    QString OldText;
    QString NewText;
};

// A dated free-text record against one booking, vehicle, client, invoice or credit; it can
// be a task, raise alerts and be addressed to another hire company of the broker network.
// Updates append history lines to the text.
class TNote : public TQuorvelBusinessObject
{
    Q_OBJECT
public:
    explicit TNote(TqmBusinessComponent* AParent = nullptr, TComponent* AOwner = nullptr);
    ~TNote() override;

    // The moment "now" of defaults and history lines; the system clock unless driven.
    std::function<TDateTime()> Clock = [] { return ::Now(); };

    QString GetKeyFieldName() override { return QStringLiteral("notes_history_pkey"); }

    void LoadByKey(const QString& AKey);
    // ENotesManager "Unable to load Notes for Entity ID "%s": %s".
    void LoadForEntity(const QString& AEntityKey, bool AAlertsOnly);
    // At least one key must be given.
    void LoadForEntities(const QString& AKey1, const QString& AKey2, const QString& AKey3, bool AAlertsOnly);
    // ENotesManager "Unable to create new note : %s".
    void PrepareNewNote();
    void AddToNote(const QString& AText, const QString& AAuthor);
    // Appends the history lines of the given changes and the text, applies them and saves.
    void UpdateNote(const QString& AText, const QString& AAuthor, const TNotePropertyUpdate* AStatusUpdate,
                    const TNotePropertyUpdate* AUserUpdate, const TNotePropertyUpdate* ASiteUpdate);

    // Upper-cased and trimmed: "VEHICLE" 2, "CLIENT" 3, "CREDIT" 5, "INVOICE" 4, else 1.
    static int EntityKindFromName(const QString& AText);
    static QString EntityKindName(int AKind);
    int GetEntityKind();

    bool IsOwnNote();
    bool CanEdit();
    bool IsNewNote() const { return m_newNote; }
    // The broker-network company of a location key "key_company"; empty for an own site.
    static QString LocationCompany(const QString& ASiteID);

    QString GetReferenceNo();
    QString GetEntityName();
    QString GetEntityKey();
    QString GetNoteTypeID();
    TDateTime GetDateEntered();
    QString GetNoteText();
    QString GetTakenAtSiteID();
    QString GetUserID();
    bool GetAlertOnEnterBooking();
    bool GetAlertOnEnterObject();
    QString GetNoteStatus();
    int GetVisibility();
    QString GetAssignedToUserID();
    TDateTime GetActionDateTime();
    QString GetTargetSiteID();
    QString GetTargetHireCompanyID();
    QString GetHireCompanyID();

    void SetEntityKind(int AKind);
    void SetTargetHireCompanyID(const QString& AValue);
    void SetVisibility(int AValue);
    void SetAlertOnEnterBooking(bool AValue);
    void SetAlertOnEnterObject(bool AValue);
    void SetActionDateTime(TDateTime AValue);
    void SetNoteStatus(const QString& AValue);
    void SetAssignedToUserID(const QString& AValue);
    void SetTargetSiteID(const QString& AValue);
    void SetNoteText(const QString& AValue);
    void SetUserID(const QString& AValue);
    void SetTakenAtSiteID(const QString& AValue);
    void SetNoteTypeID(const QString& AValue);
    void SetEntityKey(const QString& AValue);
    void SetHireCompanyID(const QString& AValue);
    void SetReferenceNo(const QString& AValue);
    void SetDateEntered(TDateTime AValue);

    // The columns the note list binds beside the table's: IS_TASK ("-1" for a note with a
    // status or an assigned user, else "0"), overdue ("1" when its action date has passed,
    // else "0") and entity_no.
    static QString SelectText(const QString& ACondition);

    // The note's save (before-save step now, after-save step once stored) in a save of
    // several parts.
    void AddToSave(TResolveBatch& ABatch);

protected:
    void DoBeforeSave() override;
    void DoApplyUpdates() override;
    void DoAfterSave() override;
    void DoAfterAppend() override;

private:
    void AddChanges(TResolveBatch& ABatch);
    TMWClientQuery* OpenNotes(const QString& ACondition, const QVariantList& AParams);
    void HookFields();
    void AddLine(const QString& ALine);
    bool SyncNeeded();
    static QString CompanyKey();

    std::unique_ptr<TMWClientQuery> m_sync;
    // The lines UpdateNote added to a stored note, appended to the stored text by the save
    // (another user's lines stored meanwhile stay); empty otherwise.
    QString m_appended;
    bool m_newNote = false;
    bool m_reacting = false;
};
