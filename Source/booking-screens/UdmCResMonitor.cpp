/*
 * Keeps the data behind the monitor window: a memory table of sites with their offer counts, the
 * offers of one site and the rejections of one booking. The site rows come from a service call and
 * are filtered locally, while offers and rejections are queries prepared once and reopened with
 * new parameters. One flag, m_showPending, steers both the site filter and the parameter of the
 * offers query. Moving a booking to another site edits the booking and its vehicle rows and
 * resolves them together.
 */
#include "UdmCResMonitor.h"

#include "UfrmCResMonitor.h"
#include "UfrmViewRejectReason.h"

#include "Common/uQuorvelDataLayer.h"
#include "Common/uQuorvelServiceHelper.h"
#include "Source/booking/UCSBOOKING.h"
#include "memtable/Field.h"
#include "contracts/BookingListContract.h"
#include "memtable/kbmMemTable.h"
#include "memtable/kbmStreamFormat.h"
#include "middleware/mwClientQuery.h"
#include "ui/Dialogs.h"

namespace {

class TCResMonitorServiceHelper : public TQuorvelServiceHelper
{
public:
    QVariant Load() { return Call(BookingListContract::CResMonitor::Call, {}); }
};

// The caller owns the query, which comes back prepared under its name but still closed;
// LoadBookings and ShowRejectReasons open it with their parameters.
std::unique_ptr<TMWClientQuery> Prepared(const QString& AQueryName)
{
    std::unique_ptr<TMWClientQuery> q(QuorvelDataLayer()->CreateRawQuery(true));
    QuorvelDataLayer()->PrepareQuery(q.get(), AQueryName, QString());
    return q;
}

} // namespace

TdmCResMonitor::TdmCResMonitor(TComponent* AOwner, TMWPooledSimpleClient* AClient)
    : TdmBaseDataClass(AOwner, AClient),
      m_sites(std::make_unique<TkbmMemTable>(nullptr)),
      m_bookings(Prepared(QStringLiteral("TdmCResMonitor.qBookings"))),
      m_reasons(Prepared(QStringLiteral("TdmCResMonitor.qRejectReasons")))
{
    setObjectName(QStringLiteral("dmCResMonitor"));
    for (const char* name : {"SITE_ID", "SITE_NAME"})
        m_sites->FieldDefs().Add(QString::fromLatin1(name), ftString, 100);
    for (const char* name : {"REJECTED_COUNT", "TIMED_OUT_COUNT", "PENDING_COUNT"})
        m_sites->FieldDefs().Add(QString::fromLatin1(name), ftSmallint);
    m_sites->Open();
    // The filter reads m_showPending each time it runs, so one handler serves both settings. A
    // site with 0 rejected, 0 timed out and 3 pending offers is accepted only while the flag is
    // on; one with a single rejected offer is accepted either way.
    m_sites->SetOnFilterRecord([this](TDataSet* ADataSet, bool& AAccept) {
        auto count = [ADataSet](const char* AField) {
            return ADataSet->FieldByName(QString::fromLatin1(AField))->AsInteger();
        };
        AAccept = count("REJECTED_COUNT") >= 1 || count("TIMED_OUT_COUNT") >= 1
                  || (m_showPending && count("PENDING_COUNT") >= 1);
    });
    m_sites->SetFiltered(true);
}

TdmCResMonitor::~TdmCResMonitor() = default;

QString TdmCResMonitor::CResStatusText(const QString& ALetter)
{
    static const QHash<QString, QString> texts{{QStringLiteral("P"), QStringLiteral("Pending")},
                                               {QStringLiteral("R"), QStringLiteral("Rejected")},
                                               {QStringLiteral("A"), QStringLiteral("Accepted")},
                                               {QStringLiteral("T"), QStringLiteral("Timed Out")},
                                               {QStringLiteral("G"), QStringLiteral("Go Get")}};
    // The letter is trimmed and upper-cased first, so " p" gives "Pending"; an empty letter falls
    // through to "Unknown".
    return texts.value(ALetter.trimmed().toUpper(), QStringLiteral("Unknown"));
}

void TdmCResMonitor::ShowMonitor(const QString& ASiteID, QWidget* AParent)
{
    TfrmCResMonitor window(this, ASiteID, AParent);
    window.ShowModal();
}

void TdmCResMonitor::LoadSites()
{
    // The service is called before the table is emptied, so a call that throws leaves the earlier
    // sites in place.
    const QVariant reply = TCResMonitorServiceHelper().Load();
    m_sites->EmptyTable();
    const QVariant stream = At(reply.toList(), BookingListContract::CResMonitor::Reply::Sites);
    // A reply without a filled byte array at this position leaves the site list empty instead of
    // failing.
    if (stream.metaType().id() == QMetaType::QByteArray && !stream.toByteArray().isEmpty()) {
        TkbmMemTable received;
        TkbmBinaryStreamFormat format;
        received.SetAllDataFormat(&format);
        received.LoadFromVariant(stream);
        if (received.Active())
            m_sites->LoadFromDataSet(&received);
    }
    // Switching the filter off and on makes it run over the rows just loaded; First() then stands
    // on the first site that passes.
    m_sites->SetFiltered(false);
    m_sites->SetFiltered(true);
    m_sites->First();
}

void TdmCResMonitor::SetShowPending(bool AValue)
{
    m_showPending = AValue;
    // The table cannot notice that a member its filter reads has changed, so the filter is
    // switched again. The offers are not reloaded here: the new flag reaches them with the next
    // LoadBookings.
    m_sites->SetFiltered(false);
    m_sites->SetFiltered(true);
}

void TdmCResMonitor::LoadBookings(const QString& ASiteID)
{
    // The query is closed first so that it opens afresh with this site and the pending flag,
    // passed as 1 or 0.
    m_bookings->Close();
    QuorvelDataLayer()->OpenQuery(m_bookings.get(), {ASiteID, m_showPending ? 1 : 0}, true, 0);
}

void TdmCResMonitor::ReassignBooking(const QString& ABookingNo, const QString& ASiteID)
{
    TQuorvelDataLayer* layer = QuorvelDataLayer();
    std::unique_ptr<TMWClientQuery> booking(layer->CreateRawQuery(true));
    layer->SetTableName(booking.get(), QStringLiteral("Booking"));
    layer->SetKeyFields(booking.get(), QStringLiteral("Booking No"));
    layer->SetSQL(
        booking.get(),
        QStringLiteral("select \"Booking No\", \"InvoiceSite\", \"CResAssignStatus\", \"CResAssignLastTime\" from "
                       "\"Booking\" where \"Booking No\" = :pBookingNo"));
    layer->OpenQuery(booking.get(), {ABookingNo}, true, 0);
    std::unique_ptr<TMWClientQuery> vehicles(layer->CreateRawQuery(true));
    layer->SetTableName(vehicles.get(), QStringLiteral("BookVehicle"));
    layer->SetKeyFields(vehicles.get(), QStringLiteral("BKVeh"));
    layer->SetSQL(
        vehicles.get(),
        QStringLiteral("select \"BKVeh\", \"BookingNo\", \"PUSite\", \"ReturnSite\" from \"BookVehicle\" where "
                       "\"BookingNo\" = :pBookingNo"));
    layer->OpenQuery(vehicles.get(), {ABookingNo}, true, 0);
    // Both queries are open by now but nothing has been changed, so a booking that has gone stops
    // the move without leaving half of it behind.
    if (booking->IsEmpty())
        throw EQVException(QStringLiteral("Booking %1 no longer exists").arg(ABookingNo));
    booking->Edit();
    booking->FieldByName(QStringLiteral("InvoiceSite"))->SetAsString(ASiteID);
    booking->FieldByName(QStringLiteral("CResAssignStatus"))->SetAsString(QStringLiteral("P"));
    booking->FieldByName(QStringLiteral("CResAssignLastTime"))->SetAsDateTime(Now());
    booking->Post();
    for (vehicles->First(); !vehicles->Eof(); vehicles->Next()) {
        // The old pick-up site is read before it is overwritten, because it decides the return
        // site. Moving to B, a vehicle going from A to A becomes B to B, while one going from A to
        // C becomes B to C and keeps its separate return site.
        const QString pickUp = vehicles->FieldByName(QStringLiteral("PUSite"))->AsString();
        vehicles->Edit();
        if (vehicles->FieldByName(QStringLiteral("ReturnSite"))->AsString() == pickUp)
            vehicles->FieldByName(QStringLiteral("ReturnSite"))->SetAsString(ASiteID);
        vehicles->FieldByName(QStringLiteral("PUSite"))->SetAsString(ASiteID);
        vehicles->Post();
    }
    // The booking and its vehicle rows never part.
    layer->ResolveDatasets({booking.get(), vehicles.get()});
}

void TdmCResMonitor::ViewBooking(const QString& ABookingNo)
{
    if (ABookingNo.isEmpty())
        return;
    TCSBOOKING booking(nullptr, kbmmwPlClient());
    booking.DisplayBooking(ABookingNo);
}

void TdmCResMonitor::ShowRejectReasons(const QString& ABookingNo, QWidget* AParent)
{
    m_reasons->Close();
    QuorvelDataLayer()->OpenQuery(m_reasons.get(), {ABookingNo}, true, 0);
    // The guard closes the query on every way out, including an exception. It is declared before
    // the window, so the window is destroyed first and has its rows for as long as it exists.
    const auto close = qScopeGuard([this] { m_reasons->Close(); });
    if (m_reasons->IsEmpty()) {
        ShowMessage(QStringLiteral("No rejection data to show!"));
        return;
    }
    TfrmViewRejectReason window(m_reasons.get(), AParent);
    window.ShowModal();
}

QStringList TdmCResMonitor::AssignableSites()
{
    std::unique_ptr<TMWClientQuery> q(QuorvelDataLayer()->CreateRawQuery(true));
    QuorvelDataLayer()->SetSQL(
        q.get(), QStringLiteral("select \"Site ID\", \"Site Name\" from \"Site Details\" order by \"Site ID\""));
    QuorvelDataLayer()->OpenQuery(q.get(), {}, true, 0);
    QStringList sites;
    for (q->First(); !q->Eof(); q->Next())
        sites.append(q->FieldByName(QStringLiteral("Site ID"))->AsString() + u' '
                     + q->FieldByName(QStringLiteral("Site Name"))->AsString());
    return sites;
}
