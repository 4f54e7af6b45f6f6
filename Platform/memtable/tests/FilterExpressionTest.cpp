/*
 * Checks filter expressions on the five-row people table by joining the IDs of the visible rows
 * into one string, so order counts as well as membership. The tests cover which rows an expression
 * passes, which texts are refused, and how an active filter treats rows posted later.
 */
#include "MemTableFixture.h"

#include "vcl/Exceptions.h"
#include "vcl/FormatSettings.h"

// People: 1 smith Leeds 01/05/1980 100.5 | 2 Jones York 20/01/1975 200 |
// 3 O'Brien Leeds 31/12/1990 150.25 | 4 adams Hull 04/07/1985 99 | 5 Brown (no city) 29/02/2000 300
TEST(FilterExpressionTest, TextFilters)
{
    // The date literals in the cases are written day first, as in '31/12/1990', so the format is
    // set before any filter.
    FormatSettings().ShortDateFormat = "dd/mm/yyyy";
    FormatSettings().DateSeparator = '/';
    auto t = MakePeople();
    struct Case
    {
        const char* filter;
        TFilterOptions options;
        const char* ids;
    };
    // A comparison with a Null city is false, so CITY <> 'Leeds' leaves out row 5, while NOT turns
    // that false into true and lets it in. A doubled quote stands for one quote, and a trailing *
    // matches any ending unless foNoPartialCompare is set.
    const Case cases[] = {
        {"CITY = 'Leeds'", {}, "1,3"},
        {"CITY = 'leeds'", {}, ""},
        {"CITY = 'leeds'", foCaseInsensitive, "1,3"},
        {"NAME = 'O''Brien'", {}, "3"},
        {"NAME = 'O''B*'", {}, "3"},
        {"NAME = 'O''B*'", foNoPartialCompare, ""},
        {"CITY <> 'Leeds'", {}, "2,4"}, // an empty city is not "different"
        {"CITY IS NULL", {}, "5"},
        {"city is not null and id > 2", {}, "3,4"},
        {"(CITY = 'York') OR (CITY  IS NULL)", {}, "2,5"},
        {"NOT (CITY = 'Leeds')", {}, "2,4,5"},
        {"ID >= 2 AND ID < 4", {}, "2,3"},
        {"SALARY > 100.5", {}, "2,3,5"},
        {"SALARY <= 100.5", {}, "1,4"},
        {"(BORN  >= '01/01/1980') AND (BORN  <= '31/12/1990')", {}, "1,3,4"},
        {"BORN = '29/02/2000'", {}, "5"},
        {"[NAME] = 'Jones' or \"ID\" = 4", {}, "2,4"},
        {"SALARY > ID", {}, "1,2,3,4,5"},
        {"ID = 1 OR ID = 2 AND CITY = 'Leeds'", {}, "1"}, // AND binds first
    };
    for (const Case& c : cases) {
        t->SetFilterOptions(c.options);
        t->SetFilter(c.filter);
        t->SetFiltered(true);
        EXPECT_EQ(Column(*t, "ID").join(','), QString(c.ids)) << c.filter;
        t->SetFiltered(false);
    }
}

TEST(FilterExpressionTest, BadFiltersAreRefusedWhenSet)
{
    auto t = MakePeople();
    // In order: no right operand, an unclosed quote, an unknown field, an unclosed bracket, a
    // leftover token, text against an integer field, and IS without NULL.
    const char* bad[] = {"CITY = ", "CITY = 'Leeds", "NOPE = 1", "(ID = 1", "ID = 1 1", "ID = 'x'", "CITY IS 3"};
    for (const char* f : bad) {
        // The table is never set to filtered here, so the error has to come from parsing inside
        // SetFilter.
        EXPECT_THROW(t->SetFilter(f), EDatabaseError) << f;
        EXPECT_EQ(t->Filter(), QString()) << f; // the old filter stays
    }
}

TEST(FilterExpressionTest, FilterKeepsApplyingToNewAndEditedRows)
{
    auto t = MakePeople();
    t->SetFilter("CITY = 'Leeds'");
    t->SetFiltered(true);
    t->Append();
    t->FieldByName("ID")->SetAsInteger(6);
    t->FieldByName("CITY")->SetAsString("York");
    t->Post();
    // Rows 1 and 3 are the Leeds ones; the York row is stored but stays hidden.
    EXPECT_EQ(t->RecordCount(), 2);
    t->Append();
    t->FieldByName("ID")->SetAsInteger(7);
    t->FieldByName("CITY")->SetAsString("Leeds");
    t->Post();
    EXPECT_EQ(Column(*t, "ID").join(','), QString("1,3,7"));
}
