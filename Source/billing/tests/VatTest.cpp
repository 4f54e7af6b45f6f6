/*
 * Checks VAT rate and period lookup, the calculator's refusal of a missing rate, and the rules for
 * deleting a VAT period. The fixture starts an in-process server on a SQLite test database and
 * connects a client to it, and the managers then answer through their shared instances. Tests add
 * rows with plain SQL on the server and read the results through the managers. As the managers are
 * process-wide, the fixture frees them before and after each test.
 */
#include "InProcessAppClient.h"
#include "TestDatabases.h"
#include "TestSecurityManager.h"

#include "AppServer/ServerDatabase.h"
#include "Common/qmClasses.h"
#include "Common/qmSecurityManager.h"
#include "Source/billing/uTaxCode.h"
#include "Source/billing/uVatCalculator.h"
#include "Source/billing/uVatPeriod.h"
#include "Source/billing/uVatRate.h"
#include "memtable/DataSet.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

// A logged-on client of an in-process server on the demonstration rows: VAT periods from
// 01/01/2010 (T1 17.5 %) and 01/01/2011 (T1 20 %, T5 5 %).
class VatTest : public testing::Test
{
protected:
    // The order matters: old singletons go before the test security manager is installed, and the
    // database must exist before the client, which is built from its address.
    void SetUp() override
    {
        FreeSingletonManager();
        TTestSecurityManager::Install();
        m_db = std::make_unique<TTestDatabase>(TSqlBackend::SQLite);
        QV_REQUIRE_DATABASE(*m_db);
        m_app = std::make_unique<TInProcessAppClient>(m_db->UrlText());
    }
    // The client goes first, while the security manager and the singletons still exist. The
    // database is left to the fixture's own destruction.
    void TearDown() override
    {
        m_app.reset();
        FreeSecurityManager();
        FreeSingletonManager();
    }
    // Runs on the server directly, so a test can set up rows without using the managers it is
    // checking.
    void Sql(const QString& ASql) { RunOnServer(m_app->Server(), ASql); }

    // Declared before the client, so that it is destroyed after it.
    std::unique_ptr<TTestDatabase> m_db;
    std::unique_ptr<TInProcessAppClient> m_app;
};

// Both lookups by date run over one table and must agree on the rate in each case.
TEST_F(VatTest, RatesAndPeriodsByDateTaxCodeAndClient)
{
    // The flag is stored as -1 for true and 0 for false, so NOVAT is exempt and PAYS is charged.
    Sql(QStringLiteral("INSERT INTO \"Client\" (\"Client No\", \"NoVATClient\") VALUES ('NOVAT', -1), ('PAYS', 0)"));
    // A real rate of 0, to show that it is told apart from a code that has no rate row.
    Sql(
        QStringLiteral("INSERT INTO VAT_RATE (VAT_RATE_ID, VAT_PERIOD_ID, TAX_CODE, VAT_RATE_VALUE) VALUES "
                       "('vr-2011-t3', 'vp-2011', 'T3', 0)"));
    // A period runs from its start date, inclusive, until the next one starts. So 01/06/2010 falls
    // in vp-2010 at 17.5, 01/01/2011 is already vp-2011 at 20, and 31/12/2009 has no period and
    // gives MissingPercent. The lower-case t1 must find T1.
    const struct
    {
        const char* Case;
        const char* Client;
        const char* TaxCode;
        TDateTime Date;
        Currency Rate;
        // Empty both for an exempt client, whose rate is 0, and for a missing rate, so an empty
        // period alone does not mean that the rate is missing.
        const char* Period;
    } cases[] = {
        {"no client", "", "T1", EncodeDate(2012, 5, 1), 20, "vp-2011"},
        {"the older period", "PAYS", "t1", EncodeDate(2010, 6, 1), 17.5, "vp-2010"},
        {"its first day", "", "T1", EncodeDate(2011, 1, 1), 20, "vp-2011"},
        {"an unknown client pays VAT", "NOSUCH", "T5", EncodeDate(2012, 5, 1), 5, "vp-2011"},
        {"a client that pays no VAT", "NOVAT", "T1", EncodeDate(2012, 5, 1), 0, ""},
        {"a code without a rate", "", "T9", EncodeDate(2012, 5, 1), TVatCalculator::MissingPercent, ""},
        {"before the first period", "", "T1", EncodeDate(2009, 12, 31), TVatCalculator::MissingPercent, ""},
        {"a stored 0 is 0", "", "T3", EncodeDate(2012, 5, 1), 0, "vp-2011"},
    };
    TVatRateManager* rates = TVatRateManager::GetInstance();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Case);
        Currency rate(-1);
        // Starts as a value that no case expects, so a lookup that leaves the period unset fails
        // even where an empty one is right.
        QString period = QStringLiteral("x");
        rates->GetVatRateAndPeriod(rate, period, QString::fromLatin1(c.Client), QString::fromLatin1(c.TaxCode), c.Date);
        EXPECT_EQ(rate, c.Rate);
        EXPECT_EQ(period, QString::fromLatin1(c.Period));
        // This lookup takes the tax code before the client, the reverse of the call above. Both
        // are strings, so a swap would still compile.
        EXPECT_EQ(rates->GetVatRateForTaxCode(QString::fromLatin1(c.TaxCode), QString::fromLatin1(c.Client), c.Date),
                  c.Rate);
    }
    EXPECT_EQ(TVatPeriodManager::GetInstance()->GetVatPeriodIDForDate(EncodeDate(2009, 12, 31)), QString());
    EXPECT_EQ(TVatPeriodManager::GetInstance()->GetVatPeriodIDForDate(EncodeDate(2010, 12, 31)),
              QStringLiteral("vp-2010"));
    EXPECT_EQ(rates->GetVatRateForPeriodAndTaxCode(QStringLiteral("vp-2010"), QStringLiteral("T1")), 17.5)
        << "no client asked";
    // T5 has a rate only from 2011, and the lookup must not borrow it for the older period.
    EXPECT_EQ(rates->GetVatRateForPeriodAndTaxCode(QStringLiteral("vp-2010"), QStringLiteral("T5")),
              TVatCalculator::MissingPercent);
    EXPECT_EQ(rates->GetVatRateForPeriodAndTaxCode(QStringLiteral("vp-2011"), QStringLiteral("T3")), Currency(0))
        << "a stored 0";
    // A missing rate is refused by the calculator and by those that price without one.
    TVatCalculator calculator;
    // ADD_FAILURE, unlike FAIL, lets the test go on to the second refusal below.
    try {
        calculator.AddNetItem(QStringLiteral("RENT"),
                              rates->GetVatRateForPeriodAndTaxCode(QStringLiteral("vp-2010"), QStringLiteral("T5")), 1,
                              10);
        ADD_FAILURE() << "a missing rate priced";
    } catch (const EVatCalculatorException& e) {
        // Each layer puts its own prefix before the text of the percent check.
        EXPECT_EQ(
            e.Message(),
            QStringLiteral(
                "Unable to create VatItem: Unable to create VatRate: VatRatePercent must be between 0% and 100%"));
    }
    try {
        TVatCalculator::CheckPercent(
            rates->GetVatRateForTaxCode(QStringLiteral("T1"), QString(), EncodeDate(2009, 12, 31)));
        ADD_FAILURE() << "a missing rate passed";
    } catch (const EVatCalculatorException& e) {
        // The same range text without prefixes, because the check is called directly.
        EXPECT_EQ(e.Message(), QStringLiteral("VatRatePercent must be between 0% and 100%"));
    }
}

TEST_F(VatTest, APeriodUsedByABookingIsNotDeletedAndTaxCodesLoad)
{
    Sql(QStringLiteral("INSERT INTO \"Booking\" (\"Booking No\", VAT_PERIOD_ID) VALUES ('TB1', 'vp-2010')"));
    std::unique_ptr<TVatPeriod> periods = TVatPeriodManager::GetInstance()->NewVatPeriod();
    periods->LoadAllVatPeriods(true);
    // Delete acts on the current row, so the test must stop here if the row is not found.
    ASSERT_TRUE(periods->Locate(QStringLiteral("VAT_PERIOD_ID"), QStringLiteral("vp-2010")));
    try {
        periods->Delete();
        FAIL();
    } catch (const EVatPeriodManager& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Unable to delete vat period. It is used by one or more bookings."));
    }
    // The seeded invoices name vp-2011; without them nothing uses it.
    Sql(QStringLiteral("UPDATE \"Invoice Header\" SET VAT_PERIOD_ID = NULL WHERE VAT_PERIOD_ID = 'vp-2011'"));
    ASSERT_TRUE(periods->Locate(QStringLiteral("VAT_PERIOD_ID"), QStringLiteral("vp-2011")));
    periods->Delete();
    // Of the two periods only vp-2010 is left, which also shows that the refused delete did not
    // remove it.
    EXPECT_EQ(periods->GetDataset()->RecordCount(), 1);

    std::unique_ptr<TTaxCode> codes = TTaxCodeManager::GetInstance()->NewTaxCode();
    codes->LoadAllTaxCodes(false);
    EXPECT_FALSE(codes->GetDataset()->Active()) << "prepared only";
    codes->LoadAllTaxCodes(true);
    codes->First();
    EXPECT_EQ(codes->GetPkey(), QStringLiteral("T0"));
}

// Each case clears all use of vp-2010, seeds at most one row that names it, and then tries to
// delete it.
TEST_F(VatTest, APeriodIsKeptWhileABookingOrAnInvoiceNamesIt)
{
    // The case that deletes must stay last: all cases share one database, and the earlier ones
    // need vp-2010 to exist.
    const struct
    {
        const char* Case;
        const char* Seed;
        const char* Message;
    } cases[] = {
        {"a booking", "INSERT INTO \"Booking\" (\"Booking No\", VAT_PERIOD_ID) VALUES ('TB7', 'vp-2010')",
         "Unable to delete vat period. It is used by one or more bookings."},
        {"an invoice only", "INSERT INTO \"Invoice Header\" (INVOICE_ID, VAT_PERIOD_ID) VALUES ('#V1', 'vp-2010')",
         "Unable to delete vat period. It is used by one or more invoices."},
        {"nothing", "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Case);
        // Without this the booking of the first case would still be there in the invoice case and
        // could bring the wrong message.
        Sql(QStringLiteral("DELETE FROM \"Booking\" WHERE VAT_PERIOD_ID = 'vp-2010'"));
        Sql(QStringLiteral("DELETE FROM \"Invoice Header\" WHERE VAT_PERIOD_ID = 'vp-2010'"));
        if (*c.Seed)
            Sql(QString::fromLatin1(c.Seed));
        std::unique_ptr<TVatPeriod> periods = TVatPeriodManager::GetInstance()->NewVatPeriod();
        periods->LoadAllVatPeriods(true);
        ASSERT_TRUE(periods->Locate(QStringLiteral("VAT_PERIOD_ID"), QStringLiteral("vp-2010")));
        // Stays empty when Delete does not throw, which matches the empty message of the last
        // case.
        QString refused;
        try {
            periods->Delete();
        } catch (const EVatPeriodManager& e) {
            refused = e.Message();
        }
        EXPECT_EQ(refused, QString::fromLatin1(c.Message));
        // A refused period must still be found, and a deleted one must be gone.
        EXPECT_EQ(periods->Locate(QStringLiteral("VAT_PERIOD_ID"), QStringLiteral("vp-2010")), *c.Message != 0);
    }
}

} // namespace
