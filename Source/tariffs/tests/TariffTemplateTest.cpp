/*
 * Runs tariff templates, their items and their periods against a seeded database and checks what
 * ends up stored. A test gets its template from the one TTariffManager, loads it, and changes rows
 * on the item or period object that the template hands out. Post accepts a row in memory, and Save
 * on the template then writes the template with its items and periods. Results are read back by
 * plain SQL or through a second, freshly loaded object. The time conversions of a period are also
 * checked on their own.
 */
#include "TariffObjectsFixture.h"

#include "Source/tariffs/uTariffManager.h"
#include "Source/tariffs/uTariffPeriod.h"
#include "Source/tariffs/uTariffTemplate.h"
#include "Source/tariffs/uTariffTemplateItem.h"
#include "memtable/DataSet.h"
#include "memtable/Field.h"
#include "memtable/kbmMemTable.h"
#include "vcl/Exceptions.h"

#include <QSet>

namespace {

// No row gives a null string, so callers check the first result for emptiness before comparing two
// revisions.
QString TariffCacheRevision(TariffObjectsTest&, const TResultSet& ARows)
{
    return ARows.Rows.isEmpty() ? QString() : ARows.Rows[0].value(0).toString();
}

} // namespace

TEST_F(TariffObjectsTest, ANewTemplateHoldsExactlyTheDefaultItemsAndNoPeriod)
{
    std::unique_ptr<TTariffTemplate> tmpl = TTariffManager::GetInstance()->NewTariffTemplate();
    tmpl->LoadAllTariffTemplates();
    tmpl->Append();
    // The key exists from Append on, before Post. 36 is the length of a UUID written with hyphens
    // and without braces.
    const QString key = tmpl->GetPkey();
    EXPECT_EQ(key.length(), 36);
    tmpl->SetTemplateRef(QStringLiteral("WEEKLY"));
    tmpl->Post();
    tmpl->Save();

    // A second object is loaded so that the checks see what was stored, not what the first one
    // still holds in memory.
    std::unique_ptr<TTariffTemplate> stored = TTariffManager::GetInstance()->NewTariffTemplate();
    stored->LoadTariffTemplateByID(key, true);
    ASSERT_FALSE(stored->IsEmpty());
    QSet<QString> refs;
    TTariffTemplateItem* items = stored->GetItems();
    for (items->First(); !items->Eof(); items->Next()) {
        refs.insert(items->GetItemRef());
        EXPECT_TRUE(items->GetDefaultRequired()) << items->GetItemRef().toStdString();
        // On an item GetTemplateRef is the key of the owning template, not the "WEEKLY" text that
        // SetTemplateRef put on the template itself.
        EXPECT_EQ(items->GetTemplateRef(), key);
    }
    EXPECT_EQ(refs, QSet<QString>({QStringLiteral("RENT"), QStringLiteral("ADDRV"), QStringLiteral("CDW")}));
    EXPECT_TRUE(stored->GetPeriods()->IsEmpty());
}

TEST_F(TariffObjectsTest, SavingChangedItemsStoresThemAndRenewsTheTariffCacheRevision)
{
    const QString revisionSql = QStringLiteral(
        "SELECT COLLECTION_REVISION_NO FROM collection_revision WHERE COLLECTION_IDENTIFIER = 'TARIFF_CACHE'");
    std::unique_ptr<TTariffTemplate> tmpl = TTariffManager::GetInstance()->NewTariffTemplate();
    tmpl->LoadTariffTemplateByID(seed::Template, true);
    TTariffTemplateItem* items = tmpl->GetItems();
    // Locate also moves the cursor, so the test must stop if it fails, or the edit below would hit
    // another item.
    ASSERT_TRUE(items->Locate(QStringLiteral("Item_Ref"), QStringLiteral("ADDRV")));
    items->SetMaxItems(5);
    items->Post();
    // A posted item marks the whole template as modified until Save succeeds.
    EXPECT_TRUE(tmpl->IsModified());
    tmpl->Save();
    const QString first = TariffCacheRevision(*this, Sql(revisionSql));
    EXPECT_FALSE(first.isEmpty());
    EXPECT_FALSE(tmpl->IsModified());
    EXPECT_EQ(Count(QStringLiteral(
                  "SELECT MAX_ITEMS FROM TMPLITEM WHERE Item_Row_Ref = '5d1a0c2e-7b3f-4e8a-9c10-000000000102'")),
              5);

    // Nothing changed: nothing is sent, but the revision is renewed all the same.
    tmpl->Save();
    const QString second = TariffCacheRevision(*this, Sql(revisionSql));
    EXPECT_NE(second, first);
}

TEST_F(TariffObjectsTest, ARefusedCommitKeepsItsMessageAndTheChanges)
{
    std::unique_ptr<TTariffTemplate> tmpl = TTariffManager::GetInstance()->NewTariffTemplate();
    tmpl->LoadTariffTemplateByID(seed::Template, true);
    TTariffTemplateItem* items = tmpl->GetItems();
    items->First();
    // The null passes Post unnoticed. Only the server refuses it, which is what makes Save fail at
    // the commit.
    items->SetFieldValue(QStringLiteral("Tmpl_Ref"), QVariant::fromValue(nullptr)); // NOT NULL on the server
    items->Post();
    try {
        tmpl->Save();
        FAIL() << "the commit was not refused";
    } catch (const ETariffTemplate& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Unable to commit Tariff Template and Tariff Template Items"));
    }
    // The changes stay pending after the failure, so they are not lost and Save can be tried
    // again.
    EXPECT_TRUE(tmpl->IsModified());
}

TEST_F(TariffObjectsTest, TimesAndDaysOfAPeriodStoreNoneAsNull)
{
    std::unique_ptr<TTariffTemplate> tmpl = TTariffManager::GetInstance()->NewTariffTemplate();
    tmpl->LoadTariffTemplateByID(seed::Template, true);
    TTariffPeriod* periods = tmpl->GetPeriods();
    periods->Append();
    // Taken while the cursor is on the new row, as both look-ups below need it.
    const QString key = periods->GetPkey();
    periods->SetDescription(QStringLiteral("Evening"));
    periods->SetUnitTypeCode(QStringLiteral("D"));
    // Day 0 means no day, while a time uses -1 for none because 0 is a valid time, midnight.
    periods->SetFromDay(0);
    periods->SetToDay(7);
    periods->SetFromTime(-1);
    // Times are fractions of a day: 17:30 is 1050 minutes, and 1050 / 1440 is about 0.729.
    periods->SetFromTimeEndOfPeriod((17 * 60 + 30) / 1440.0);
    periods->SetToTime(-1);
    periods->SetToTimeEndOfPeriod(-1);
    periods->Post();
    tmpl->Save();

    const TResultSet row =
        Sql(QStringLiteral("SELECT From_Day, To_Day, From_Time, FROM_TIME_END_OF_PERIOD, To_Time, Tmpl_Ref "
                           "FROM TMPLPERD WHERE Period_Rec_ID = '%1'")
                .arg(key));
    ASSERT_EQ(row.Rows.size(), 1);
    EXPECT_TRUE(row.Rows[0].value(0).isNull()) << "day 0";
    EXPECT_EQ(row.Rows[0].value(1).toInt(), 7);
    EXPECT_TRUE(row.Rows[0].value(2).isNull()) << "time -1";
    EXPECT_EQ(row.Rows[0].value(3).toString(), QStringLiteral("17:30"));
    EXPECT_TRUE(row.Rows[0].value(4).isNull());
    // The test never sets this reference: the period gets it from the template it was appended to.
    EXPECT_EQ(row.Rows[0].value(5).toString(), seed::Template);

    // The way back must turn Null into the same markers again, -1 for a time and 0 for a day.
    std::unique_ptr<TTariffTemplate> again = TTariffManager::GetInstance()->NewTariffTemplate();
    again->LoadTariffTemplateByID(seed::Template, true);
    ASSERT_TRUE(again->GetPeriods()->Locate(QStringLiteral("Period_Rec_ID"), key));
    EXPECT_EQ(again->GetPeriods()->GetFromTime(), -1);
    EXPECT_EQ(again->GetPeriods()->GetFromDay(), 0);
    EXPECT_DOUBLE_EQ(again->GetPeriods()->GetFromTimeEndOfPeriod(), (17 * 60 + 30) / 1440.0);
}

TEST(TariffPeriodTimes, TextsThatDoNotReadAsATimeAreNone)
{
    // "24:00" and "12:60" are one past the last hour and minute, and "9" lacks the minutes.
    // "00:00" must give 0 and not -1, and 09:15 is 9 * 60 + 15 = 555 minutes.
    const struct
    {
        const char* Text;
        double Expected;
    } cases[] = {{"", -1}, {"abc", -1}, {"24:00", -1}, {"12:60", -1}, {"9", -1}, {"00:00", 0}, {"09:15", 555 / 1440.0}};
    for (const auto& c : cases)
        EXPECT_DOUBLE_EQ(TTariffPeriod::TimeFromText(QString::fromLatin1(c.Text)), c.Expected) << c.Text;
    // The value lies a fraction of a millisecond before 09:15. Cutting off the seconds would give
    // 09:14, so the conversion has to round to the nearest minute.
    EXPECT_EQ(TTariffPeriod::TimeToValue(555 / 1440.0 - 1e-9).toString(), QStringLiteral("09:15")) << "whole minutes";
}

TEST_F(TariffObjectsTest, UnitTypesAndTheirFilter)
{
    // An empty and an unknown code beside the seeded periods.
    Sql(QStringLiteral("INSERT INTO TMPLPERD (Period_Rec_ID, Tmpl_Ref, Description, Unit_Type) VALUES "
                       "('p-empty', '%1', 'no unit', NULL), ('p-odd', '%1', 'odd unit', 'Q')")
            .arg(seed::Template));
    std::unique_ptr<TTariffTemplate> tmpl = TTariffManager::GetInstance()->NewTariffTemplate();
    tmpl->LoadTariffTemplateByID(seed::Template, true);
    TTariffPeriod* periods = tmpl->GetPeriods();
    // Both a Null and an unknown code are read as days.
    for (const char* key : {"p-empty", "p-odd"}) {
        ASSERT_TRUE(periods->Locate(QStringLiteral("Period_Rec_ID"), QString::fromLatin1(key)));
        EXPECT_EQ(periods->GetUnitType(), TTariffManager::utDays) << key;
    }
    // Sets the index, switches the filter on, collects the visible keys and switches it off again,
    // so that each call starts from all the rows.
    auto shown = [periods](int AIndex) {
        periods->SetUnitTypeFilterIndex(AIndex);
        periods->SetUnitTypeFilter(true);
        QStringList keys;
        for (periods->First(); !periods->Eof(); periods->Next())
            keys << periods->GetPkey();
        periods->SetUnitTypeFilter(false);
        return keys;
    };
    EXPECT_EQ(shown(TTariffManager::utExtraDays), QStringList{seed::Period(6)});
    // GetUnitType calls the two added periods days, yet the filter leaves them out, so the two do
    // not agree on such codes.
    EXPECT_EQ(shown(TTariffManager::utDays), (QStringList{seed::Period(3), seed::Period(2)})) << "no unknown codes";
    // Six seeded periods and the two added above.
    EXPECT_EQ(periods->GetDataset()->RecordCount(), 8) << "the filter is off again";
}

TEST_F(TariffObjectsTest, TheManagerIsOneAndKeepsItsLookUpTables)
{
    TTariffManager* manager = TTariffManager::GetInstance();
    // The instance already exists here, so constructing another one must throw.
    EXPECT_THROW(TTariffManager second, ETariffManager);
    TDataSet* units = manager->GetPeriodUnitTable();
    // The same pointer comes back, so the table is not rebuilt for each call.
    EXPECT_EQ(units, manager->GetPeriodUnitTable());
    QStringList rows;
    for (units->First(); !units->Eof(); units->Next())
        rows << units->FieldByName(QStringLiteral("UnitID"))->AsString() + u'='
                    + units->FieldByName(QStringLiteral("UnitDescription"))->AsString();
    // The list comparison also fixes the order of the rows, not just their content.
    EXPECT_EQ(rows, (QStringList{"D=Specific", "B=Hours", "C=Days", "M=Months", "X=Extra Days"}));
    TDataSet* days = manager->GetPeriodDayTable();
    ASSERT_EQ(days->RecordCount(), 8);
    days->Last();
    EXPECT_EQ(days->FieldByName(QStringLiteral("DayID"))->AsInteger(), 7);
    EXPECT_EQ(days->FieldByName(QStringLiteral("Day"))->AsString(), QStringLiteral("Sat"));
}
