/*
 * Checks the rules a tariff keeps when it is posted, deleted, priced or looked up. Tests load a
 * seeded tariff or append a new one, change it, and confirm the result through SQL or the object
 * itself. Post applies the overlap rule, while Save is what brings rows, deletions and price cells
 * to the database. Prices are edited in a grid that must be applied to the tariff before it is
 * saved. The overlap tests run on SQLite and PostgreSQL, and a stub stands in for the booking side
 * when a tariff is deleted.
 */
#include "TariffObjectsFixture.h"

#include "Source/tariffs/IBookingsOfTariff.h"
#include "Source/tariffs/uTariff.h"
#include "Source/tariffs/uTariffItem.h"
#include "Source/tariffs/uTariffManager.h"
#include "Source/tariffs/uTariffTemplate.h"
#include "Source/uimanagers/uQuorvelUIManager.h"
#include "memtable/DataSet.h"
#include "memtable/Field.h"
#include "memtable/kbmMemTable.h"
#include "vcl/Exceptions.h"

#include <QScopeGuard>

namespace {

// The booking side's answer, as a test sets it.
class TBookingsOfTariffStub : public IBookingsOfTariff
{
public:
    // One answer for whatever tariff number is asked about.
    bool Used = false;
    // Keeps the numbers in the order asked, so a test can also prove that the question was never
    // put.
    QStringList Asked;
    bool IsTariffUsedByBookings(const QString& ATariffNo) override
    {
        Asked << ATariffNo;
        return Used;
    }
};

// The caller owns the tariff. Tests that read only the tariff's own fields may pass false for
// ATogether, while those that use the price grid keep the default.
std::unique_ptr<TTariff> LoadTariff(const QString& AID, bool ATogether = true)
{
    std::unique_ptr<TTariff> tariff = TTariffManager::GetInstance()->NewTariff();
    tariff->LoadTariffByTariffID(AID, ATogether);
    return tariff;
}

// A new STD tariff of group A with the validity given (0 is open), not yet posted.
std::unique_ptr<TTariff> NewStdA(TDateTime AFrom, TDateTime AUntil)
{
    std::unique_ptr<TTariff> tariff = TTariffManager::GetInstance()->NewTariff();
    tariff->LoadEmptyTariff();
    tariff->Append();
    // Template, rate and group are the same for every tariff made here, so between two of them
    // only the dates decide whether they clash.
    tariff->SetTemplateRef(seed::Template);
    tariff->SetRate(QStringLiteral("STD"));
    tariff->SetGroup(QStringLiteral("A"));
    tariff->SetValidFrom(AFrom);
    tariff->SetValidUntil(AUntil);
    return tariff;
}

} // namespace

// The seeded STD tariff of group A is open at both ends; a second one from 2030 is added,
// so that a third tariff that meets both is refused and one that meets only the open one is not.
TEST_P(TariffBackendTest, PostingIsRefusedWhenTwoOtherTariffsOverlap)
{
    // This one is accepted although it overlaps the seeded tariff, since one other overlapping
    // tariff is allowed.
    std::unique_ptr<TTariff> second = NewStdA(EncodeDate(2030, 1, 1), EncodeDate(2030, 12, 31));
    second->Post();
    second->Save();

    // Both ends of a range count as part of it: ending on 1 January 2030, the second's first day,
    // is an overlap, while ending on 31 December 2029 is not. An Until of 0 has no end, so a
    // tariff from June 2029 runs into 2030, but one from 2031 meets only the seeded tariff.
    const struct
    {
        const char* Case;
        TDateTime From, Until;
        bool Refused;
    } cases[] = {
        {"inside the second", EncodeDate(2030, 3, 1), EncodeDate(2030, 3, 31), true},
        {"open-ended from before it", EncodeDate(2029, 6, 1), 0, true},
        {"ending the day it starts", EncodeDate(2029, 1, 1), EncodeDate(2030, 1, 1), true},
        {"before it", EncodeDate(2029, 1, 1), EncodeDate(2029, 12, 31), false},
        {"after it", EncodeDate(2031, 1, 1), 0, false},
    };
    for (const auto& c : cases) {
        // Names the case in a failure message, as all cases share the same checks.
        SCOPED_TRACE(c.Case);
        std::unique_ptr<TTariff> third = NewStdA(c.From, c.Until);
        if (c.Refused) {
            try {
                third->Post();
                FAIL() << "posted";
            } catch (const ETariff& e) {
                EXPECT_EQ(e.Message(),
                          QStringLiteral(
                              "Unable to save tariff. Cannot have more than 2 Tariffs spanning the same date range."));
            }
            // The refused row is still being inserted, so a user could correct the dates and post
            // again. Cancel discards it here.
            EXPECT_EQ(third->GetDataset()->State(), dsInsert) << "the row stays in edit";
            third->Cancel();
        } else {
            // Posted but not saved, so later cases still have just the seeded tariff and the
            // second one to meet.
            EXPECT_NO_THROW(third->Post());
            EXPECT_EQ(third->GetDataset()->State(), dsBrowse);
        }
    }
}

TEST_P(TariffBackendTest, AnEditedTariffIsNotCountedAgainstItself)
{
    std::unique_ptr<TTariff> second = NewStdA(EncodeDate(2030, 1, 1), 0);
    second->Post();
    second->Save();
    // The stored copy of this tariff overlaps the edited one. Counted together with the seeded
    // tariff it would make two and Post would be refused, so the check has to leave out the
    // tariff's own key.
    std::unique_ptr<TTariff> again = LoadTariff(second->GetPkey(), false);
    again->SetMinimumAge(25);
    EXPECT_NO_THROW(again->Post()) << "one other tariff overlaps: the seeded one";
    again->Save();
    // Count returns the number that the query selects, here the age and not a number of rows.
    EXPECT_EQ(Count(QStringLiteral("SELECT Minimum_Age FROM TARIFF WHERE Tariff_No = '%1'").arg(second->GetPkey())),
              25);
}

// Runs each TariffBackendTest once per backend. The lambda supplies the suffix of the test name,
// which may hold only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Backends, TariffBackendTest, testing::Values(TSqlBackend::SQLite, TSqlBackend::PostgreSQL),
                         [](const testing::TestParamInfo<TSqlBackend>& AInfo) {
                             return AInfo.param == TSqlBackend::SQLite ? std::string("SQLite")
                                                                       : std::string("PostgreSQL");
                         });

TEST_F(TariffObjectsTest, DeleteChecksDependentTariffsBeforeBookings)
{
    TBookingsOfTariffStub bookings;
    // The registry gets a pointer to the local stub, which is declared first and so outlives the
    // registration object.
    const TRegistration bookingsOfTariffRegistration =
        TUIManagerRegistry::Register<IBookingsOfTariff>([&bookings] { return &bookings; });
    bookings.Used = true;
    // Now both reasons to refuse apply to tf-std-a, a dependent tariff and a booking, so the
    // message shows which one is checked first.
    Sql(QStringLiteral("UPDATE TARIFF SET DEPENDENT_TARIFF_ID = 'tf-std-a' WHERE Tariff_No = 'tf-std-c'"));

    std::unique_ptr<TTariff> parent = LoadTariff(QStringLiteral("tf-std-a"));
    try {
        parent->Delete();
        FAIL() << "deleted";
    } catch (const ETariff& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Unable to delete tariff, another tariff is dependent on it"));
    }
    EXPECT_TRUE(bookings.Asked.isEmpty()) << "the bookings are not asked";

    std::unique_ptr<TTariff> booked = LoadTariff(QStringLiteral("tf-std-lwb"));
    // The inner catch checks the message and throws again, so that EXPECT_THROW still sees the
    // exception. A Delete that does not throw fails the test too.
    EXPECT_THROW(
        {
            try {
                booked->Delete();
            } catch (const ETariff& e) {
                EXPECT_EQ(e.Message(), QStringLiteral("Unable to delete tariff. It is in use by a booking"));
                throw;
            }
        },
        ETariff);
    EXPECT_EQ(bookings.Asked, QStringList{QStringLiteral("tf-std-lwb")});

    // Unused: the tariff and its cells go with the next save.
    bookings.Used = false;
    // The refusal left the object usable: the same one is deleted once the bookings say no.
    booked->Delete();
    booked->Save();
    EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM TARIFF WHERE Tariff_No = 'tf-std-lwb'")), 0);
    EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM TARCELL WHERE Tariff_No = 'tf-std-lwb'")), 0);
    // The cells of another tariff must survive the deletion.
    EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM TARCELL WHERE Tariff_No = 'tf-std-a'")), 8);
}

TEST_F(TariffObjectsTest, AMissingDependentTariffRaisesOnFirstUseNotOnLoad)
{
    Sql(QStringLiteral("UPDATE TARIFF SET DEPENDENT_TARIFF_ID = 'tf-gone' WHERE Tariff_No = 'tf-std-c'"));
    std::unique_ptr<TTariff> tariff;
    // Loading does not follow the reference, so a tariff whose dependent tariff is gone can still
    // be opened and repaired.
    ASSERT_NO_THROW(tariff = LoadTariff(QStringLiteral("tf-std-c")));
    try {
        tariff->GetDependentTariff();
        FAIL() << "no error";
    } catch (const ETariff& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Unable to find dependent tariff: \"tf-gone\""));
    }
    // A new ID must lead to a new look-up, in spite of the failure just before.
    tariff->SetDependentTariffID(QStringLiteral("tf-std-a"));
    ASSERT_NE(tariff->GetDependentTariff(), nullptr);
    EXPECT_EQ(tariff->GetDependentTariff()->GetGroup(), QStringLiteral("A"));
    tariff->SetDependentTariffID(QString());
    EXPECT_TRUE(tariff->GetFieldValue(QStringLiteral("DEPENDENT_TARIFF_ID")).isNull()) << "empty is stored as Null";
    // No reference gives nullptr, whereas a reference to a tariff that does not exist throws.
    EXPECT_EQ(tariff->GetDependentTariff(), nullptr);
}

TEST_F(TariffObjectsTest, ThePriceGridHasHoursDaysMonthsSpecificExtraDaysWithTheirCells)
{
    // A cell of a period that left the template is not shown.
    Sql(
        QStringLiteral("INSERT INTO TARCELL (Tarcell_ID, Tariff_No, Item_Ref, Period_Rec_ID, DOW, Price1) "
                       "VALUES ('tc-stray', 'tf-std-a', 'RENT', 'p-gone', 'ALL', '99')"));
    std::unique_ptr<TTariff> tariff = LoadTariff(QStringLiteral("tf-std-a"));
    TkbmMemTable* grid = tariff->GetItems()->GetPriceGrid();
    // Three fixed columns come first, then one per period of the template, named by the period's
    // key.
    EXPECT_EQ(grid->FieldNames(), (QStringList{"Item_Ref", "Description", "DOW", seed::Period(1), seed::Period(2),
                                               seed::Period(3), seed::Period(4), seed::Period(5), seed::Period(6)}));
    QStringList rows;
    for (grid->First(); !grid->Eof(); grid->Next()) {
        QStringList row;
        for (const QString& name : grid->FieldNames())
            row << grid->FieldByName(name)->AsString();
        rows << row.join(u'|');
    }
    // Items are in order of Item_Ref. An empty place is a period without a price: ADDRV has only
    // the 8 under Period(2). The stray 99 would have belonged to RENT and appears nowhere.
    EXPECT_EQ(rows, (QStringList{"ADDRV|Additional driver|ALL||8||||", "CDW|Collision damage waiver|ALL||12||||",
                                 "RENT|Vehicle rental|ALL|6.00|45|35|650|80|30"}));
    // Filling the grid from the cells must not look like an edit by the user.
    EXPECT_FALSE(grid->HasChanges());
    EXPECT_EQ(tariff->GetItems()->GetPriceGrid(), grid) << "kept while the tariff's key is the same";
}

TEST_F(TariffObjectsTest, AppliedGridValuesBecomeTheCellsAndAnEmptyGridLeavesNone)
{
    std::unique_ptr<TTariff> tariff = LoadTariff(QStringLiteral("tf-std-c"));
    TkbmMemTable* grid = tariff->GetItems()->GetPriceGrid();
    ASSERT_TRUE(grid->Locate(QStringLiteral("Item_Ref"), QStringLiteral("CDW")));
    grid->Edit();
    grid->FieldByName(seed::Period(6))->SetAsString(QStringLiteral("3"));
    grid->Post();
    // Edits stay in the grid until they are applied, so this has to come before Save or the new
    // price would not be stored.
    tariff->GetItems()->ApplyPriceGrid();
    tariff->Save();
    EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM TARCELL WHERE Tariff_No = 'tf-std-c'")), 9);
    const TResultSet cell = Sql(QStringLiteral("SELECT Price1, DOW FROM TARCELL WHERE Tariff_No = 'tf-std-c' "
                                               "AND Item_Ref = 'CDW' AND Period_Rec_ID = '%1'")
                                    .arg(seed::Period(6)));
    ASSERT_EQ(cell.Rows.size(), 1);
    EXPECT_EQ(cell.Rows[0].value(0).toString(), QStringLiteral("3"));
    EXPECT_EQ(cell.Rows[0].value(1).toString(), QStringLiteral("ALL"));

    for (grid->First(); !grid->Eof(); grid->Next()) {
        grid->Edit();
        // Starts at 3 to skip Item_Ref, Description and DOW, which leaves only the price columns.
        for (int i = 3; i < grid->FieldCount(); ++i)
            grid->Fields()[i]->SetAsString(QString());
        grid->Post();
    }
    tariff->GetItems()->ApplyPriceGrid();
    tariff->Save();
    // An emptied price removes its cell instead of storing a blank one.
    EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM TARCELL WHERE Tariff_No = 'tf-std-c'")), 0);
}

TEST_F(TariffObjectsTest, ANewTariffTakesTheDefaultMinimumAgeReadOncePerObject)
{
    std::unique_ptr<TTariff> tariff = TTariffManager::GetInstance()->NewTariff();
    tariff->LoadEmptyTariff();
    tariff->Append();
    // Without a row in TARIFF_DEFAULTS the minimum age falls back to 18.
    EXPECT_EQ(tariff->GetMinimumAge(), 18) << "no row";
    EXPECT_TRUE(tariff->GetTariffActive());
    EXPECT_FALSE(tariff->GetIsSupplierTariff());
    EXPECT_EQ(double(tariff->GetValidFrom()), double(Date()));
    tariff->Cancel();

    Sql(QStringLiteral(
        "INSERT INTO TARIFF_DEFAULTS (TARIFF_DEFAULTS_PKEY, TARIFF_DEFAULT_MINIMUM_AGE) VALUES ('d', 23)"));
    // The same object keeps the 18 it found first, even though the table now says 23. Only a new
    // object, as below, reads the table again.
    tariff->Append();
    EXPECT_EQ(tariff->GetMinimumAge(), 18) << "not queried again";
    tariff->Cancel();
    std::unique_ptr<TTariff> other = TTariffManager::GetInstance()->NewTariff();
    other->LoadEmptyTariff();
    other->Append();
    EXPECT_EQ(other->GetMinimumAge(), 23);
}

TEST_F(TariffObjectsTest, DisplayNamesAndRateLookUps)
{
    std::unique_ptr<TTariff> tariff = LoadTariff(QStringLiteral("tf-std-a"), false);
    EXPECT_EQ(tariff->BuildDisplayName(), QStringLiteral("STANDARD, A, STD"));
    tariff->SetGroup(QString());
    // An empty group drops out together with its comma.
    EXPECT_EQ(tariff->BuildDisplayName(), QStringLiteral("STANDARD, STD"));

    TTariffManager* manager = TTariffManager::GetInstance();
    EXPECT_FALSE(manager->IsNewRate(QStringLiteral("STD")));
    EXPECT_TRUE(manager->IsNewRate(QStringLiteral("NOSUCH")));
    EXPECT_FALSE(manager->HasSupplierTariff(QStringLiteral("tf-std-a")));
    // An unknown tariff number gives false and not an exception.
    EXPECT_FALSE(manager->HasSupplierTariff(QStringLiteral("tf-gone")));
    Sql(QStringLiteral("UPDATE TARIFF SET SUPPLIER_TARIFF_NO = 'SUP-1' WHERE Tariff_No = 'tf-std-a'"));
    // The answer follows the update at once, so the manager does not hold on to the earlier false.
    EXPECT_TRUE(manager->HasSupplierTariff(QStringLiteral("tf-std-a")));

    Sql(QStringLiteral("UPDATE TARIFF SET Tmpl_Ref = NULL WHERE Tariff_No = 'tf-std-c'"));
    std::unique_ptr<TTariff> bare = LoadTariff(QStringLiteral("tf-std-c"), false);
    // A tariff without a template reference loads normally and throws only when its template is
    // asked for.
    EXPECT_THROW(bare->GetTariffTemplate(), ETariff);
}

TEST_F(TariffObjectsTest, ChargeableDaysCountThePlainDaysWithoutAClient)
{
    // The hour is added as a fraction of a day, so this is 09:00. Adding 3 gives the same time
    // three days later, exactly 72 hours and so 3 days with no part day left over.
    const TDateTime start = EncodeDate(2026, 3, 2) + 9 / 24.0;
    EXPECT_EQ(TTariffManager::GetInstance()->CalculateChargeableDays(0, QString(), start, start + 3), 3);
}
