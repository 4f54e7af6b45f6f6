/*
 * Takes business objects and their data provider through a row's life on an SQLite test database,
 * reached by an in-process application client. The fixture builds the database, the framework
 * state and the client afresh for each test, and StoredRow reads the table by a separate query, so
 * saved state is checked apart from the object's own dataset. The first test follows one row
 * through append, save, reload by key, edit and stream copy. The second uses a provider without an
 * object, and the third covers key format, a duplicate key and the component manager.
 */
#include "CommonTestSupport.h"
#include "InProcessAppClient.h"
#include "TestDatabases.h"

#include "AppServer/AppServer.h"
#include "Common/qmExceptions.h"
#include "Common/uOpenQueriesServiceHelper.h"
#include "Common/uQuorvelAppClientDataLayer.h"
#include "Common/uQuorvelAppClientServiceHelperProxy.h"
#include "Common/uQuorvelBusinessObject.h"
#include "Common/uQuorvelDataProvider.h"
#include "memtable/Field.h"
#include "middleware/mwClientQuery.h"
#include "middleware/mwClientTransport.h"
#include "middleware/mwConnectionPool.h"
#include "middleware/mwPooledSimpleClient.h"
#include "vcl/Variants.h"

#include <QPointer>

#include <memory>

namespace {

// A domain object over the demonstration items.
class TDemoItem : public TQuorvelBusinessObject
{
public:
    using TQuorvelBusinessObject::TQuorvelBusinessObject;

    QString GetKeyFieldName() override { return QStringLiteral("item_pkey"); }
    void LoadByKey(const QString& AKey)
    {
        TQuorvelDataProvider* p = GetDataProvider();
        // The key is passed as the only parameter. SelectDataset also makes the chosen dataset the
        // current one.
        p->OpenWithParams(p->SelectDataset(QStringLiteral("TDemoItem.LoadByKey"), QString(), false), {AKey});
    }
    void LoadAll()
    {
        TQuorvelDataProvider* p = GetDataProvider();
        // The blanks and capitals in the name are harmless: dataset names match without regard to
        // case or outer blanks, as the provider test shows.
        p->OpenWithParams(p->SelectDataset(QStringLiteral(" Demo_Items "), QString(), false), {});
    }

    // Hook calls in the order they ran. The tests compare the whole list, so an extra, repeated or
    // swapped call fails too.
    QStringList Hooks;

protected:
    // The new row gets its key here, which is why a caller can read GetPkey as soon as Append
    // returns. An object loaded by key does not pass through this hook and keeps its stored key.
    void DoAfterAppend() override
    {
        QString key;
        GeneratePkey(key);
        SetPkey(key);
        Hooks << QStringLiteral("after append");
    }
    void DoBeforeSave() override { Hooks << QStringLiteral("before save"); }
    void DoAfterSave() override { Hooks << QStringLiteral("after save"); }
};

class BusinessObjectTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // The client is built from the database's URL, so the database has to exist first. The
        // data layer pointer is fetched last, once the client is there; the fixture only borrows
        // it and does not delete it.
        m_db = std::make_unique<TTestDatabase>(TSqlBackend::SQLite);
        QV_REQUIRE_DATABASE(*m_db);
        ResetFramework();
        m_app = std::make_unique<TInProcessAppClient>(m_db->UrlText());
        dl = QuorvelDataLayer();
    }

    // The client goes while the database still exists; m_db is destroyed later, with the fixture.
    void TearDown() override { m_app.reset(); }

    // The stored row of a key, read by a query of its own.
    QVariantList StoredRow(const QString& key)
    {
        // The query is the caller's to delete, hence the unique_ptr.
        std::unique_ptr<TMWClientQuery> q(dl->CreateQuery(nullptr, QString()));
        q->SetSQL(QStringLiteral("select \"Item Name\", quantity, in_stock from demo_items where item_pkey = :k"));
        dl->OpenQuery(q.get(), {key}, true, rlkFromComment);
        // An empty list means no such row, so a comparison with an expected row fails instead of
        // reading missing fields.
        if (q->IsEmpty())
            return {};
        // Values are taken by position, so this order must follow the select list: name, quantity,
        // in_stock.
        return {q->Fields()[0]->Value(), q->Fields()[1]->Value(), q->Fields()[2]->Value()};
    }

    std::unique_ptr<TTestDatabase> m_db;
    std::unique_ptr<TInProcessAppClient> m_app;
    TQuorvelDataLayer* dl = nullptr;
};

TEST_F(BusinessObjectTest, AnObjectIsAppendedEditedAndPostedThroughTheServer)
{
    TDemoItem item;
    EXPECT_FALSE(item.IsActive());
    // A checked operation on a closed provider must raise; if First returned, FAIL would end the
    // test here.
    try {
        item.First();
        FAIL() << "a closed provider navigated";
    } catch (const EqmDataProvider& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Unable to perform operation, dataprovider not connected"));
    }
    EXPECT_TRUE(item.DataProvider()->DoEof()); // the unchecked operation answers for a closed dataset

    item.LoadAll();
    ASSERT_TRUE(item.IsActive());
    EXPECT_TRUE(item.IsEmpty());
    item.Append();
    const QString key = item.GetPkey();
    EXPECT_EQ(key.length(), 36);
    EXPECT_EQ(key, key.toLower());
    item.SetFieldAsString(QStringLiteral("Item Name"), QStringLiteral("Van"));
    item.SetFieldValue(QStringLiteral("quantity"), 3);
    item.SetFieldValue(QStringLiteral("in_stock"), true);
    // The category is given as empty text with the last argument true. The object reloaded below
    // expects to find null in that column.
    item.SetFieldAsString(QStringLiteral("category"), QString(), nullptr, true);
    EXPECT_TRUE(item.IsModified());
    item.Save(false);
    // Save(false) runs the before hook but not the after hook, and still stores the row and clears
    // the modified flag. The plain Save further down runs both.
    EXPECT_EQ(item.Hooks, (QStringList{QStringLiteral("after append"), QStringLiteral("before save")}));
    EXPECT_FALSE(item.IsModified());
    EXPECT_EQ(StoredRow(key), (QVariantList{QStringLiteral("Van"), 3, true}));

    // Loaded by key in another object, edited and saved: the row changes, nothing doubles.
    TDemoItem again;
    again.LoadByKey(key);
    ASSERT_FALSE(again.IsEmpty());
    EXPECT_EQ(again.GetFieldAsString(QStringLiteral("Item Name")), QStringLiteral("Van"));
    // The raw read keeps the null, while the integer read turns it into 0, so a caller who must
    // tell null from 0 needs GetFieldValue.
    EXPECT_TRUE(VarIsNull(again.GetFieldValue(QStringLiteral("category"))));
    EXPECT_EQ(again.GetFieldAsInteger(QStringLiteral("category")), 0);
    again.Edit();
    again.SetFieldValue(QStringLiteral("quantity"), 7);
    again.Save();
    // There is no "after append" here, because this object loaded its row and never appended one.
    EXPECT_EQ(again.Hooks, (QStringList{QStringLiteral("before save"), QStringLiteral("after save")}));
    again.Save(); // nothing left to send
    EXPECT_EQ(StoredRow(key), (QVariantList{QStringLiteral("Van"), 7, true}));

    // A dataset stream, as service calls return it, replaces the rows; nothing to load leaves them.
    TDemoItem streamed;
    streamed.LoadAll();
    // LoadAll may have brought in the row saved above, so the table is emptied first. The IsEmpty
    // check then shows that neither the null variant nor the unreadable text added a row.
    streamed.GetQuery()->EmptyTable();
    streamed.LoadFromVariant(QVariant());
    streamed.LoadFromVariant(QStringLiteral("not a stream"));
    EXPECT_TRUE(streamed.IsEmpty());
    streamed.LoadFromVariant(again.GetQuery()->SaveToVariant());
    EXPECT_EQ(streamed.GetPkey(), key);
    EXPECT_EQ(streamed.GetFieldAsInteger(QStringLiteral("quantity")), 7);

    item.LoadAll();
    // Another object changed the row since item saved it, so the dataset is read again. One row in
    // the count shows that the edit updated the stored row and did not insert a second.
    item.DataProvider()->CurrentDataset()->Refresh();
    int rows = 0;
    for (item.First(); !item.Eof(); item.Next())
        ++rows;
    EXPECT_EQ(rows, 1);
}

TEST_F(BusinessObjectTest, ProviderDatasetsAndTypedReads)
{
    TQuorvelDataProvider p;
    TDataSet* items = p.SelectDataset(QStringLiteral("demo_items"), QString(), false);
    EXPECT_EQ(p.SelectDataset(QStringLiteral("  DEMO_items "), QString(), false), items);
    // The second argument is part of a dataset's identity: the same name with "other" gives a
    // separate dataset.
    TDataSet* second = p.SelectDataset(QStringLiteral("demo_items"), QStringLiteral("other"), false);
    EXPECT_NE(second, items);
    // QPointer becomes null when its object is destroyed, so it can prove that asking for a new
    // dataset deletes the old one. The plain pointer items must not be used after that call.
    QPointer<TDataSet> old(items);
    TDataSet* fresh = p.SelectDataset(QStringLiteral("demo_items"), QString(), true);
    EXPECT_TRUE(old.isNull());
    EXPECT_EQ(p.CurrentDataset(), fresh);
    // Removing the current dataset leaves the provider with its default one, not a dangling one.
    p.RemoveDataset(QStringLiteral("demo_items"));
    EXPECT_NE(p.CurrentDataset(), nullptr);
    EXPECT_FALSE(p.Connected());
    EXPECT_EQ(p.GetFieldAsInteger(QStringLiteral("quantity")), 0); // closed: 0

    // Locate through the public operation posts first, and that raises on a closed provider.
    EXPECT_THROW(p.Locate(QStringLiteral("item_pkey"), QStringLiteral("x")), EqmDataProvider);
    EXPECT_THROW(p.UnimplementedOperation(), EqmDataProvider);

    // Open records the name it opened, and Close at the end of the test clears it again.
    p.Open(QStringLiteral("demo_items"));
    EXPECT_EQ(p.OpenedName(), QStringLiteral("demo_items"));
    TDataSet* ds = p.CurrentDataset();
    ds->Append();
    ds->FieldByName(QStringLiteral("item_pkey"))->SetAsString(QStringLiteral("k"));
    ds->Post();
    struct
    {
        QVariant value;
        bool expected;
    } booleans[] = {
        // Any non-zero flag is set, whichever writer stored it (-1, 1, 255).
        {-1, true}, {1, true}, {255, true}, {0, false}, {true, true}, {false, false}, {Null(), false},
    };
    // The flag is read from a number column, so 255 gives true while 0 and null give false.
    for (const auto& b : booleans) {
        p.SetFieldValue(QStringLiteral("quantity"), b.value);
        EXPECT_EQ(p.GetFieldAsBoolean(QStringLiteral("quantity")), b.expected) << VarToStr(b.value).toStdString();
    }
    p.Post();
    // The copy carries the source row's key as well, so it would need another key before both rows
    // could be stored. Cancel drops it unposted.
    p.DuplicateRecord();
    EXPECT_EQ(p.GetFieldAsString(QStringLiteral("item_pkey")), QStringLiteral("k"));
    p.Cancel();
    p.Close();
    EXPECT_TRUE(p.OpenedName().isEmpty());
    EXPECT_FALSE(p.Connected());
}

TEST_F(BusinessObjectTest, KeysManagersAndResolveFailures)
{
    TDemoItem item;
    item.LoadAll();
    item.Append();
    // The length decides these cases: 36 characters pass, and so do the same 36 inside braces,
    // while 35 characters or empty text are refused. Hyphens are not asked for.
    struct
    {
        QString value;
        bool accepted;
    } keys[] = {
        {QStringLiteral("0123456789abcdef0123456789abcdef0123"), true},
        {QStringLiteral("{0123456789abcdef0123456789abcdef0123}"), true},
        {QStringLiteral("0123456789abcdef0123456789abcdef012"), false},
        {QString(), false},
    };
    for (const auto& k : keys) {
        // Kept so that a refused value can be shown to leave the previous key in place.
        const QString before = item.GetPkey();
        if (k.accepted) {
            item.SetFieldAsPkey(QStringLiteral("item_pkey"), k.value);
            // An accepted key is stored as written, braces included. After the loop the item
            // therefore holds the braced key, the last one accepted.
            EXPECT_EQ(item.GetPkey(), k.value);
        } else {
            try {
                item.SetFieldAsPkey(QStringLiteral("item_pkey"), k.value);
                FAIL() << k.value.toStdString();
            } catch (const EqmBusinessComponent& e) {
                EXPECT_EQ(e.Message(), QStringLiteral("Pkey value \"%1\" is invalid").arg(k.value));
            }
            EXPECT_EQ(item.GetPkey(), before);
        }
    }
    item.Post();

    // A second row with the same key: the server refuses and the provider says so.
    TDemoItem clash;
    clash.LoadAll();
    clash.Append();
    clash.SetPkey(item.GetPkey());
    // The item must be saved before clash is resolved, so that the key is already stored when the
    // second row arrives. In the other order this Save would be the one to meet the duplicate.
    item.Save();
    try {
        clash.GetDataProvider()->ResolveDatasets({clash.GetDataset()});
        FAIL() << "a duplicate key was stored";
    } catch (const EQuorvelDataProvider& e) {
        // The refusal carries the server's reason.
        EXPECT_TRUE(e.Message().startsWith(QStringLiteral("Unable to resolve datasets: ")))
            << e.Message().toStdString();
    }

    // GetInstance gives one instance per manager class, so asking twice returns the same pointer.
    TQuorvelBusinessObjectManager* manager = TQmComponentManager::GetInstance<TQuorvelBusinessObjectManager>();
    EXPECT_EQ(TQmComponentManager::GetInstance<TQuorvelBusinessObjectManager>(), manager);
    try {
        // The base manager creates no object itself; the call raises.
        manager->CreateBusinessObject();
        FAIL();
    } catch (const EQuorvelBusinessObjectManager& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Not implemented!"));
    }
}

} // namespace
