#pragma once

#include <QString>

struct TSupplierNameAndSupplierLocationName
{
    QString SupplierName;
    QString SupplierLocationName;
    QString SupplierPhoneNo;
};

// The portal's broker calls for bookings passed between hire companies. Each call uses a
// new request builder; no reply or a status other than 200 is a failed call.
class TWexBrokerHTTP
{
public:
    static TWexBrokerHTTP* GetInstance();
    static void FreeInstance();

    // The member "name" of the reply; empty after a failure.
    QString GetSchemeName(const QString& ABookingReference);
    // The record is left as it was after a failure or a reply that is not a JSON object.
    void GetSupplierAndLocationName(const QString& ABookingReference, TSupplierNameAndSupplierLocationName& ARecord);
    bool RemoveBookingFromSupplier(const QString& ABookingKey, const QString& AReason);

    // The builder's 30000 ms unless set.
    void SetTimeOut(int AMilliseconds) { m_timeOutMs = AMilliseconds; }

private:
    TWexBrokerHTTP() = default;
    QString CompanyId();
    QString BrokerURL(const QString& AFunction, const QString& AKey);

    QString m_companyId;
    bool m_companyIdRead = false;
    int m_timeOutMs = 30000;
};
