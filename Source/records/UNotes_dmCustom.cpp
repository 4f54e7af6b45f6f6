/*
 * Feeds the note windows from two queries: a list joined with user, type and site names, and a
 * search over the notes table alone. The Load methods build a condition and OpenNotes reopens the
 * list with it; the Show methods load first and then give this module to a modal form that reads
 * the same rows. Alerts and full lists share the one list query, so each load replaces the rows of
 * the one before. Editing, e-mailing and printing take the key of the list's current row and pass
 * it to TNoteUIManager.
 */
#include "Source/records/UNotes_dmCustom.h"

#include "ClientCommon/uGlobalCC.h"
#include "Common/uQuorvelApplication.h"
#include "Common/uQuorvelDataLayer.h"
#include "Source/clients/UdmClient.h"
#include "Source/records/INoteNeighbours.h"
#include "Source/records/UNotes_frmDisplayCustom.h"
#include "Source/records/UNotes_frmPopUpCustom.h"
#include "Source/records/UNotes_frmSearchNote.h"
#include "Source/records/uNote.h"
#include "Source/records/uNoteUIManager.h"
#include "Source/uimanagers/uQuorvelUIManager.h"
#include "Source/vehicles/UdmVehicle.h"
#include "memtable/DataSet.h"
#include "memtable/DataSource.h"
#include "memtable/Field.h"
#include "middleware/mwClientQuery.h"
#include "ui/Dialogs.h"
#include "vcl/Exceptions.h"

#include <QScopeGuard>

TNotes_dmCustom::TNotes_dmCustom(TComponent* AOwner, TMWPooledSimpleClient* AClient) : TdmBaseDataClass(AOwner, AClient)
{
    setObjectName(QStringLiteral("Notes_dmCustom"));
    m_searchNotes = QuorvelDataLayer()->CreateQuery(this, QString());
    m_searchNotes->setObjectName(QStringLiteral("qSearchNotes"));
    m_searchNotes->SetTableName(QStringLiteral("notes_history"));
    m_searchNotes->SetKeyFields(QStringLiteral("notes_history_pkey"));
    // Without a client the module is still built, but it is not bound to a connection here.
    if (kbmmwPlClient())
        BindToConnection();
    m_searchSource = std::make_unique<TDataSource>();
    m_searchSource->SetDataSet(m_searchNotes);
}

// Defined here because the header only forward-declares the types its unique_ptr members delete.
// The members go in reverse order, so the list's data source is destroyed before the query it
// points to.
TNotes_dmCustom::~TNotes_dmCustom() = default;

// The outer joins keep a note whose user, type or site row is missing; its name columns are then
// null. The condition follows "where" as it stands, so it must not be empty, its values must
// already be quoted, and its columns need the "nh." prefix to stay unambiguous among the joined
// tables.
QString TNotes_dmCustom::NotesSelect(const QString& ACondition)
{
    return QStringLiteral(
               "select nh.*, s.fullname as username, nht.note_type as note_type, sd.\"Site Name\" as sitename "
               "from notes_history nh left outer join secuserdefs s on s.userid = nh.\"secuserdefs_pkey\" "
               "left outer join \"notes_history_type\" nht on nht.notes_history_type_pkey = nh.notes_history_type_pkey "
               "left outer join \"Site Details\" sd on sd.\"Site ID\" = nh.\"taken_at_site_details_id\" where ")
           + ACondition;
}

TMWClientQuery* TNotes_dmCustom::qNotes()
{
    if (!m_notes) {
        m_notes.reset(QuorvelDataLayer()->CreateRawQuery(true));
        m_notes->setObjectName(QStringLiteral("qNotes"));
    }
    return m_notes.get();
}

TDataSource* TNotes_dmCustom::dsNotes()
{
    // Going through qNotes() creates the query when needed, so a grid can be attached before
    // anything is loaded.
    if (!m_notesSource) {
        m_notesSource = std::make_unique<TDataSource>();
        m_notesSource->SetDataSet(qNotes());
    }
    return m_notesSource.get();
}

void TNotes_dmCustom::OpenNotes(const QString& ACondition)
{
    TQuorvelDataLayer* layer = QuorvelDataLayer();
    TMWClientQuery* notes = qNotes();
    // The old result is closed before its SQL is replaced; the new text stays on the query, which
    // lets EditCurrentNote reopen it without rebuilding the condition.
    notes->Close();
    layer->SetSQL(notes, NotesSelect(ACondition));
    layer->OpenQuery(notes, {}, true, rlkTenThousand);
}

// The booking, client and vehicle keys go into one "in" list, so a single query returns the notes
// of all three. The alert flags are stored as numbers, with -1 for set; this method tests the
// booking flag, while LoadEntityNotes tests the entity flag.
void TNotes_dmCustom::LoadBookingNotes(const QString& ABookingNo, const QString& AClientNo,
                                       const QString& ARegistrationNo, bool AAlertsOnly)
{
    QString list;
    for (const QString& key : {ABookingNo, AClientNo, ARegistrationNo})
        TQuorvelDataLayer::AppendQuotedValue(list, key);
    OpenNotes(QStringLiteral("nh.entity_pkey in (%1)").arg(list)
              + (AAlertsOnly ? QStringLiteral(" and nh.alert_on_enter_booking = -1") : QString()));
}

void TNotes_dmCustom::LoadEntityNotes(const QString& AEntityKey, bool AAlertsOnly)
{
    OpenNotes(QStringLiteral("nh.entity_pkey = ") + TQuorvelDataLayer::SQLQuotedValue(AEntityKey)
              + (AAlertsOnly ? QStringLiteral(" and nh.alert_on_enter_object = -1") : QString()));
}

void TNotes_dmCustom::ShowBookingAlerts(const QString& ABookingNo, const QString& AClientNo,
                                        const QString& ARegistrationNo)
{
    LoadBookingNotes(ABookingNo, AClientNo, ARegistrationNo, true);
    // With no alerts no window appears. The load has to come first, because the pop-up reads the
    // rows in its constructor.
    if (qNotes()->IsEmpty())
        return;
    TNotes_frmPopUpCustom form(this);
    form.ShowModal();
}

void TNotes_dmCustom::ShowEntityAlerts(const QString& AEntityKey)
{
    LoadEntityNotes(AEntityKey, true);
    if (qNotes()->IsEmpty())
        return;
    TNotes_frmPopUpCustom form(this);
    form.ShowModal();
}

void TNotes_dmCustom::ShowEntityNotes(const QString& AEntityKey)
{
    LoadEntityNotes(AEntityKey, false);
    // An empty list is answered with a message, where the alert version returns silently.
    if (qNotes()->IsEmpty()) {
        MessageDlg(QStringLiteral("No notes to view"), mtInformation, {mbOK});
        return;
    }
    TNotes_frmDisplayEntity form(this);
    form.ShowModal();
}

void TNotes_dmCustom::ShowBookingNotes(const QString& ABookingNo, const QString& AClientNo,
                                       const QString& ARegistrationNo)
{
    LoadBookingNotes(ABookingNo, AClientNo, ARegistrationNo, false);
    if (qNotes()->IsEmpty()) {
        MessageDlg(QStringLiteral("No notes to view"), mtInformation, {mbOK});
        return;
    }
    TNotes_frmDisplayBooking form(this);
    form.ShowModal();
}

void TNotes_dmCustom::EditCurrentNote()
{
    TMWClientQuery* notes = qNotes();
    if (!notes->Active() || notes->IsEmpty())
        return;
    // The key is read before the list closes, since the current row is lost with it. The list is
    // reopened whatever the edit window's outcome, so changed values show, and Locate then returns
    // to the same note if it still meets the condition.
    const QString key = notes->FieldByName(QStringLiteral("notes_history_pkey"))->AsString();
    TNoteUIManager::EditNote(key);
    notes->Close();
    QuorvelDataLayer()->OpenQuery(notes, {}, true, rlkTenThousand);
    notes->Locate(QStringLiteral("notes_history_pkey"), key);
}

// Moves the list to a reference number and tells whether it was found. Empty text goes to the
// first row and counts as found, even in an empty list; a closed list gives false.
bool TNotes_dmCustom::LocateRefNo(const QString& AText)
{
    TMWClientQuery* notes = qNotes();
    if (!notes->Active())
        return false;
    if (AText.isEmpty()) {
        notes->First();
        return true;
    }
    return notes->Locate(QStringLiteral("reference_no"), AText);
}

void TNotes_dmCustom::EmailCurrentNote()
{
    TMWClientQuery* notes = qNotes();
    if (!notes->Active() || notes->IsEmpty())
        return;
    TNoteUIManager::EmailNoteByKey(notes->FieldByName(QStringLiteral("notes_history_pkey"))->AsString());
}

void TNotes_dmCustom::PrintCurrentNote()
{
    TMWClientQuery* notes = qNotes();
    if (!notes->Active())
        throw EAssertionFailed(QStringLiteral("Booking notes query is not active"));
    if (notes->IsEmpty())
        return;
    // The report prints the one note; the list comes back as it was, whatever happens.
    const QString key = notes->FieldByName(QStringLiteral("notes_history_pkey"))->AsString();
    const bool wasFiltered = notes->Filtered();
    const QString oldFilter = notes->Filter();
    // Set up before the filter is touched, so an exception from either filter call or from the
    // printing still restores the list. It captures by reference, which works because the locals
    // it uses are declared earlier and so outlive it.
    auto restore = qScopeGuard([&] {
        notes->SetFiltered(wasFiltered);
        notes->SetFilter(oldFilter);
        notes->Locate(QStringLiteral("notes_history_pkey"), key);
    });
    notes->SetFilter(QStringLiteral("notes_history_pkey=") + TQuorvelDataLayer::SQLQuotedValue(key));
    notes->SetFiltered(true);
    TNoteUIManager::PrintNote(key);
}

// Searches by reference, type or both; with neither, the select has no "where" at all. A "*" is
// turned into "%", and a "%" selects LIKE: "AB*" searches for LIKE "AB%", while "AB12" is compared
// with "=". The type "NONE" means no type condition.
void TNotes_dmCustom::SearchNotes(const QString& ARefNo, const QString& ANoteTypeID)
{
    QStringList conditions;
    QString refNo = ARefNo;
    if (!refNo.isEmpty()) {
        refNo.replace(u'*', u'%');
        conditions.append(refNo.contains(u'%') ? QStringLiteral("reference_no LIKE :irefno")
                                               : QStringLiteral("reference_no = :irefno"));
        // Parameter parsing has to be on before the SQL is set, so that :irefno is recognised as a
        // parameter.
        m_searchNotes->SetParamCheck(true);
    }
    if (ANoteTypeID != QLatin1String("NONE"))
        conditions.append(QStringLiteral("notes_history_type_pkey = ")
                          + TQuorvelDataLayer::SQLQuotedValue(ANoteTypeID));
    m_searchNotes->Close();
    m_searchNotes->SetSQL(
        QStringLiteral("select * from notes_history")
        + (conditions.isEmpty() ? QString() : QStringLiteral(" where ") + conditions.join(QStringLiteral(" and "))));
    // A value is passed exactly when the SQL contains :irefno, as both depend on refNo not being
    // empty.
    QVariantList params;
    if (!refNo.isEmpty())
        params.append(refNo);
    QuorvelDataLayer()->OpenQuery(m_searchNotes, params, true, rlkTenThousand);
}

QString TNotes_dmCustom::GetSearchEntityName()
{
    return m_searchNotes->Active() ? m_searchNotes->FieldByName(QStringLiteral("entity_name"))->AsString() : QString();
}

QString TNotes_dmCustom::GetSearchEntityKey()
{
    return m_searchNotes->Active() ? m_searchNotes->FieldByName(QStringLiteral("entity_pkey"))->AsString() : QString();
}

// Opens the owner of the found note by its kind, compared in lower case so "Client" and "client"
// both match. A closed search gives an empty kind, and that or an unknown kind opens nothing. The
// client and vehicle modules live just for their branch.
void TNotes_dmCustom::ViewSearchEntity()
{
    const QString kind = GetSearchEntityName().toLower();
    const QString key = GetSearchEntityKey();
    if (kind == QLatin1String("client")) {
        TdmClient client;
        client.EditClient(key, QString(), 0);
    } else if (kind == QLatin1String("vehicle")) {
        TdmVehicle vehicle;
        vehicle.EditVehicle(key, 0, 0);
    } else if (kind == QLatin1String("booking")) {
        TUIManagerRegistry::Require<IBookingDisplay>()->DisplayBooking(key);
    }
}

void TNotes_dmCustom::ShowNoteSearch()
{
    TNotes_frmSearchNote form(this);
    form.ShowModal();
}
