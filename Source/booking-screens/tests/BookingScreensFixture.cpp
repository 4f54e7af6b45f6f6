/*
 * Prepares the environment the booking screen tests share: a test security manager, the registered
 * screens and helpers for settings, billing rows and messages. Setting up builds on the base
 * fixture and tearing down runs in the opposite order, so registrations and the security manager
 * are gone before the base is dismantled.
 */
#include "BookingScreensFixture.h"

#include "TestSecurityManager.h"

#include "Common/qmConfigManager.h"
#include "Common/uQuorvelConfigManager.h"
#include "Common/uQuorvelConfigRepositoryNames.h"
#include "Source/booking-screens/uBookingScreens.h"
#include "Source/booking/uBooking.h"
#include "Source/uimanagers/uQuorvelUIManager.h"

void BookingScreensTest::SetUp()
{
    BookingModuleTest::SetUp();
    TTestSecurityManager::Install();
    RegisterBookingManagerUnit(m_registrations);
    m_registrations.Add(TUIManagerRegistry::Register<IBookingScreens>([] { return TBookingScreens::GetInstance(); }));
}

void BookingScreensTest::TearDown()
{
    m_registrations.Clear();
    FreeSecurityManager();
    BookingModuleTest::TearDown();
}

void BookingScreensTest::SetBool(const char* AKey, bool AValue)
{
    // Written to the database settings repository, where it stays for later reads until it is
    // overwritten.
    QuorvelConfigManager()->FindRepository(QuorvelDBSettings())->WriteBool(QString::fromLatin1(AKey), nullptr, AValue);
}

void BookingScreensTest::SeedBillingEvents()
{
    Exec(QStringLiteral(
        "insert into schedule (SCHEDULE_ID, SCHEDULE_STATE, RELATED_ITEM_ID, RELATED_ITEM_TYPE, SCHEDULE_TYPE) "
        "values ('S1', 3, 'B1', 'BOOKING', 'BILLING')"));
    // The events lie seven days apart, each at midday because of the .5 in the date.
    for (const auto& [id, day] : {std::pair{"E1", 60001}, std::pair{"E2", 60008}, std::pair{"E3", 60015}})
        Exec(QStringLiteral("insert into scheduled_event (SCHEDULED_EVENT_ID, SCHEDULE_ID, SCHEDULED_EVENT_DATE) "
                            "values ('%1', 'S1', %2.5)")
                 .arg(QString::fromLatin1(id))
                 .arg(day));
    // The invoices point at their events through SCHEDULED_EVENT_ID. Nothing points at E3, which
    // leaves it without a bill.
    Exec(QStringLiteral(
        "insert into \"Invoice Header\" (INVOICE_ID, \"InvoiceNo\", \"Type\", \"BookingNo\", \"NetTotal\", "
        "\"GrossTotal\", "
        "SCHEDULED_EVENT_ID) values ('#B1', '501', 1, 'B1', 100, 120, 'E1'), ('#B2', '502', 11, 'B1', 20, 24, 'E2')"));
}

QString BookingScreensTest::LastMessage() const
{
    return m_presenter.Messages.isEmpty() ? QString() : m_presenter.Messages.last().Text;
}
