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
    RegisterBookingManagerUnit();
    TUIManagerRegistry::Register<IBookingScreens>([] { return TBookingScreens::GetInstance(); });
}

void BookingScreensTest::TearDown()
{
    for (auto unregister : {&TUIManagerRegistry::Unregister<IBookingScreens>, &TUIManagerRegistry::Unregister<IBookingManager>,
                            &TUIManagerRegistry::Unregister<IBookingsOfTariff>})
        unregister();
    FreeSecurityManager();
    BookingModuleTest::TearDown();
}

void BookingScreensTest::SetBool(const char* AKey, bool AValue)
{
    QuorvelConfigManager()->FindRepository(QuorvelDBSettings())->WriteBool(QString::fromLatin1(AKey), nullptr, AValue);
}

QString BookingScreensTest::LastMessage() const
{
    return m_presenter.Messages.isEmpty() ? QString() : m_presenter.Messages.last().Text;
}
