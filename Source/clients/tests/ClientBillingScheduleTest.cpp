#include "ClientTestSupport.h"

#include "Source/billing/fraScheduleConfiguration.h"
#include "Source/clients/UdmClient.h"
#include "Source/clients/fraClientBillingSchedule.h"

#include <QCheckBox>
#include <QRadioButton>

namespace {

class ClientBillingScheduleTest : public ClientFixture
{
};

TEST_F(ClientBillingScheduleTest, ANewScheduleIsCreatedAfterItsQuestionAndAChangedOneAfterTheAmendingQuestion)
{
    auto dm = NewModule();
    dm->LoadBillingConfigurations(QStringLiteral("#C1002"));
    TframeClientBillingSchedule page;
    page.LoadForClient(dm.get(), QStringLiteral("#C1002"));
    EXPECT_TRUE(page.frameScheduleConfiguration->radMonthly->isChecked()) << "the GLOBAL one stands in";
    MessageAnswers = {mrYes};
    ASSERT_TRUE(page.Save());
    EXPECT_EQ(Messages(), QStringLiteral("Are you sure you would like to create a Billing Schedule for this Client/Account?"));
    EXPECT_EQ(Rows(QStringLiteral("select count(*) from schedule_configuration where RELATED_ITEM_ID = '#C1002' and RELATED_ITEM_TYPE = 'CLIENT'")),
              QStringLiteral("1"));

    m_presenter.Messages.clear();
    dm->LoadBillingConfigurations(QStringLiteral("#C1002"));
    TframeClientBillingSchedule again;
    again.LoadForClient(dm.get(), QStringLiteral("#C1002"));
    EXPECT_TRUE(again.Save()) << "nothing changed, nothing asked";
    EXPECT_EQ(Messages(), QString());
    again.frameScheduleConfiguration->radBillToEndOfBooking->click();
    MessageAnswers = {mrNo};
    EXPECT_FALSE(again.Save());
    EXPECT_TRUE(Messages().startsWith(QStringLiteral("Billing schedule configuration has been modified.")));
    MessageAnswers = {mrYes};
    EXPECT_TRUE(again.Save());
    EXPECT_EQ(Rows(QStringLiteral("select FREQUENCY from schedule_configuration where RELATED_ITEM_ID = '#C1002'")),
              QStringLiteral("END_OF_BOOKING"));
}

}  // namespace
