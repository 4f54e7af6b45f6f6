/*
 * Drives TDataSetModel over the people table and compares what the model shows with what the
 * dataset holds. The first test changes the dataset and watches the model follow through row
 * signals and resets; the second writes through the model and looks at the dataset.
 * QAbstractItemModelTester is attached in both and aborts the run as soon as the model breaks the
 * Qt model contract.
 */
#include "MemTableFixture.h"

#include "memtable/DataSetModel.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>

TEST(DataSetModelTest, FollowsInsertsDeletesEditsAndResetsUnderTheTester)
{
    auto t = MakePeople();
    // Hidden before the model is created: five fields, one invisible, give the four columns
    // expected below.
    t->FieldByName("CITY")->SetVisible(false);
    TDataSetModel model(t.get());
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    EXPECT_EQ(model.rowCount(), 5);
    EXPECT_EQ(model.columnCount(), 4);
    EXPECT_EQ(model.headerData(1, Qt::Horizontal).toString(), QString("NAME"));
    EXPECT_EQ(model.data(model.index(2, 1)).toString(), QString("O'Brien"));

    QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
    QSignalSpy removed(&model, &QAbstractItemModel::rowsRemoved);
    t->SortOn("NAME", ixCaseInsensitive);
    EXPECT_EQ(model.data(model.index(0, 1)).toString(), QString("adams"));
    t->AppendRecord({6, "Carter"});
    ASSERT_EQ(inserted.count(), 1);
    // Argument 1 of rowsInserted is the first new row. The order is adams, Brown, Carter, so it is
    // 2.
    EXPECT_EQ(inserted[0][1].toInt(), 2); // in its sorted place
    EXPECT_EQ(model.data(model.index(2, 1)).toString(), QString("Carter"));
    t->InsertRecord({7, "aaron"});
    t->Locate("NAME", "Jones");
    t->Delete();
    EXPECT_EQ(removed.count(), 1);
    // an edit that moves the row
    t->Locate("NAME", "smith");
    t->Edit();
    t->FieldByName("NAME")->SetAsString("Abbot");
    t->Post();
    // The order is now aaron, Abbot, adams, which puts the edited row at index 1.
    EXPECT_EQ(model.data(model.index(1, 1)).toString(), QString("Abbot"));
    EXPECT_EQ(model.rowCount(), t->RecordCount());
    // filters, bulk changes and closing reset the model
    t->SetFilter("ID > 3");
    t->SetFiltered(true);
    EXPECT_EQ(model.rowCount(), t->RecordCount());
    t->DisableControls();
    for (int i = 10; i < 20; ++i)
        t->AppendRecord({i, QString("n%1").arg(i)});
    t->EnableControls();
    EXPECT_EQ(model.rowCount(), t->RecordCount());
    t->First();
    while (!t->Eof())
        t->Delete();
    EXPECT_EQ(model.rowCount(), 0);
    t->Close();
    EXPECT_EQ(model.columnCount(), 0);
}

TEST(DataSetModelTest, SetDataEditsThePostedRow)
{
    auto t = MakePeople();
    TDataSetModel model(t.get());
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    EXPECT_TRUE(model.setData(model.index(3, 1), "Adams"));
    EXPECT_EQ(t->State(), dsBrowse);
    EXPECT_EQ(t->RecNo(), 4);
    EXPECT_EQ(t->FieldByName("NAME")->AsString(), QString("Adams"));
    // Text that does not convert to the ID's integer type is refused, and the dataset must not be
    // left in edit mode.
    EXPECT_FALSE(model.setData(model.index(0, 0), "not a number"));
    EXPECT_EQ(t->State(), dsBrowse);
    EXPECT_EQ(model.data(model.index(0, 4)).toString().isEmpty(), false);
    t->FieldByName("NAME")->SetReadOnly(true);
    EXPECT_FALSE(model.flags(model.index(0, 1)) & Qt::ItemIsEditable);
}
