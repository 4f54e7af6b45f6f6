/*
 * Gives the claim tests a local HTTPS service to post to and helpers for the claim table. SetUp
 * starts the service and points the workstation's settings at it, and TearDown stops it before the
 * base class cleans up.
 */
#include "ClaimsFixture.h"

#include "Source/claims/uPersonalInjuryClaimServiceHelper.h"

#include "Common/uPersonalInjuryClaimConfigGroup.h"
#include "Common/uQuorvelConfigManager.h"
#include "Common/uQuorvelConfigRepositoryNames.h"
#include "Common/qmConfigManager.h"
#include "contracts/PersonalInjuryClaimContract.h"

void ClaimsTest::SetUp()
{
    ClientServerTest::SetUp();
    // A skip in the base SetUp does not end this method by itself, and the settings used below
    // need the base's server.
    if (IsSkipped())
        return;
    Answer = [](const TLocalTlsServer::Request&) { return TLocalTlsServer::Reply{200, "Claim logged: success"}; };
    // The handler looks up Answer at each request, so a test can replace it after the service has
    // started.
    m_service = std::make_unique<TLocalTlsServer>(
        Folder(QStringLiteral("tls")), [this](const TLocalTlsServer::Request& ARequest) { return Answer(ARequest); });
    TPersonalInjuryClaimConfigGroup* settings = QuorvelConfigManager()->PersonalInjuryClaimConfigGroup();
    settings->SetPersonalInjuryClaimClientCertificateFile(m_service->ClientCertificateFile());
    settings->SetPersonalInjuryClaimClientKeyFile(m_service->ClientKeyFile());
    settings->SetPersonalInjuryClaimCertificateAuthorityFile(m_service->AuthorityFile());
    SetClaimAddress(m_service->Url(QLatin1String(PersonalInjuryClaimContract::LogClaimPath)));
}

// The service goes first, since its handler calls back into this object. The helper instance is
// freed so that the next test does not inherit it.
void ClaimsTest::TearDown()
{
    m_service.reset();
    TPersonalInjuryClaimServiceHelper::FreeInstance();
    ClientServerTest::TearDown();
}

void ClaimsTest::SetClaimAddress(const QString& AURL)
{
    QuorvelConfigManager()
        ->FindRepository(QuorvelDBSettings())
        ->WriteString(QStringLiteral("PERSONAL_INJURY_CLAIM_URL_REPORT"), nullptr, AURL);
}

// The other columns are fixed: the accident is on day 46000 and the signer is user-1, which tests
// can join to a user name.
void ClaimsTest::InsertClaim(const QString& AKey, const QString& ABookingNo, const QVariant& AStatus, int AClaimDate)
{
    Sql(QStringLiteral(
            "insert into PERSONAL_INJURY_CLAIM (PERSONAL_INJURY_CLAIM_PKEY, BOOKING_NO, CLAIM_DATE, ACCIDENT_DATE, "
            "ACCIDENT_LOCATION, ACCIDENT_CIRCUMSTANCES, PASSENGERS_IN_VEHICLE, DRIVER_FIRST_NAME, DRIVER_SURNAME, "
            "DRIVER_ADDRESS_LINE_1, DRIVER_ADDRESS_TOWN, DRIVER_ADDRESS_POSTCODE, DRIVER_TEL_NO, DRIVER_DOB, "
            "VEHICLE_MAKE, VEHICLE_MODEL, VEHICLE_REG_NO, VEHICLE_DAMAGE_DETAILS, REPORTING_SITE, SALES_PERSON_ID, "
            "SYSTEM_STATUS) values (?, ?, ?, 46000, 'Mill Lane', 'Hit from behind', 0, 'ANNA', 'PARKER', "
            "'12 Mill Lane', 'Northam', 'NM1 2AB', '01234 567890', 31120, 'Corvan', 'Hatch 1.2', 'DM24 ABC', "
            "'Rear bumper', 'Head Office', 'user-1', ?)"),
        {AKey, ABookingNo, AClaimDate, AStatus});
}

int ClaimsTest::StatusOf(const QString& AKey)
{
    const QVariant v = Value(
        QStringLiteral("select SYSTEM_STATUS from PERSONAL_INJURY_CLAIM where PERSONAL_INJURY_CLAIM_PKEY = ?"), {AKey});
    // A null status and a missing row may both come back as 0, so 0 does not prove that the row
    // exists.
    return v.isNull() ? 0 : v.toInt();
}
