#pragma once

#include "BookingScreensFixture.h"

#include "Common/uQuorvelConfigManager.h"
#include "Common/uQuorvelNetworkConfigGroup.h"

// The seeded booking for tests of the booking window's tabs; the risk service is not asked.
class BookingWindowTabTest : public BookingScreensTest
{
protected:
    void SetUp() override
    {
        BookingScreensTest::SetUp();
        QuorvelConfigManager()->QuorvelNetworkConfigGroup()->SetQuorvelNetworkDriverRiskEnabled(false);
    }
};
