/*
 * Pins down how a memory table behaves as a dataset: navigation, edit states, events, searching,
 * sorting, filtering, bookmarks, data sources, computed fields and master-detail links. Most tests
 * start from MakePeople, whose rows with IDs 1 to 5 are smith, Jones, O'Brien, adams and Brown,
 * and then compare either the current row or a whole column in view order. Tests that need other
 * fields build their own table, where definitions are added first, fields made by code next, and
 * the table is opened last.
 */
#include "MemTableFixture.h"

#include "memtable/CalculatedField.h"
#include "memtable/DataSource.h"
#include "vcl/Exceptions.h"

#include <QSignalSpy>

TEST(DataSetTest, NavigationFlagsFollowDelphi)
{
    auto t = MakePeople();
    EXPECT_TRUE(t->Bof());
    EXPECT_FALSE(t->Eof());
    EXPECT_EQ(t->RecordCount(), 5);
    EXPECT_EQ(t->RecNo(), 1);
    // Moving back from the first row raises nothing: the cursor stays on row 1 and Bof stays set.
    t->Prior();
    EXPECT_TRUE(t->Bof());
    EXPECT_EQ(t->RecNo(), 1);
    t->Last();
    EXPECT_TRUE(t->Eof());
    EXPECT_EQ(t->FieldByName("ID")->AsInteger(), 5);
    // Eof is a flag beside the position, so the cursor still stands on row 5 while Eof is true.
    t->Next();
    EXPECT_TRUE(t->Eof());
    EXPECT_EQ(t->RecNo(), 5);
    // MoveBy returns the rows really passed, with their sign: from row 5 only four steps back are
    // possible, so -10 yields -4.
    EXPECT_EQ(t->MoveBy(-10), -4);
    EXPECT_TRUE(t->Bof());
    EXPECT_EQ(Column(*t, "ID"), QStringList({"1", "2", "3", "4", "5"}));
}

TEST(DataSetTest, FieldByNameIgnoresCaseAndNamesTheMissingField)
{
    auto t = MakePeople();
    EXPECT_EQ(t->FieldByName("name"), t->FieldByName("NAME"));
    EXPECT_EQ(t->FindField("nope"), nullptr);
    try {
        t->FieldByName("nope");
        FAIL() << "no exception";
    } catch (const EDatabaseError& e) {
        EXPECT_EQ(e.Message(), QString("Field 'nope' not found"));
    }
}

TEST(DataSetTest, EditPostCancelAndWritingOutsideEditMode)
{
    auto t = MakePeople();
    // In browse state a field refuses to be written; Edit, Insert or Append has to come first.
    EXPECT_THROW(t->FieldByName("NAME")->SetAsString("x"), EDatabaseError);
    t->Edit();
    EXPECT_EQ(t->State(), dsEdit);
    t->FieldByName("NAME")->SetAsString("changed");
    EXPECT_TRUE(t->Modified());
    // While the row is being edited, OldValue gives the value from before the change, and Cancel
    // brings that value back.
    EXPECT_EQ(t->FieldByName("NAME")->OldValue().toString(), QString("smith"));
    t->Cancel();
    EXPECT_EQ(t->FieldByName("NAME")->AsString(), QString("smith"));
    t->Edit();
    t->FieldByName("NAME")->SetAsString("changed");
    t->Post();
    EXPECT_EQ(t->State(), dsBrowse);
    EXPECT_EQ(t->FieldByName("NAME")->AsString(), QString("changed"));
    // the value read at the last check point
    EXPECT_EQ(t->FieldByName("NAME")->OldValue().toString(), QString("smith"));
    // a string longer than the field is cut to its size
    t->Edit();
    t->FieldByName("NAME")->SetAsString(QString(30, 'x'));
    // The NAME field holds 20 characters, so 30 are shortened at assignment, before any Post, and
    // no exception is raised.
    EXPECT_EQ(t->FieldByName("NAME")->AsString().size(), 20);
    t->Cancel();
}

TEST(DataSetTest, RequiredFieldsAreCheckedAfterBeforePost)
{
    auto t = MakePeople();
    t->FieldByName("NAME")->SetDisplayLabel("Client name");
    t->FieldByName("NAME")->SetRequired(true);
    t->Append();
    t->FieldByName("NAME")->SetAsString("x");
    try {
        t->Post();
        FAIL() << "posted without ID";
    } catch (const EDatabaseError& e) {
        // ID has no display label of its own, so the message falls back on the field name.
        EXPECT_EQ(e.Message(), QString("Field 'ID' must have a value"));
    }
    // A failed Post keeps the row in insert state with its values, so the test can correct the
    // same row and post it again.
    EXPECT_EQ(t->State(), dsInsert);
    t->FieldByName("NAME")->Clear();
    t->FieldByName("ID")->SetAsInteger(9);
    EXPECT_THROW(t->Post(), EDatabaseError); // names the display label
    try {
        // This second attempt exists to read the message; the line above has already proved that
        // posting throws. The row stays pending after both failures.
        t->Post();
    } catch (const EDatabaseError& e) {
        EXPECT_TRUE(e.Message().contains("must have a value"));
        EXPECT_TRUE(e.Message().contains("Client name"));
    }
    // BeforePost may fill a required field
    t->BeforePost = [](TDataSet* ds) {
        // NAME is still null here from the Clear above. Post succeeds only because this handler
        // runs before the check for required fields.
        if (ds->FieldByName("NAME")->IsNull())
            ds->FieldByName("NAME")->SetAsString("filled");
    };
    t->Post();
    EXPECT_EQ(t->RecordCount(), 6);
    EXPECT_EQ(t->FieldByName("NAME")->AsString(), QString("filled"));
}

TEST(DataSetTest, EventsRunInOrder)
{
    auto t = MakePeople();
    QStringList log;
    // Builds a handler that logs a fixed name. The log is captured by reference and has to outlive
    // the handlers; the name is a string literal, so copying its pointer is enough.
    auto note = [&log](const char* what) { return [&log, what](TDataSet*) { log << what; }; };
    t->BeforeInsert = note("BeforeInsert");
    t->OnNewRecord = [&log](TDataSet* ds) {
        log << "OnNewRecord";
        // Setting ID here leaves no entry in the log, because OnChange is assigned to NAME alone.
        ds->FieldByName("ID")->SetAsInteger(77);
    };
    t->AfterInsert = note("AfterInsert");
    t->BeforePost = note("BeforePost");
    t->AfterPost = note("AfterPost");
    t->BeforeDelete = note("BeforeDelete");
    t->AfterDelete = note("AfterDelete");
    t->BeforeEdit = note("BeforeEdit");
    t->AfterEdit = note("AfterEdit");
    t->BeforeCancel = note("BeforeCancel");
    t->AfterCancel = note("AfterCancel");
    t->FieldByName("NAME")->OnChange = [&log](TField*) { log << "NAME.OnChange"; };
    t->Append();
    t->FieldByName("NAME")->SetAsString("new");
    t->Post();
    t->Edit();
    t->Cancel();
    t->Delete();
    // OnNewRecord sits between BeforeInsert and AfterInsert, so defaults are in place when
    // AfterInsert runs. The cancelled edit logs neither BeforePost nor AfterPost.
    EXPECT_EQ(log,
              QStringList({"BeforeInsert", "OnNewRecord", "AfterInsert", "NAME.OnChange", "BeforePost", "AfterPost",
                           "BeforeEdit", "AfterEdit", "BeforeCancel", "AfterCancel", "BeforeDelete", "AfterDelete"}));
    // The appended row was posted and then deleted, which brings the count back from 6 to 5.
    EXPECT_EQ(t->RecordCount(), 5);
}

TEST(DataSetTest, ScrollingPostsAPendingEdit)
{
    auto t = MakePeople();
    t->Edit();
    t->FieldByName("CITY")->SetAsString("Bath");
    // Leaving a modified row posts it without an explicit Post; the value is checked again after
    // coming back to the first row.
    t->Next();
    EXPECT_EQ(t->State(), dsBrowse);
    t->First();
    EXPECT_EQ(t->FieldByName("CITY")->AsString(), QString("Bath"));
    // an insert nobody touched is dropped by a scroll
    t->Append();
    // Nothing was assigned after Append, so the new row is discarded here and the count stays 5.
    t->First();
    EXPECT_EQ(t->RecordCount(), 5);
}

TEST(DataSetTest, DeleteMovesToTheNextRowAndDeleteAllEmpties)
{
    auto t = MakePeople();
    t->SetRecNo(2);
    t->Delete();
    // Row 3 moves up into the deleted row's place and becomes current.
    EXPECT_EQ(t->FieldByName("ID")->AsInteger(), 3);
    t->Last();
    t->Delete();
    // After the last row is deleted there is no next one, so the cursor falls back to the row
    // before it, ID 4.
    EXPECT_EQ(t->FieldByName("ID")->AsInteger(), 4);
    t->First();
    // No call to Next is needed, as Delete already leaves the cursor on the following row. Adding
    // one would skip every other row.
    while (!t->Eof())
        t->Delete();
    EXPECT_TRUE(t->IsEmpty());
    EXPECT_THROW(t->Delete(), EDatabaseError);
}

TEST(DataSetTest, LocateOptionsAndMultipleFields)
{
    auto t = MakePeople();
    // An id of 0 means that no row may match; real IDs start at 1.
    struct Case
    {
        const char* fields;
        QVariant values;
        TLocateOptions options;
        int id;
    };
    const Case cases[] = {
        {"NAME", "Jones", {}, 2},
        {"NAME", "jones", {}, 0},
        {"NAME", "jones", loCaseInsensitive, 2},
        {"NAME", "O'B", loPartialKey, 3},
        {"NAME", "o'b", loPartialKey | loCaseInsensitive, 3},
        {"CITY;NAME", QVariantList{"Leeds", "O'Brien"}, {}, 3},
        {"CITY;NAME", QVariantList{"Leeds", "Jones"}, {}, 0},
        {"ID", 4, {}, 4},
        {"ID", "4", {}, 4},
        {"ID", "not a number", {}, 0},
        {"CITY", Null(), {}, 5},
        {"SALARY", 150.25, {}, 3},
        {"BORN", QVariant::fromValue(EncodeDate(1975, 1, 20)), {}, 2},
    };
    for (const Case& c : cases) {
        // Each case starts from the first row, so its result does not depend on where the case
        // before it left the cursor.
        t->First();
        const bool found = t->Locate(c.fields, c.values, c.options);
        EXPECT_EQ(found, c.id != 0) << c.fields << " " << VarToStr(c.values).toStdString();
        if (found && c.id) {
            EXPECT_EQ(t->FieldByName("ID")->AsInteger(), c.id) << c.fields;
        }
    }
    // An unknown field name is an error, while a value that cannot be converted, such as "not a
    // number" for ID, just finds nothing.
    EXPECT_THROW(t->Locate("NOPE", 1), EDatabaseError);
    // Lookup gives a plain value for one result field, Null when no row matches, and a list in the
    // order of the names for several result fields.
    EXPECT_EQ(t->Lookup("ID", 2, "NAME").toString(), QString("Jones"));
    EXPECT_TRUE(VarIsNull(t->Lookup("ID", 42, "NAME")));
    EXPECT_EQ(t->Lookup("ID", 3, "NAME;CITY").toList(), QVariantList({"O'Brien", "Leeds"}));
}

// Matching has to use Unicode case folding, where letters whose UTF-8 forms differ in length can
// still be equal. The literals are split after \xAA because the E or e that follows is a hex digit
// and would be read into the escape.
TEST(DataSetTest, CaseInsensitiveLocateFoldsBeyondAscii)
{
    TkbmMemTable t;
    t.FieldDefs().Add("ID", ftInteger);
    t.FieldDefs().Add("NAME", ftString, 20);
    t.Open();
    // U+212A KELVIN SIGN and U+017F LONG S fold to ASCII letters; U+00C9/U+00E9 are one letter.
    const QString names[] = {"Kelvin",
                             QString::fromUtf8("\xE2\x84\xAA"
                                               "elvin"),
                             QString::fromUtf8("Ma\xC5\xBF"),
                             QString::fromUtf8("\xC3\x89mile"),
                             "Smithson",
                             "a{c"};
    // IDs are one above the array index, which leaves 0 free to stand for "not found" in the
    // cases.
    for (int i = 0; i < 6; ++i)
        t.AppendRecord({i + 1, names[i]});
    struct Case
    {
        QString key;
        TLocateOptions options;
        int id;
    };
    // The "A[C" case aims at row 6, "a{c": '[' is 0x5B and '{' is 0x7B, a distance of 0x20, the
    // same as between 'A' and 'a'. A compare that merely ignored that bit would match them by
    // mistake.
    const Case cases[] = {
        {"kelvin", loCaseInsensitive, 1},
        {QString::fromUtf8("\xE2\x84\xAA"
                           "ELVIN"),
         loCaseInsensitive, 1}, // the first row that folds alike
        {"mas", loCaseInsensitive, 3},
        {QString::fromUtf8("\xC3\xA9MILE"), loCaseInsensitive, 4},
        {"smith", loCaseInsensitive, 0}, // shorter: no whole match
        {"SMITH", loCaseInsensitive | loPartialKey, 5},
        {"smithsonian", loCaseInsensitive | loPartialKey, 0}, // longer than every text
        {"ABD", loCaseInsensitive, 0},
        {"A[C", loCaseInsensitive, 0}, // '[' is not a letter a case away
        {QString::fromUtf8("\xC3\xA9m"), loCaseInsensitive | loPartialKey, 4},
    };
    for (const Case& c : cases) {
        t.First();
        EXPECT_EQ(t.Locate("NAME", c.key, c.options) ? t.FieldByName("ID")->AsInteger() : 0, c.id)
            << c.key.toStdString();
    }
}

// The view is sorted without regard to case, but the search options still decide what matches:
// "BROWN" finds Brown only with loCaseInsensitive, whatever the index does.
TEST(DataSetTest, LocateOnASortedViewUsesTheSameRules)
{
    auto t = MakePeople();
    t->SortOn("NAME", ixCaseInsensitive);
    EXPECT_TRUE(t->Locate("NAME", "BROWN", loCaseInsensitive));
    EXPECT_EQ(t->FieldByName("ID")->AsInteger(), 5);
    EXPECT_FALSE(t->Locate("NAME", "BROWN", {}));
    t->SetIndexFieldNames("ID");
    EXPECT_TRUE(t->Locate("ID", 3));
    // With ID as the index the rows stand in ID order, so ID 3 is also row 3.
    EXPECT_EQ(t->RecNo(), 3);
}

TEST(DataSetTest, LocateAndRecordCountSeeOnlyFilteredRows)
{
    auto t = MakePeople();
    t->SetFilter("CITY = 'Leeds'");
    t->SetFiltered(true);
    EXPECT_EQ(t->RecordCount(), 2);
    // Jones exists with ID 2 but is not in Leeds, so neither Locate nor the Lookup below may find
    // that row.
    EXPECT_FALSE(t->Locate("NAME", "Jones"));
    EXPECT_TRUE(t->Locate("NAME", "O'Brien"));
    EXPECT_TRUE(VarIsNull(t->Lookup("ID", 2, "NAME")));
    // The handler works together with the filter text and does not replace it: the text leaves IDs
    // 1 and 3, and the handler then drops 1.
    t->SetOnFilterRecord([](TDataSet* ds, bool& accept) { accept = ds->FieldByName("ID")->AsInteger() != 1; });
    EXPECT_EQ(Column(*t, "ID"), QStringList({"3"}));
    // a row edited out of the filter leaves the view
    t->First();
    t->Edit();
    t->FieldByName("CITY")->SetAsString("Hull");
    t->Post();
    // The posted row was the only visible one, so the view is empty and at its end, though the
    // table still holds all five rows.
    EXPECT_EQ(t->RecordCount(), 0);
    EXPECT_TRUE(t->Eof());
    t->SetFiltered(false);
    EXPECT_EQ(t->RecordCount(), 5);
}

TEST(DataSetTest, SortOrders)
{
    auto t = MakePeople();
    // Without ixCaseInsensitive capitals come before small letters, so adams follows O'Brien.
    // Brown has a null CITY, which sorts first ascending and last descending. An empty field list
    // returns to the order of insertion.
    struct Case
    {
        const char* fields;
        TIndexOptions options;
        QStringList names;
    };
    const Case cases[] = {
        {"NAME", {}, {"Brown", "Jones", "O'Brien", "adams", "smith"}},
        {"NAME", ixCaseInsensitive, {"adams", "Brown", "Jones", "O'Brien", "smith"}},
        {"NAME", ixCaseInsensitive | ixDescending, {"smith", "O'Brien", "Jones", "Brown", "adams"}},
        {"CITY;SALARY", {}, {"Brown", "adams", "smith", "O'Brien", "Jones"}},
        {"SALARY", ixDescending, {"Brown", "Jones", "O'Brien", "smith", "adams"}},
        {"BORN", {}, {"Jones", "smith", "adams", "O'Brien", "Brown"}},
        {"", {}, {"smith", "Jones", "O'Brien", "adams", "Brown"}},
        // folded keys beside a null and beside a number key
        {"CITY;NAME", ixCaseInsensitive, {"Brown", "adams", "O'Brien", "smith", "Jones"}},
        {"CITY;SALARY", ixCaseInsensitive | ixDescending, {"Jones", "O'Brien", "smith", "adams", "Brown"}},
    };
    for (const Case& c : cases) {
        t->SortOn(c.fields, c.options);
        EXPECT_EQ(Column(*t, "NAME"), c.names) << c.fields;
    }
    // named indexes, per-field descending
    t->AddIndex("ByCityDescSalary", "CITY;SALARY", {}, "SALARY");
    // The last argument of AddIndex names the fields to sort downwards. CITY still ascends, but
    // within Leeds O'Brien now comes before smith, the reverse of the plain "CITY;SALARY" order
    // above.
    t->SetIndexName("ByCityDescSalary");
    EXPECT_EQ(Column(*t, "NAME"), QStringList({"Brown", "adams", "O'Brien", "smith", "Jones"}));
    EXPECT_EQ(t->IndexDefs().size(), 1);
    EXPECT_THROW(t->SetIndexName("missing"), EDatabaseError);
    // a posted row takes its place in the order and stays current
    t->Append();
    t->FieldByName("ID")->SetAsInteger(6);
    t->FieldByName("NAME")->SetAsString("zed");
    t->FieldByName("CITY")->SetAsString("Aston");
    t->Post();
    // The null city of Brown comes first and Aston sorts before the other cities, so the new row
    // lands in place 2 and the cursor goes with it.
    EXPECT_EQ(t->RecNo(), 2);
    EXPECT_EQ(t->FieldByName("NAME")->AsString(), QString("zed"));
    t->SetIndexName("");
    EXPECT_EQ(Column(*t, "ID"), QStringList({"1", "2", "3", "4", "5", "6"}));
}

TEST(DataSetTest, CaseInsensitiveSortAgreesWithTheCaseInsensitiveCompare)
{
    TkbmMemTable t;
    t.FieldDefs().Add("ID", ftInteger);
    t.FieldDefs().Add("NAME", ftString, 20);
    t.Open();
    // Letters beyond ASCII, one beyond the basic plane in both cases (U+10400, U+10428), and
    // texts that differ only in case, which keep the row order.
    const QStringList names = {"b",
                               QString::fromUtf8("\xC4\x80x"),
                               "B",
                               "ab",
                               "a b",
                               QString::fromUtf8("\xC3\x89mile"),
                               "zed",
                               "A",
                               QString::fromUcs4(U"\U00010428"),
                               "Ab",
                               QString::fromUcs4(U"\U00010400"),
                               "a",
                               QString::fromUtf8("\xC3\xA9mile"),
                               "",
                               "Zed"};
    // The ID records the insertion order, which the check on equal texts relies on.
    for (int i = 0; i < names.size(); ++i)
        t.AppendRecord({i, names[i]});
    for (TIndexOptions options : {TIndexOptions(ixCaseInsensitive), TIndexOptions(ixCaseInsensitive | ixDescending)}) {
        t.SortOn("NAME", options);
        const QStringList sorted = Column(t, "NAME");
        const QStringList ids = Column(t, "ID");
        ASSERT_EQ(sorted.size(), names.size());
        const int sign = options.testFlag(ixDescending) ? -1 : 1;
        for (int i = 1; i < sorted.size(); ++i) {
            // Multiplying by the sign turns the descending case into the ascending one, so a
            // correct neighbour pair gives zero or less either way.
            const int c = sign * QString::compare(sorted[i - 1], sorted[i], Qt::CaseInsensitive);
            EXPECT_LE(c, 0) << sorted[i - 1].toStdString() << " before " << sorted[i].toStdString();
            // Equal texts keep rising IDs in the descending sort too, so a descending result is
            // not simply the ascending one reversed.
            if (c == 0)
                EXPECT_LT(ids[i - 1].toInt(), ids[i].toInt()) << "alike texts keep the row order";
        }
        // The empty text has to stand at the low end of the order: index 0 when ascending, the
        // last index when descending.
        EXPECT_TRUE(sorted[options.testFlag(ixDescending) ? sorted.size() - 1 : 0].isEmpty()) << "the null first";
    }
}

TEST(DataSetTest, BookmarksSurviveReordering)
{
    auto t = MakePeople();
    t->SetRecNo(3);
    const TBookmark bm = t->GetBookmark();
    t->SortOn("NAME", ixDescending);
    t->First();
    // A bookmark marks the row itself, not its position, so it still leads to ID 3 after the sort.
    // Once that row is deleted the bookmark is invalid, and going to it throws.
    t->GotoBookmark(bm);
    EXPECT_EQ(t->FieldByName("ID")->AsInteger(), 3);
    t->Delete();
    EXPECT_FALSE(t->BookmarkValid(bm));
    EXPECT_THROW(t->GotoBookmark(bm), EDatabaseError);
}

TEST(DataSetTest, DisableControlsCountsAndSendsOneChangeAtTheEnd)
{
    auto t = MakePeople();
    TDataSource ds;
    ds.SetDataSet(t.get());
    QSignalSpy data(&ds, &TDataSource::DataChange);
    QSignalSpy state(&ds, &TDataSource::StateChange);
    t->DisableControls();
    // The calls nest, so two calls to EnableControls are needed before signals flow again.
    t->DisableControls();
    EXPECT_EQ(t->DisableCount(), 2);
    t->Next();
    t->Edit();
    t->FieldByName("NAME")->SetAsString("quiet");
    t->Post();
    t->EnableControls();
    EXPECT_TRUE(t->ControlsDisabled());
    EXPECT_EQ(data.count(), 0);
    EXPECT_EQ(state.count(), 0);
    t->EnableControls();
    EXPECT_FALSE(t->ControlsDisabled());
    // The move, the edit and the post made while disabled are merged into one DataChange and one
    // StateChange, both sent when the count returns to 0.
    EXPECT_EQ(data.count(), 1);
    EXPECT_EQ(state.count(), 1);
    t->EnableControls(); // unbalanced calls stay at zero
    EXPECT_EQ(t->DisableCount(), 0);
}

TEST(DataSetTest, DataSourceReportsFieldChangesStateAndUpdateData)
{
    auto t = MakePeople();
    TDataSource ds;
    ds.SetDataSet(t.get());
    QList<TField*> changed;
    QObject::connect(&ds, &TDataSource::DataChange, [&](TField* f) { changed << f; });
    // Post raises UpdateData before it stores the row, so bound controls can still write their
    // contents. That is how CITY gets its value below without being set directly.
    QObject::connect(&ds, &TDataSource::UpdateData, [&] { t->FieldByName("CITY")->SetAsString("from control"); });
    EXPECT_TRUE(ds.Edit());
    EXPECT_EQ(ds.State(), dsEdit);
    t->FieldByName("NAME")->SetAsString("x");
    ASSERT_FALSE(changed.isEmpty());
    // DataChange passes the field that was changed, which lets a listener refresh only that one.
    EXPECT_EQ(changed.last(), t->FieldByName("NAME"));
    t->Post();
    EXPECT_EQ(t->FieldByName("CITY")->AsString(), QString("from control"));
    ds.SetEnabled(false);
    // A disabled source reports dsInactive even though its dataset is still open.
    EXPECT_EQ(ds.State(), dsInactive);
    t.reset();
    // Destroying the dataset clears the source's pointer, so the source may safely outlive it.
    EXPECT_EQ(ds.DataSet(), nullptr);
}

TEST(DataSetTest, CalculatedAndLookupFields)
{
    TkbmMemTable cities;
    cities.FieldDefs().Add("CODE", ftString, 5);
    cities.FieldDefs().Add("COUNTY", ftString, 30);
    cities.Open();
    cities.AppendRecord({"Leeds", "West Yorkshire"});
    cities.AppendRecord({"York", "North Yorkshire"});

    TkbmMemTable t;
    t.FieldDefs().Add("ID", ftInteger);
    t.FieldDefs().Add("CITY", ftString, 20);
    t.FieldDefs().Add("SALARY", ftCurrency);
    // Creates the field objects for the stored columns, so that the computed fields below can be
    // added beside them before the table is opened.
    t.CreateFields();
    TField* twice = new TCurrencyField;
    twice->SetFieldName("TWICE");
    twice->SetFieldKind(fkCalculated);
    twice->SetDataSet(&t);
    TField* county = new TStringField;
    county->SetFieldName("COUNTY");
    county->SetSize(30);
    county->SetFieldKind(fkLookup);
    county->SetKeyFields("CITY");
    county->SetLookupDataSet(&cities);
    // For each row the value of CITY is looked up in CODE of the cities table, and the COUNTY of
    // the row found there becomes this field's value.
    county->SetLookupKeyFields("CODE");
    county->SetLookupResultField("COUNTY");
    county->SetDataSet(&t);
    int calcRuns = 0;
    t.OnCalcFields = [&](TDataSet* ds) {
        ++calcRuns;
        ds->FieldByName("TWICE")->SetAsCurrency(ds->FieldByName("SALARY")->AsCurrency() * Currency(2));
    };
    t.Open();
    t.AppendRecord({1, "York", QVariant::fromValue(Currency(10.5))});
    t.AppendRecord({2, "Hull", QVariant::fromValue(Currency(3))});
    t.First();
    EXPECT_EQ(t.FieldByName("TWICE")->AsCurrency(), Currency(21));
    EXPECT_EQ(t.FieldByName("COUNTY")->AsString(), QString("North Yorkshire"));
    t.Next();
    EXPECT_EQ(t.FieldByName("TWICE")->AsCurrency(), Currency(6));
    // The cities table has no row for Hull, so the lookup gives Null and no error.
    EXPECT_TRUE(t.FieldByName("COUNTY")->IsNull());
    // recalculated while editing
    t.Edit();
    t.FieldByName("CITY")->SetAsString("Leeds");
    // The new county shows as soon as CITY is assigned, before the row is posted.
    EXPECT_EQ(t.FieldByName("COUNTY")->AsString(), QString("West Yorkshire"));
    t.Post();
    EXPECT_THROW(t.FieldByName("TWICE")->SetAsCurrency(Currency(1)), EDatabaseError);
    // filters and locate see computed fields; a model row too
    t.SetFilter("COUNTY = 'West Yorkshire'");
    t.SetFiltered(true);
    EXPECT_EQ(t.RecordCount(), 1);
    t.SetFiltered(false);
    // 21 is never stored; it is computed as 10.5 * 2 while the rows are searched.
    EXPECT_TRUE(t.Locate("TWICE", 21));
    // RowValue counts rows from 0, so 1 is the second row, the one changed from Hull to Leeds.
    EXPECT_EQ(t.RowValue(1, county).toString(), QString("West Yorkshire"));
    EXPECT_GT(calcRuns, 0);
    // the fields made by code stay across close and open
    t.Close();
    t.Open();
    EXPECT_NE(t.FindField("TWICE"), nullptr);
    // Closing drops the rows of the memory table, while the fields and their set-up remain.
    EXPECT_EQ(t.RecordCount(), 0);
}

TEST(DataSetTest, MasterDetailFollowsTheMasterRow)
{
    auto master = MakePeople();
    TDataSource ms;
    ms.SetDataSet(master.get());
    TkbmMemTable detail;
    detail.FieldDefs().Add("PERSON_ID", ftInteger);
    detail.FieldDefs().Add("ITEM", ftString, 10);
    detail.Open();
    const QVariantList rows[] = {{1, "a"}, {2, "b"}, {1, "c"}, {3, "d"}};
    for (const QVariantList& r : rows)
        detail.AppendRecord(r);
    detail.SetMasterFields("ID");
    detail.SetDetailFields("PERSON_ID");
    detail.SetMasterSource(&ms);
    // MasterFields and DetailFields are paired by position: the detail shows the rows whose
    // PERSON_ID equals the master's current ID, here 1.
    EXPECT_EQ(Column(detail, "ITEM"), QStringList({"a", "c"}));
    master->Next();
    EXPECT_EQ(Column(detail, "ITEM"), QStringList({"b"}));
    detail.Append();
    detail.FieldByName("ITEM")->SetAsString("e");
    detail.Post();
    // The test never sets PERSON_ID. Append takes it from the master's current row, ID 2, so the
    // new row belongs to the visible group at once.
    EXPECT_EQ(detail.FieldByName("PERSON_ID")->AsInteger(), 2);
    EXPECT_EQ(detail.RecordCount(), 2);
    master->Last();
    EXPECT_TRUE(detail.IsEmpty());
    detail.SetMasterSource(nullptr);
    // Without a master source the restriction ends and every row is visible: the four loaded at
    // the start and the one appended.
    EXPECT_EQ(detail.RecordCount(), 5);
}

TEST(DataSetTest, ClosedDatasetRefusesWork)
{
    TkbmMemTable t;
    t.FieldDefs().Add("A", ftInteger);
    EXPECT_THROW(t.Edit(), EDatabaseError);
    EXPECT_THROW(t.First(), EDatabaseError);
    // Questions about a closed dataset are answered as for an empty one; only operations that need
    // an open dataset throw.
    EXPECT_TRUE(t.IsEmpty());
    EXPECT_EQ(t.RecordCount(), 0);
    EXPECT_THROW(t.FieldDefs().Add("a", ftInteger), EDatabaseError); // names ignore case
    t.Open();
    EXPECT_THROW(t.FieldDefs().Add("B", ftInteger), EDatabaseError); // open
    t.SetReadOnly(true);
    EXPECT_THROW(t.Append(), EDatabaseError);
}

// A calculated field added twice is one field; its rows take what OnCalcFields gives them.
TEST(CalculatedFieldTest, AddedOnceAndFilledByTheCalculation)
{
    TkbmMemTable t;
    t.FieldDefs().Add("AMOUNT", ftCurrency);
    t.CreateFields();
    TField* half = AddCalculatedField(&t, QStringLiteral("HALF"), ftCurrency);
    // The name is compared without regard to case, so "half" returns the field that already exists
    // instead of adding a second one.
    EXPECT_EQ(AddCalculatedField(&t, QStringLiteral("half"), ftCurrency), half);
    EXPECT_TRUE(half->Calculated());
    t.OnCalcFields = [](TDataSet* ds) {
        ds->FieldByName("HALF")->SetAsCurrency(ds->FieldByName("AMOUNT")->AsCurrency() / Currency(2));
    };
    t.Open();
    t.AppendRecord({QVariant::fromValue(Currency(7))});
    EXPECT_EQ(t.FieldCount(), 2);
    // 7 / 2 gives 3.5, which Currency holds exactly with its four decimals.
    EXPECT_EQ(t.FieldByName("HALF")->AsCurrency(), Currency(3.5));
}
