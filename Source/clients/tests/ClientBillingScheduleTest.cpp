/*
 * Tests the billing schedule page of a client, first on its own over a client module and then
 * inside the personal and the company window. A module loads the client's rows, the page binds to
 * them, the test changes the page's controls and saves, and SQL then shows what reached the table.
 * The questions a save asks are collected as messages and answered from a list set beforehand.
 * Loading comes before binding, and a changed schedule is loaded again before a second page is
 * opened on it.
 */
#include "ClientTestSupport.h"

#include "Source/billing/fraScheduleConfiguration.h"
#include "Source/clients/UdmClient.h"
#include "Source/clients/UfrmClientPersonal.h"
#include "Source/clients/UfrmCompanyClient.h"
#include "Source/clients/fraClientBillingSchedule.h"
#include "Source/clients/uClientWindowFactory.h"
#include "Source/uimanagers/uQuorvelUIManager.h"

#include <QCheckBox>
#include <QDir>
#include <QTabWidget>
#include <QRadioButton>

namespace {

class ClientBillingScheduleTest : public ClientFixture
{
protected:
    void SetUp() override
    {
        // The base set-up runs first; the registration is then added to the fixture's own list, so
        // it outlives this method.
        ClientFixture::SetUp();
        m_registrations.Add(
            TUIManagerRegistry::Register<IClientWindowFactory>([] { return TClientWindowFactory::GetInstance(); }));
    }
};

TEST_F(ClientBillingScheduleTest, AScheduleIsWrittenOnlyWhenChangedAndAChangeToAnExistingOneIsAskedAbout)
{
    auto dm = NewModule();
    dm->LoadBillingConfigurations(QStringLiteral("#C1002"));
    TframeClientBillingSchedule page;
    // The page is bound to rows the module has just loaded, so both calls name the same client.
    // #C1002 has no schedule of its own yet, hence the GLOBAL values on the page.
    page.LoadForClient(dm.get(), QStringLiteral("#C1002"));
    EXPECT_TRUE(page.frameScheduleConfiguration->radMonthly->isChecked()) << "the GLOBAL one stands in";
    const QString count = QStringLiteral(
        "select count(*) from schedule_configuration where RELATED_ITEM_ID = '#C1002' and RELATED_ITEM_TYPE = "
        "'CLIENT'");
    ASSERT_TRUE(page.Save());
    EXPECT_EQ(Rows(count), QStringLiteral("0")) << "nothing changed, nothing written";
    // Ticking this box is the one difference from the values that stand in, and it is enough for
    // the next save to insert a CLIENT row.
    page.frameScheduleConfiguration->chkActive->setChecked(true);
    ASSERT_TRUE(page.Save());
    EXPECT_EQ(Messages(), QString()) << "a new schedule is made without a question";
    EXPECT_EQ(Rows(count), QStringLiteral("1"));

    // Loaded afresh, so the second page starts from the stored row and a change to it counts as a
    // change to an existing schedule.
    dm->LoadBillingConfigurations(QStringLiteral("#C1002"));
    TframeClientBillingSchedule again;
    again.LoadForClient(dm.get(), QStringLiteral("#C1002"));
    EXPECT_TRUE(again.Save()) << "nothing changed, nothing asked";
    EXPECT_EQ(Messages(), QString());
    // click() also emits clicked(), which setChecked() does not, so a handler on that signal runs
    // as it would for a user.
    again.frameScheduleConfiguration->radBillToEndOfBooking->click();
    MessageAnswers = {mrNo};
    // A no makes Save return false but leaves the edit on the page: the yes below stores
    // END_OF_BOOKING without the button being clicked again.
    EXPECT_FALSE(again.Save());
    EXPECT_TRUE(Messages().startsWith(QStringLiteral("Billing schedule configuration has been modified.")));
    MessageAnswers = {mrYes};
    EXPECT_TRUE(again.Save());
    EXPECT_EQ(Rows(QStringLiteral("select FREQUENCY from schedule_configuration where RELATED_ITEM_ID = '#C1002'")),
              QStringLiteral("END_OF_BOOKING"));
}

TEST_F(ClientBillingScheduleTest, BothClientWindowsShowTheirBillingPageBoundToTheClient)
{
    auto dm = NewModule();
    dm->OpenClient(QStringLiteral("#C1001"));
    TfrmClientPersonal personal(dm.get());
    personal.show();
    ASSERT_NE(personal.BillingScheduleFrame(), nullptr);
    // indexOf gives -1 when no tab page of that name is found, and the text check below then
    // fails.
    const int tab = personal.pcClient->indexOf(personal.findChild<QWidget*>(QStringLiteral("tsBilling")));
    EXPECT_TRUE(personal.pcClient->isTabEnabled(tab));
    EXPECT_EQ(personal.pcClient->tabText(tab), QStringLiteral("Billing"));
    EXPECT_TRUE(personal.BillingScheduleFrame()->Loaded());
    EXPECT_TRUE(personal.BillingScheduleFrame()->frameScheduleConfiguration->radMonthly->isChecked())
        << "the GLOBAL one stands in";
    personal.BillingScheduleFrame()->frameScheduleConfiguration->chkActive->setChecked(true);
    personal.SaveBillingSchedule();
    EXPECT_EQ(
        Rows(QStringLiteral(
            "select count(*) from schedule_configuration where RELATED_ITEM_ID = '#C1001' and RELATED_ITEM_TYPE = "
            "'CLIENT' and IS_ACTIVE <> 0")),
        QStringLiteral("1"));
    const QString path = QDir::temp().filePath(QStringLiteral("moneytabs-client-billing.png"));
    personal.pcClient->setCurrentIndex(tab);
    EXPECT_TRUE(personal.grab().save(path));

    // The company window lives only while EditCompanyClient runs, so its state is copied into a
    // flag that can be checked afterwards.
    bool companyBound = false;
    FormAnswers[QStringLiteral("frmCompanyClient")] = [&](TForm& AWindow) {
        auto& company = static_cast<TfrmCompanyClient&>(AWindow);
        company.show();
        companyBound = company.BillingScheduleFrame() && company.BillingScheduleFrame()->Loaded();
        return mrCancel;
    };
    QString out;
    dm->EditCompanyClient(QStringLiteral("#C1002"), 1, out);
    EXPECT_TRUE(companyBound) << Messages().toStdString();
}

} // namespace
