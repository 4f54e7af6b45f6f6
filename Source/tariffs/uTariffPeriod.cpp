/*
 * Loads and edits the periods of a tariff template, alone or as the child of a template object.
 * Times are stored as "hh:nn" text and handled as day fractions, with -1 and Null both meaning no
 * time. A parent template supplies the reference for new rows and is asked before a row is
 * deleted.
 */
#include "Source/tariffs/uTariffPeriod.h"

#include "Common/uQuorvelDataProvider.h"
#include "Source/tariffs/uTariffManager.h"
#include "Source/tariffs/uTariffTemplate.h"
#include "memtable/DataSet.h"
#include "memtable/Field.h"
#include "middleware/mwClientQuery.h"
#include "vcl/Variants.h"

#include <cmath>

TTariffPeriod::TTariffPeriod(TTariffTemplate* ATemplate) : TQuorvelBusinessObject(ATemplate), m_template(ATemplate) {}

void TTariffPeriod::LoadTariffPeriodsByTariffTemplateID(const QString& AID, bool AOpen)
{
    try {
        TQuorvelDataProvider* p = GetDataProvider();
        // The catalogue's statement selects COPIED_FROM_TARIFF_PERIOD_ID with the table's
        // other columns, so copies always find it.
        auto* q = qobject_cast<TMWClientQuery*>(
            p->SelectDataset(QStringLiteral("TTariffPeriod.LoadTariffPeriodsByTariffTemplateID"), QString(), false));
        // Set even when the query is not opened here, because the template then opens it together
        // with its own.
        if (q && !q->Params().isEmpty())
            q->Params()[0].Value = AID;
        if (AOpen)
            p->OpenWithParams(q, {AID});
    } catch (const Exception& e) {
        throw ETariffPeriod(QStringLiteral("Unable to load Tariff Period: %1").arg(e.Message()));
    }
}

int TTariffPeriod::GetUnitType()
{
    const int index = TTariffManager::UnitIndexOf(GetUnitTypeCode());
    // Only the returned index falls back to Days; the filter below compares the stored code, so a
    // row with an unknown code does not pass as "C".
    return index < 0 ? TTariffManager::utDays : index;
}

void TTariffPeriod::SetUnitTypeFilter(bool AActive)
{
    TDataSet* ds = GetDataset();
    if (ds->Filtered())
        ds->SetFiltered(false);
    if (!AActive)
        return;
    // The code is fixed here, so a new filter index takes effect only at the next call with true.
    m_filterCode = TTariffManager::UnitCodeAt(m_filterIndex);
    ds->SetOnFilterRecord([this](TDataSet* ADataSet, bool& AAccept) {
        AAccept = ADataSet->FieldByName(QStringLiteral("Unit_Type"))->AsString() == m_filterCode;
    });
    ds->SetFiltered(true);
}

double TTariffPeriod::TimeFromText(const QString& AText)
{
    const QStringList parts = AText.trimmed().split(u':');
    if (parts.size() != 2)
        return -1;
    bool okHours = false, okMinutes = false;
    const int hours = parts[0].toInt(&okHours), minutes = parts[1].toInt(&okMinutes);
    if (!okHours || !okMinutes || hours < 0 || hours > 23 || minutes < 0 || minutes > 59)
        return -1;
    // "08:30" is 510 minutes, about 0.3542 of a day; "24:00" was already refused above.
    return (hours * 60 + minutes) / 1440.0;
}

QVariant TTariffPeriod::TimeToValue(double ATime)
{
    if (ATime < 0)
        return Null();
    // Whole minutes, so that a fraction just below a minute does not write the one before.
    const int minutes = int(std::lround(ATime * 1440.0)) % 1440;
    return QStringLiteral("%1:%2")
        .arg(minutes / 60, 2, 10, QLatin1Char('0'))
        .arg(minutes % 60, 2, 10, QLatin1Char('0'));
}

void TTariffPeriod::SetDay(const QString& AField, int AValue)
{
    // No day is stored as Null, not as 0.
    SetFieldValue(AField, AValue == 0 ? Null() : QVariant(AValue));
}

void TTariffPeriod::DoDelete()
{
    // Checked before the base class deletes anything; a period object without a template skips the
    // check.
    if (m_template && m_template->IsAssignedToBookings())
        throw ETariffPeriod(
            QStringLiteral("Unable to delete tariff period. The tariff template has been assigned to a "
                           "tariff which is used by a booking(s)."));
    TQuorvelBusinessObject::DoDelete();
}

void TTariffPeriod::DoAfterAppend()
{
    QString key;
    GeneratePkey(key);
    SetPkey(key);
    if (m_template)
        SetFieldAsString(QStringLiteral("Tmpl_Ref"), m_template->GetPkey());
}
