/*
 * Checks two count helpers against a test application with a real database, for the site whose ID
 * the fixture gives that application. The tests insert rows by SQL, call a helper through its
 * accessor and compare the out parameters, which start at -9 so that one left unwritten shows up.
 * The last test builds a second instance of either helper and expects an exception. Both helpers
 * are singletons, so the fixture releases them after a test, before the base class tears down the
 * application.
 */
#include "ClientServerTest.h"

#include "AllocationChart/uAllocChartDailyDiaryServiceHelper.h"
#include "AllocationChart/uStatusCountServiceHelper.h"
#include "ClientCommon/uQuorvelAppClientConfigManager.h"
#include "ClientCommon/uWEXConfigGroup.h"
#include "TestApplication.h"

#include <gtest/gtest.h>

// Google Test finds this printer by argument-dependent lookup, so it has to stay in the namespace
// of QString, outside the anonymous one. With it a failed comparison shows the text itself.
inline void PrintTo(const QString& AText, std::ostream* AOut)
{
    *AOut << AText.toStdString();
}

namespace {

// The two count helpers against the server's services, over rows of the signed-in site.
class DiaryCountsServiceHelperTest : public ClientServerTest
{
protected:
    bool UsesSettingGroups() const override { return true; }
    // GetFlashCounts takes no site argument, so the rows it is to count must carry the ID given
    // here.
    const QMetaObject* ApplicationClass() const override
    {
        return TTestApplication::Class({.SiteID = QStringLiteral("DX")});
    }

    void TearDown() override
    {
        // An instance left alive would be reused by the next test, although the application it was
        // created under is gone.
        TAllocChartDailyDiaryServiceHelper::FreeInstance();
        TStatusCountServiceHelper::ReleaseInstance();
        ClientServerTest::TearDown();
    }
    void Exec(const QString& ASql, const QVariantList& AValues = {}) { m_app->Exec(ASql, AValues); }
};

TEST_F(DiaryCountsServiceHelperTest, TheFlashCountsComeFromTheServerAndEnquiriesFromThePortalSettings)
{
    // One request offered to the site, two bookings of it without a vehicle (one of them the
    // request's), one open task.
    Exec(QStringLiteral(
        "insert into \"Booking\" (\"Booking No\", \"Status\", \"InvoiceSite\", \"CResBooking\", \"CResAssignStatus\") "
        "values ('FH1', 'CENTRAL', 'DX', -1, 'P')"));
    for (const char* no : {"FH2", "FH3"}) {
        Exec(QStringLiteral(
                 "insert into \"Booking\" (\"Booking No\", \"Status\", \"InvoiceSite\") values (:no, 'BOOKING', 'DX')"),
             {QString::fromLatin1(no)});
        Exec(QStringLiteral("insert into \"BookVehicle\" (\"BKVeh\", \"BookingNo\", \"PUSite\", \"RegistrationNo\") "
                            "values (:key, :no, 'DX', '')"),
             {QStringLiteral("v-") + QString::fromLatin1(no), QString::fromLatin1(no)});
    }
    // The note is taken at HQ but targeted at DX, and it still counts as the one task of DX.
    Exec(QStringLiteral(
        "insert into notes_history (notes_history_pkey, entity_name, entity_pkey, notes_history_type_pkey, "
        "taken_at_site_details_id, NOTE_STATUS, TARGET_SITE_ID, ACTION_DATETIME) values ('FHT', 'BOOKING', 'FH2', "
        "'nt-1', "
        "'HQ', 'NEW', 'DX', 46000.5)"));
    // The site ID is the suffix of the configuration name, and the value is stored as text.
    Exec(
        QStringLiteral("insert into configuration (configuration_name, configuration_value) values "
                       "('WEX_NEW_ENQUIRY_COUNT_DX', '4')"));
    int requested = -9, unallocated = -9, tasks = -9, enquiries = -9;
    EXPECT_TRUE(AllocChartDailyDiaryServiceHelper()->GetFlashCounts(false, requested, unallocated, tasks, enquiries));
    // Enquiries are -1 although the stored count is already 4, so "switched off" stays distinct
    // from a count of zero.
    EXPECT_EQ(QList<int>({requested, unallocated, tasks, enquiries}), QList<int>({1, 2, 1, -1}));
    // With web enquiries on, the portal settings' count of the site.
    QuorvelAppClientConfigManager()->WEXConfigGroup()->EnquiryEnabledResponse(QStringLiteral("true"));
    EXPECT_TRUE(AllocChartDailyDiaryServiceHelper()->GetFlashCounts(false, requested, unallocated, tasks, enquiries));
    EXPECT_EQ(QList<int>({requested, unallocated, tasks, enquiries}), QList<int>({1, 2, 1, 4}));
    // The setting lives in a shared manager, so it is put back. The expectations above are
    // non-fatal, which means a failing one still reaches this line.
    QuorvelAppClientConfigManager()->WEXConfigGroup()->EnquiryEnabledResponse(QStringLiteral("false"));
}

TEST_F(DiaryCountsServiceHelperTest, TheGroupedCountsAreTheSitesInvoicingBacklog)
{
    Exec(
        QStringLiteral("insert into \"Invoice Header\" (INVOICE_ID, \"InvoiceNo\", \"Site_ID\", interim_billed, \"Invs "
                       "Posted\", \"Printed\", EMAILED) "
                       "values ('GH1', '900', 'DX', -1, 0, 'N', 0)"));
    Exec(
        QStringLiteral("insert into \"Invoice Header\" (INVOICE_ID, \"InvoiceNo\", \"Site_ID\", interim_billed, \"Invs "
                       "Posted\", \"Printed\", EMAILED) "
                       "values ('GH2', '901', 'DX', 0, 0, 'P', 0)"));
    int interim = -9, unposted = -9, unprinted = -9;
    TStatusCountServiceHelper::GetInstance()->GetGroupedDailyDiaryCounts(QStringLiteral("DX"), interim, unposted,
                                                                         unprinted);
    // GH1 is the interim one and has Printed 'N', GH2 is neither, and both are unposted, which
    // gives 1, 2 and 1.
    EXPECT_EQ(QList<int>({interim, unposted, unprinted}), QList<int>({1, 2, 1}));
}

TEST_F(DiaryCountsServiceHelperTest, ASecondInstanceOfEitherHelperIsASingletonViolation)
{
    // Makes sure an instance exists, so that the constructor below is the second one.
    AllocChartDailyDiaryServiceHelper();
    try {
        TAllocChartDailyDiaryServiceHelper second;
        // FAIL returns from the whole test, so without the exception here the status helper is not
        // tried at all.
        FAIL() << "a second flash counts helper";
    } catch (const EAllocChartDailyDiaryServiceHelper& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Singleton violation for TAllocChartDailyDiaryServiceHelper"));
    }
    TStatusCountServiceHelper::GetInstance();
    try {
        TStatusCountServiceHelper second;
        FAIL() << "a second status count helper";
    } catch (const EStatusCountHelper& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Singleton violation for TStatusCountHelper"));
    }
    // The accessor keeps handing out the one instance.
    EXPECT_EQ(AllocChartDailyDiaryServiceHelper(), TAllocChartDailyDiaryServiceHelper::GetInstance());
}

} // namespace
