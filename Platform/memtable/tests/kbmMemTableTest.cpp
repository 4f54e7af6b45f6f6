/*
 * Checks which edits the change log of a memory table keeps, how a check point resets it, and how
 * attached, copied and merged tables behave. Each test starts from a fresh MakePeople table, whose
 * cursor stands on ID 1, "smith", and whose last row is ID 5. Statuses flattens the log into one
 * string, so a single comparison covers the kind, key and order of the changes.
 */
#include "MemTableFixture.h"

#include "vcl/Exceptions.h"

namespace {
// Gives one "status:key" entry per change, for example "modified:2 inserted:8". The key is column
// 0 of Values, which the expectations below need filled for deleted rows too.
QString Statuses(const TkbmCustomMemTable& t)
{
    QStringList out;
    for (const TkbmChange& c : t.GetChanges()) {
        // The array is indexed by the status value, so its order has to follow the order of the
        // TUpdateStatus enumerators.
        const char* s[] = {"unmodified", "modified", "inserted", "deleted"};
        out << QString("%1:%2").arg(s[c.Status]).arg(c.Values.value(0).toInt());
    }
    return out.join(' ');
}
} // namespace

TEST(kbmMemTableTest, ChangeLogRecordsWhatReallyChanged)
{
    struct Case
    {
        const char* name;
        std::function<void(TkbmMemTable&)> act;
        const char* log;
    };
    const Case cases[] = {
        {"edit then cancel",
         [](TkbmMemTable& t) {
             t.Edit();
             t.FieldByName("NAME")->SetAsString("x");
             t.Cancel();
         },
         ""},
        {"edit posted unchanged",
         [](TkbmMemTable& t) {
             // The field already holds "smith", so the post has no net effect and must leave no
             // entry.
             t.Edit();
             t.FieldByName("NAME")->SetAsString("smith");
             t.Post();
         },
         ""},
        {"edit posted",
         [](TkbmMemTable& t) {
             t.Edit();
             t.FieldByName("NAME")->SetAsString("x");
             t.Post();
         },
         "modified:1"},
        {"insert then delete",
         [](TkbmMemTable& t) {
             // The row did not exist at the start and is gone at the end, so the two steps cancel
             // out.
             t.AppendRecord({9, "new"});
             t.Delete();
         },
         ""},
        {"insert",
         [](TkbmMemTable& t) {
             t.AppendRecord({9, "new"});
         },
         "inserted:9"},
        {"delete",
         [](TkbmMemTable& t) {
             t.Last();
             t.Delete();
         },
         "deleted:5"},
        {"edit then delete",
         [](TkbmMemTable& t) {
             // The deletion absorbs the earlier edit: one entry for key 1, not two.
             t.Edit();
             t.FieldByName("NAME")->SetAsString("x");
             t.Post();
             t.Delete();
         },
         "deleted:1"},
        {"insert then edit",
         [](TkbmMemTable& t) {
             t.AppendRecord({9, "new"});
             t.Edit();
             t.FieldByName("NAME")->SetAsString("y");
             t.Post();
         },
         "inserted:9"},
    };
    for (const Case& c : cases) {
        auto t = MakePeople();
        EXPECT_FALSE(t->HasChanges()) << c.name;
        c.act(*t);
        EXPECT_EQ(Statuses(*t), QString(c.log)) << c.name;
        // The first character of an empty expected log is the terminating zero, so HasChanges must
        // then be false.
        EXPECT_EQ(t->HasChanges(), *c.log != 0) << c.name;
    }
}

TEST(kbmMemTableTest, OriginalValuesAndCheckPoint)
{
    auto t = MakePeople();
    t->Edit();
    t->FieldByName("NAME")->SetAsString("first");
    t->Post();
    // The second post must not move the original value forward: it stays "smith", never the
    // intermediate "first".
    t->Edit();
    t->FieldByName("NAME")->SetAsString("second");
    t->Post();
    t->Next();
    t->Delete();
    const QList<TkbmChange> changes = t->GetChanges();
    ASSERT_EQ(changes.size(), 2);
    EXPECT_EQ(changes[0].Values[1].toString(), QString("second"));
    EXPECT_EQ(changes[0].OriginalValues[1].toString(), QString("smith"));
    EXPECT_EQ(changes[1].Status, usDeleted);
    EXPECT_TRUE(changes[1].Bookmark.IsNull());
    EXPECT_EQ(changes[1].OriginalValues[1].toString(), QString("Jones"));
    EXPECT_TRUE(t->IsDataModified());
    EXPECT_EQ(t->RecordCount(), 4);

    // The check point makes the present state the new baseline: the log empties, the four rows
    // stay, and the old value of NAME becomes "second".
    t->CheckPoint();
    EXPECT_FALSE(t->HasChanges());
    EXPECT_FALSE(t->IsDataModified());
    EXPECT_EQ(t->RecordCount(), 4);
    t->First();
    EXPECT_EQ(t->FieldByName("NAME")->OldValue().toString(), QString("second"));
    EXPECT_EQ(t->UpdateStatus(), usUnmodified);
}

TEST(kbmMemTableTest, WithoutVersioningNothingIsLogged)
{
    auto t = MakePeople();
    t->SetEnableVersioning(false);
    // One row leaves and one arrives, so the count stays at 5; IsDataModified still reports the
    // edits although nothing is logged.
    t->Delete();
    t->AppendRecord({9, "x"});
    EXPECT_FALSE(t->HasChanges());
    EXPECT_TRUE(t->IsDataModified());
    EXPECT_EQ(t->RecordCount(), 5);
}

TEST(kbmMemTableTest, AttachedTablesShareRowsButKeepTheirOwnCursor)
{
    auto base = MakePeople();
    base->SetAttachMaxCount(2);
    TkbmMemTable a, b, c;
    a.SetAttachedTo(base.get());
    b.SetAttachedTo(base.get());
    EXPECT_THROW(c.SetAttachedTo(base.get()), EDatabaseError);
    a.Open();
    b.Open();
    a.SortOn("NAME", ixDescending);
    b.SetFilter("CITY = 'Leeds'");
    b.SetFiltered(true);
    base->Last();
    a.First();
    b.Last();
    EXPECT_EQ(base->FieldByName("ID")->AsInteger(), 5);
    EXPECT_EQ(a.FieldByName("NAME")->AsString(), QString("smith"));
    EXPECT_EQ(b.FieldByName("ID")->AsInteger(), 3);
    // a row added through one table shows in all, each in its order and filter
    a.AppendRecord({6, "Aaron", "Leeds"});
    EXPECT_EQ(base->RecordCount(), 6);
    // The filter matched IDs 1 and 3 before; the new Leeds row makes three. Moving ID 1 to York
    // below brings it back to two.
    EXPECT_EQ(b.RecordCount(), 3);
    EXPECT_EQ(a.FieldByName("NAME")->AsString(), QString("Aaron"));
    EXPECT_EQ(b.FieldByName("ID")->AsInteger(), 3); // b's cursor stayed
    EXPECT_EQ(base->FieldByName("ID")->AsInteger(), 5);
    // an edit elsewhere reaches the current row of another table
    b.Locate("ID", 1);
    base->First();
    base->Edit();
    base->FieldByName("CITY")->SetAsString("York");
    base->Post();
    EXPECT_EQ(b.RecordCount(), 2);
    // The log is shared: the insertion made through a and the edit made through base count as two
    // in both tables.
    EXPECT_EQ(base->ChangeCount(), 2);
    EXPECT_EQ(a.ChangeCount(), 2);
    base->EmptyTable();
    EXPECT_TRUE(a.IsEmpty());
    EXPECT_TRUE(b.IsEmpty());
    base->Close();
    EXPECT_FALSE(a.Active());
    EXPECT_THROW(a.Open(), EDatabaseError);
}

TEST(kbmMemTableTest, CopyAndMergeByKey)
{
    auto source = MakePeople();
    TkbmMemTable copy;
    copy.LoadFromDataSet(source.get(), mtcpoStructure);
    EXPECT_EQ(copy.RecordCount(), 5);
    EXPECT_EQ(copy.FieldCount(), 5);
    // Appending compares no keys, so the same five rows arrive again, giving 10; the default mode
    // below replaces them and returns to 5.
    copy.LoadFromDataSet(source.get(), mtcpoAppend);
    EXPECT_EQ(copy.RecordCount(), 10);
    copy.LoadFromDataSet(source.get());
    EXPECT_EQ(copy.RecordCount(), 5);

    // target with fewer and other fields: copied by name
    TkbmMemTable narrow;
    narrow.FieldDefs().Add("id", ftInteger);
    narrow.FieldDefs().Add("NAME", ftString, 3);
    narrow.FieldDefs().Add("EXTRA", ftString, 5);
    narrow.Open();
    narrow.LoadFromDataSet(source.get());
    narrow.First();
    EXPECT_EQ(narrow.FieldByName("NAME")->AsString(), QString("smi"));
    EXPECT_TRUE(narrow.FieldByName("EXTRA")->IsNull());

    TkbmMemTable delta;
    delta.FieldDefs().Add("ID", ftInteger);
    delta.FieldDefs().Add("CITY", ftString, 20);
    delta.Open();
    delta.AppendRecord({2, "Bath"});
    delta.AppendRecord({8, "Wells"});
    delta.AppendRecord({8, "Ely"});
    // ID 2 exists and is updated. The first 8 is inserted and the second 8 finds that new row and
    // updates it, so the count is 5 + 1 = 6, CITY ends as "Ely" and the log shows a single
    // insertion.
    source->MergeFromDataSet(&delta, "ID");
    EXPECT_EQ(source->RecordCount(), 6);
    EXPECT_TRUE(source->Locate("ID", 2));
    EXPECT_EQ(source->FieldByName("CITY")->AsString(), QString("Bath"));
    EXPECT_EQ(source->FieldByName("NAME")->AsString(), QString("Jones")); // not in the delta: kept
    EXPECT_TRUE(source->Locate("ID", 8));
    EXPECT_EQ(source->FieldByName("CITY")->AsString(), QString("Ely"));
    EXPECT_EQ(Statuses(*source), QString("modified:2 inserted:8"));
}
