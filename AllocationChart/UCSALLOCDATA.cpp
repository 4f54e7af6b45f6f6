/*
 * Keeps a chart table up to date from the server by deltas. GetData sends the day, the site and
 * two stamps, one for changed rows and one for deletions. The rows that come back land in MT1, and
 * ExpandSegments turns each into one chart row with a single-character field per half day.
 * Registrations reported as deleted are then removed from the chart. The stamps carry over between
 * calls, so the same chart table should be passed each time. That table must have the layout built
 * by DefineChartTable, because fields are addressed by position.
 */
#include "AllocationChart/UCSALLOCDATA.h"

#include "Common/uQVExceptions.h"
#include "Common/uQuorvelServiceHelper.h"
#include "contracts/AllocChartDataContract.h"
#include "memtable/Field.h"
#include "memtable/kbmMemTable.h"
#include "middleware/mwPooledSimpleClient.h"
#include "vcl/ScopeExit.h"

#include <cmath>

namespace Banded = AllocChartDataContract;

// Both stamps start at NoStamp, so the first request does not claim to hold any earlier data.
TCSALLOCDATA::TCSALLOCDATA(TComponent* AOwner, TMWPooledSimpleClient* AClient)
    : TComponent(AOwner), m_client(AClient), m_dataStamp(NoStamp()), m_deletionStamp(NoStamp()),
      m_mt1(std::make_unique<TkbmMemTable>()), m_deleted(std::make_unique<TkbmMemTable>())
{
    setObjectName(QStringLiteral("CSALLOCDATA"));
    m_deleted->setObjectName(QStringLiteral("MTDELREGALLOCS"));
    m_mt1->setObjectName(QStringLiteral("MT1"));
    // The lambda reads m_client when it is called. With a client the request goes through it,
    // otherwise a service helper is made for that one call.
    m_request = [this](const QVariantList& AArgs) {
        const TServiceFunction& call = Banded::GetData;
        if (m_client)
            return m_client->Request(call.Service(), call.Version(), call.Function(), AArgs);
        TQuorvelServiceHelper service;
        return service.Call(call, AArgs);
    };
}

// Defined here and not in the header, because unique_ptr needs the full TkbmMemTable type to
// delete its tables.
TCSALLOCDATA::~TCSALLOCDATA() = default;

TDateTime TCSALLOCDATA::NoStamp()
{
    return TDateTime(Banded::NoStamp);
}

// The order of these 20 fields is a contract: ExpandSegments copies the server's columns by index,
// not by name. SegmentChars holds one character per half day (56) and SegmentSites two (112).
void TCSALLOCDATA::DefineChartTable(TkbmMemTable* AChart, const QString& APrefix)
{
    // Room for the server's widest values: group, site and model ids are longer than two.
    const struct
    {
        const char* Name;
        TFieldType Type;
        int Size;
    } fields[] = {{"RegistrationNo", ftString, 20},  {"CacheDT", ftDateTime, 0},
                  {"OnFleetDate", ftDateTime, 0},    {"OffFleetDate", ftDateTime, 0},
                  {"VGroup", ftString, 20},          {"VCategory", ftString, 38},
                  {"BaseSite", ftString, 20},        {"CurrentSite", ftString, 20},
                  {"VDescription", ftString, 50},    {"VStatus", ftString, 12},
                  {"SegmentBKStatus", ftString, 56}, {"SegmentChars", ftString, 56},
                  {"SegmentSites", ftString, 112},   {"cross_hire", ftInteger, 0},
                  {"pool_car", ftInteger, 0},        {"remaining_bookable_days", ftInteger, 0},
                  {"remaining_miles", ftInteger, 0}, {"optimum_mpd", ftInteger, 0},
                  {"prioritiser_value", ftInteger, 0}, {"negative_prioritisor_value", ftInteger, 0}};
    AChart->Close();
    AChart->FieldDefs().Clear();
    for (const auto& f : fields)
        AChart->FieldDefs().Add(QString::fromLatin1(f.Name), f.Type, f.Size);
    // Morning and afternoon alternate, A1, P1, A2, P2 up to P28, so after the 20 leading fields
    // they take indexes 20 to 75. ExpandSegments relies on this order.
    for (int day = 1; day <= 28; ++day)
        for (const char* half : {"A", "P"})
            AChart->FieldDefs().Add(APrefix + QString::fromLatin1(half) + QString::number(day), ftString, 1);
    AChart->AddIndex(QStringLiteral("PrimaryKey"), QStringLiteral("RegistrationNo"));
}

bool TCSALLOCDATA::GetData(TkbmMemTable* AChart, const QString& ASiteID, TDateTime ADate)
{
    // A different day or site starts from scratch; the deletion stamp stays.
    if (!m_fetched || std::floor(ADate.Value()) != std::floor(m_date.Value()) || ASiteID != m_siteID) {
        // Times within one day do not count as a change: 45000.25 and 45000.75 both floor to
        // 45000. The stamp is reset before the request, so if that request fails the next call
        // still asks from NoStamp and refills the emptied chart.
        m_dataStamp = NoStamp();
        m_date = ADate;
        m_siteID = ASiteID;
        m_fetched = true;
        if (AChart->Active())
            AChart->EmptyTable();
    }
    using R = Banded::Reply;
    const QVariantList reply =
        m_request(Banded::Args(QVariant::fromValue(TDateTime(std::floor(ADate.Value()))), QVariant::fromValue(m_dataStamp),
                               ASiteID, QVariant::fromValue(m_deletionStamp)))
            .toList();
    const QString status = At(reply, R::Status).toString();
    // With this status the stamp slot may carry a message instead of a date. A message is raised
    // as an exception, while an empty one simply means nothing is new.
    if (status == QLatin1String(Banded::StatusNoUpdates)) {
        const QString text = At(reply, R::Stamp).toString();
        if (!text.isEmpty())
            throw EQVException(text);
        return false;
    }
    if (status != QLatin1String(Banded::StatusOK))
        return false;
    bool changed = false;
    const QVariant rows = At(reply, R::Rows);
    if (rows.isValid() && !rows.isNull()) {
        m_mt1->LoadFromVariant(rows);
        ExpandSegments(AChart);
        // Counts rows received, so it is true even when the only row is an off-fleet vehicle the
        // chart never had.
        changed = m_mt1->Active() && !m_mt1->IsEmpty();
    }
    // Stored only after the rows are expanded. If expansion throws, the old stamp remains and the
    // same rows are asked for again.
    m_dataStamp = At(reply, R::Stamp).value<TDateTime>();
    const QVariant deletionStamp = At(reply, R::DeletionStamp);
    // The deletion stamp may arrive as a date or as a plain number. A missing value converts to 0,
    // which skips the deletion step and keeps the old stamp.
    const double deletion = deletionStamp.metaType() == QMetaType::fromType<TDateTime>()
                                ? deletionStamp.value<TDateTime>().Value()
                                : deletionStamp.toDouble();
    if (deletion != 0) {
        m_deletionStamp = TDateTime(deletion);
        const QVariant deleted = At(reply, R::Deleted);
        if (deleted.isValid() && !deleted.isNull()) {
            m_deleted->LoadFromVariant(deleted);
            if (!AChart->Active())
                AChart->Open();
            AChart->SetIndexName(QStringLiteral("PrimaryKey"));
            for (m_deleted->First(); !m_deleted->Eof(); m_deleted->Next())
                if (AChart->Locate(QStringLiteral("RegistrationNo"),
                                   m_deleted->FieldByName(QStringLiteral("RegistrationNo"))->AsString())) {
                    AChart->Delete();
                    changed = true;
                }
            m_deleted->Close();
        }
    }
    return changed;
}

// Works as insert or update by registration, so repeating the same rows in MT1 does not duplicate
// vehicles.
void TCSALLOCDATA::ExpandSegments(TkbmMemTable* AChart)
{
    if (!m_mt1->Active() || m_mt1->IsEmpty())
        return;
    if (!AChart->Active())
        AChart->Open();
    AChart->SetIndexName(QStringLiteral("PrimaryKey"));
    const bool filtered = AChart->Filtered();
    // With a filter on, a hidden vehicle could be missed by Locate and appended a second time. The
    // earlier filter state comes back on leaving, also after an exception.
    AChart->SetFiltered(false);
    auto restore = ScopeExit([AChart, filtered] { AChart->SetFiltered(filtered); });
    const QString site = m_siteID.trimmed();
    for (m_mt1->First(); !m_mt1->Eof(); m_mt1->Next()) {
        const QString registration = m_mt1->FieldByName(QStringLiteral("RegistrationNo"))->AsString();
        const bool found = AChart->Locate(QStringLiteral("RegistrationNo"), registration);
        // An off-fleet vehicle leaves the chart, and one that was never there is not added.
        if (m_mt1->FieldByName(QStringLiteral("VStatus"))->AsString().trimmed() == u"OFF_FLEET") {
            if (found)
                AChart->Delete();
            continue;
        }
        if (found)
            AChart->Edit();
        else
            AChart->Append();
        // The second bound covers replies with fewer than 20 columns. Nulls are cleared
        // explicitly, because an edited row would otherwise keep its old value.
        for (int i = 0; i < 20 && i < m_mt1->FieldCount(); ++i) {
            TField* source = m_mt1->Fields().Fields(i);
            TField* target = AChart->Fields().Fields(i);
            if (source->IsNull())
                target->Clear();
            else if (target->DataType() == ftDateTime)
                target->SetAsDateTime(source->AsDateTime());
            else if (target->DataType() == ftInteger)
                target->SetAsInteger(source->AsInteger());
            else
                target->SetAsString(source->AsString());
        }
        const QString chars = m_mt1->FieldByName(QStringLiteral("SegmentChars"))->AsString();
        const QString sites = m_mt1->FieldByName(QStringLiteral("SegmentSites"))->AsString();
        for (int k = 1; k <= Banded::Segments; ++k) {
            // Example with site LH, sites "LHMA  " and chars "BRF": half day 1 is at the own site
            // and shows B, half day 2 is at MA and shows ~, half day 3 has no site and shows F.
            QString code = sites.mid(2 * k - 2, 2).trimmed();
            if (code == site)
                code.clear();
            else if (code.size() == 2)
                code = QStringLiteral("~");
            else
                code.clear();
            // k counts from 1, so k = 1 writes field 20 (A1) and k = 56 writes field 75 (P28).
            AChart->Fields().Fields(19 + k)->SetAsString(code.isEmpty() ? chars.mid(k - 1, 1) : code);
        }
        AChart->Post();
    }
}
