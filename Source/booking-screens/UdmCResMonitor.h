#pragma once

#include "ClientCommon/UdmBaseDataClass.h"

#include <memory>

class QWidget;
class TkbmMemTable;

// The central-reservation offers across the sites: per site its rejected, timed-out and pending
// counts, the offered bookings of one site, why sites rejected a booking, and offering bookings
// to another site.
class TdmCResMonitor : public TdmBaseDataClass
{
    Q_OBJECT
public:
    explicit TdmCResMonitor(TComponent* AOwner = nullptr, TMWPooledSimpleClient* AClient = nullptr);
    ~TdmCResMonitor() override;

    // "Pending", "Rejected", "Accepted", "Timed Out", "Go Get", else "Unknown".
    static QString CResStatusText(const QString& ALetter);

    void ShowMonitor(const QString& ASiteID, QWidget* AParent = nullptr);
    // The sites from the server, filtered: any rejected or timed-out offer, or pending ones
    // while pending offers are shown.
    void LoadSites();
    // The offers of one site (at most 500): not accepted, not "Go Get", pending ones only
    // while they are shown.
    void LoadBookings(const QString& ASiteID);
    bool ShowPending() const { return m_showPending; }
    void SetShowPending(bool AValue);
    // Offers the booking to ASiteID: the booking and its vehicle rows change in one transaction.
    void ReassignBooking(const QString& ABookingNo, const QString& ASiteID);
    void ViewBooking(const QString& ABookingNo);
    // The rejections of the booking, or "No rejection data to show!".
    void ShowRejectReasons(const QString& ABookingNo, QWidget* AParent = nullptr);
    // Every site as "id name", ordered by id.
    QStringList AssignableSites();

    TkbmMemTable* Sites() const { return m_sites.get(); }
    TMWClientQuery* Bookings() const { return m_bookings.get(); }
    TMWClientQuery* RejectReasons() const { return m_reasons.get(); }

private:
    std::unique_ptr<TkbmMemTable> m_sites;
    std::unique_ptr<TMWClientQuery> m_bookings;
    std::unique_ptr<TMWClientQuery> m_reasons;
    bool m_showPending = false;
};
