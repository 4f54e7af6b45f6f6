#pragma once

#include <QList>
#include <functional>
#include <QPair>
#include <QString>

class TDataSet;
class TResolveBatch;

// What the client data module uses of subsystems built later; each registers its
// implementation in the composition root, and until then the action is not available.

// The notes window ("Notes") with up to three captioned texts.
class ISpecialNotesWindow
{
public:
    virtual ~ISpecialNotesWindow() = default;
    virtual void ShowNotes(const QString& ACaption1, const QString& AText1, const QString& ACaption2,
                           const QString& AText2, const QString& ACaption3, const QString& AText3) = 0;
};

// The booking list of one client, found by the booking list's default criteria.
class IClientBookingHistory
{
public:
    virtual ~IClientBookingHistory() = default;
    virtual void ShowBookingHistory(const QString& AClientNo) = 0;
};

// The stored user-defined queries and their result window.
class IUserDefinedQueries
{
public:
    virtual ~IUserDefinedQueries() = default;
    // False when no stored query has the name.
    virtual bool FindQueryText(const QString& AQueryName, QString& AText) = 0;
    // Runs the text with the server's parameter dialogs; shows the rows when there are any.
    virtual void ExecuteAndShow(const QString& AText) = 0;
    // (query_name, query_text) of every stored query.
    virtual QList<QPair<QString, QString>> GetQueries() { return {}; }
};

// The note screens' list of a client's tasks and notes, and a new task for it.
class IClientNoteWindows
{
public:
    virtual ~IClientNoteWindows() = default;
    virtual void ShowEntityNotes(const QString& AClientNo) = 0;
    // A new note of status "NEW" for the client (entity kind 3) taken at the site.
    virtual void AddNote(const QString& ASiteID, const QString& AClientNo) = 0;
    // The client's alert notes ("do not hire" and the like), raised when its window opens.
    virtual void ShowEntityAlertNotes(const QString& AClientNo) = 0;
};

// The notes manager's note on a client, stored with the save it joins.
class IClientChangeNotes
{
public:
    virtual ~IClientChangeNotes() = default;
    // The note joins the save of the batch, stored in its transaction.
    virtual void AddClientNote(TResolveBatch& ABatch, const QString& AText, const QString& AClientNo,
                               const QString& ANoteType) = 0;
};

// The marketing-consent tags a new client must answer before it is first stored.
class INewClientTagCheck
{
public:
    virtual ~INewClientTagCheck() = default;
    // True when the answers of stage "NEW_CLIENT" are satisfied for the client. Answers given
    // now are stored with the client: AAnswers adds them to its save (empty when none).
    virtual bool CheckNewClientTags(const QString& AClientNo, const QString& AClientName,
                                    std::function<void(TResolveBatch&)>& AAnswers) = 0;
};

// The check-out screens' "Medical Conditions" window over a list of conditions (CONDITION, ID).
class IMedicalConditionsWindow
{
public:
    virtual ~IMedicalConditionsWindow() = default;
    // Shows the list positioned on its current row; true on OK, the chosen row then current.
    virtual bool PickMedicalCondition(TDataSet* AConditions) = 0;
};

// The invoice screens' invoice window, on one invoice of a type.
class IClientInvoices
{
public:
    virtual ~IClientInvoices() = default;
    virtual void ShowInvoice(int AInvoiceType, const QString& AInvoiceID) = 0;
};
