/*
 * Finds vehicles whose stored status contradicts the bookings, lists them for one of two checks,
 * and writes a new status to one vehicle at a time. CheckVehicles has FindErrorRegistrations
 * compare freshly read vehicles with the on-hire bookings, then builds the SQL of that check's own
 * result query from the returned list. SetStatus works on the current row of that result, so
 * CheckVehicles has to open it first.
 */
#include "UdmFixVehicleStatus.h"

#include "Common/uQuorvelDataLayer.h"
#include "memtable/Field.h"
#include "middleware/mwClientQuery.h"
#include "ui/Dialogs.h"

#include <QSet>

TdmFixVehicleStatus::TdmFixVehicleStatus(TComponent* AOwner, TMWPooledSimpleClient* AClient)
    : TdmBaseDataClass(AOwner, AClient)
{
    m_onHire = NewQuery(
        QStringLiteral("qryVehiclesOnHire"),
        QStringLiteral(
            "select \"Status\", \"Registration No\" from \"Vehicle Stats\" where Upper(\"Status\") = 'ON HIRE'"));
    m_available = NewQuery(
        QStringLiteral("qryVehiclesAvailable"),
        QStringLiteral(
            "select \"Status\", \"Registration No\" from \"Vehicle Stats\" where Upper(\"Status\") = 'AVAILABLE'"));
    m_bookOnHire = NewQuery(QStringLiteral("qryBookVehiclesOnHire"),
                            QStringLiteral("select \"RegistrationNo\", \"Status\" from \"BookVehicle\" "
                                           "where Upper(\"Status\") = 'ON HIRE' or Upper(\"Status\") = 'OVERDUE_CI'"));
    // The two error queries start without SQL because their text depends on the registrations
    // found; CheckVehicles sets it before opening them.
    m_errorsOnHire = NewQuery(QStringLiteral("qryErrorVehiclesOnHire"), QString());
    m_errorsAvailable = NewQuery(QStringLiteral("qryErrorVehiclesAvailable"), QString());
    m_update = NewQuery(QStringLiteral("qryUpdateVehicle"),
                        QStringLiteral("select \"Registration No\", \"Status\" from \"Vehicle Stats\" where "
                                       "\"Registration No\" = :pRegistrationNo"));
    m_update->SetTableName(QStringLiteral("Vehicle Stats"));
    m_update->SetKeyFields(QStringLiteral("Registration No"));
    if (kbmmwPlClient())
        BindToConnection();
}

TMWClientQuery* TdmFixVehicleStatus::NewQuery(const QString& AName, const QString& ASql)
{
    TMWClientQuery* query = QuorvelDataLayer()->CreateQuery(this, QString());
    query->setObjectName(AName);
    query->SetSQL(ASql);
    return query;
}

QString TdmFixVehicleStatus::FindErrorRegistrations(TCheck ACheck)
{
    TQuorvelDataLayer* data = QuorvelDataLayer();
    TMWClientQuery* vehicles = ACheck == ckOnHire ? m_onHire : m_available;
    // Both sides are closed and reopened on each call, so the comparison does not use rows left
    // from an earlier check.
    for (TMWClientQuery* query : {vehicles, m_bookOnHire}) {
        query->Close();
        data->OpenQuery(query, {}, true, 0);
    }
    QSet<QString> booked;
    for (m_bookOnHire->First(); !m_bookOnHire->Eof(); m_bookOnHire->Next())
        booked.insert(m_bookOnHire->FieldByName(QStringLiteral("RegistrationNo"))->AsString().trimmed());
    QString list;
    for (vehicles->First(); !vehicles->Eof(); vehicles->Next()) {
        const QString registration = vehicles->FieldByName(QStringLiteral("Registration No"))->AsString();
        // On hire without a booking, or available with one; trailing blanks do not make another plate.
        if (booked.contains(registration.trimmed()) != (ACheck == ckAvailable))
            continue;
        if (!list.isEmpty())
            list += QStringLiteral(", ");
        // The text becomes part of an SQL literal, so an apostrophe is doubled: AB'1 is listed as
        // 'AB''1'.
        list += QLatin1Char('\'') + QString(registration).replace(QLatin1Char('\''), QStringLiteral("''"))
                + QLatin1Char('\'');
        // Tested after a whole entry is added, so the list may pass the limit by one registration
        // but is never cut inside a literal.
        if (list.size() > MaxListLength)
            break;
    }
    return list;
}

bool TdmFixVehicleStatus::CheckVehicles(TCheck ACheck)
{
    TMWClientQuery* errors = ErrorVehicles(ACheck);
    // Closed before the search, so a run that finds nothing leaves no old result open and
    // SetStatus then returns without acting.
    errors->Close();
    const QString list = FindErrorRegistrations(ACheck);
    if (list.isEmpty()) {
        ShowMessage(QStringLiteral("No errors found!"));
        return false;
    }
    errors->SetSQL(
        QStringLiteral(
            "select \"Vehicle\".\"Registration No\", \"Vehicle Stats\".\"Status\", \"Vehicle\".\"Current Site\" "
            "from \"Vehicle\" inner join \"Vehicle Stats\" on \"Vehicle Stats\".\"Registration No\" = "
            "\"Vehicle\".\"Registration No\" where \"Vehicle\".\"Registration No\" in (")
        + list + QStringLiteral(") order by \"Vehicle\".\"Registration No\""));
    QuorvelDataLayer()->OpenQuery(errors, {}, true, 0);
    return true;
}

void TdmFixVehicleStatus::SetStatus(TCheck ACheck, const QString& AStatus)
{
    TMWClientQuery* errors = ErrorVehicles(ACheck);
    if (!errors->Active() || errors->IsEmpty())
        return;
    m_update->Close();
    QuorvelDataLayer()->OpenQuery(m_update, {errors->FieldByName(QStringLiteral("Registration No"))->AsString()}, true,
                                  0);
    // The vehicle may no longer have a stats row; then neither the server nor the list changes.
    if (m_update->IsEmpty())
        return;
    m_update->Edit();
    m_update->FieldByName(QStringLiteral("Status"))->SetAsString(AStatus);
    m_update->Post();
    // The server is written before the list, so if this raises, the list still shows the old
    // status.
    QuorvelDataLayer()->ResolveDatasets({m_update});
    m_update->CheckPoint();
    // The result comes from a join and is only brought up to date locally; CheckPoint then leaves
    // no pending change on it.
    errors->Edit();
    errors->FieldByName(QStringLiteral("Status"))->SetAsString(AStatus);
    errors->Post();
    errors->CheckPoint();
}
