/*
 * Runs the user-defined query windows and their client against a real database seeded with three
 * items and two stored queries. The base fixture answers forms and message boxes through hooks,
 * records which forms opened, and lets a test swap in its own answers. A second fixture builds on
 * it with a query already run and a pivot cube bound to its rows; the printing, export, chart,
 * designer and default-slice tests start from there. Expected counts, totals and cell texts are
 * worked out from the seeded rows, so a changed seed has to be followed through the whole
 * document.
 */
#include "ReportsTestSupport.h"

#include "AppServer/QueryService.h"

#include "ClientCommon/UdmSecurity.h"
#include "SecurityCacheScope.h"
#include "ClientCommon/uGlobalCC.h"
#include "ClientCommon/uLateModule.h"
#include "ClientCommon/uRaveSystem.h"
#include "ClientCommon/uUser.h"
#include "Source/reports/UfrmExecutePivotCube.h"
#include "Source/reports/UfrmExecutePivotCubePrintOptions.h"
#include "Source/reports/UfrmExecuteQuery.h"
#include "Source/reports/UfrmPivotDesigner.h"
#include "ui/PropertyGrid.h"
#include "Source/reports/UfrmUserDefinedQueryList.h"
#include "Source/reports/uPivotGridControl.h"
#include "Source/reports/uReportDialog.h"
#include "Source/reports/uReportDialogControls.h"
#include "Source/reports/uUserDefinedQueries.h"
#include "Source/reports/uUserDefinedQueryClient.h"
#include "Source/uimanagers/uQuorvelUIHelper.h"
#include "contracts/UserDefinedQueryContract.h"
#include "memtable/Field.h"
#include "memtable/kbmMemTable.h"
#include "middleware/mwClientQuery.h"
#include "pivot/PivotCube.h"
#include "pivot/PivotSlice.h"
#include "report/ReportDialog.h"
#include "ui/DBCtrls.h"
#include "ui/DataGrid.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QStandardPaths>
#include <QTest>
#include <QToolButton>

namespace {

namespace U = UserDefinedQueryContract;

class UserDefinedQueriesTest : public ReportsTest
{
protected:
    void SetUp() override
    {
        // A skip raised in the base set-up only leaves that function, so it has to be asked for
        // here before any SQL is run.
        ReportsTest::SetUp();
        if (IsSkipped())
            return;
        // The prices give the totals used further down: Metal is 1.50 + 0.25 = 1.75, Wood is 0.10
        // and the grand total is 1.85. The quantities are all above zero, which the refused update
        // test relies on.
        Sql(QStringLiteral("INSERT INTO demo_items (item_pkey, \"Item Name\", category, quantity, price) VALUES "
                           "('i1', 'Bolt', 'Metal', 3, 1.5), ('i2', 'Nut', 'Metal', 5, 0.25), "
                           "('i3', 'Peg', 'Wood', 2, 0.1)"));
        // Cleared first so that exactly two queries are stored; later counts such as 3 after
        // adding one depend on it.
        Sql(QStringLiteral("DELETE FROM user_defined_queries"));
        Store(QStringLiteral("{Q1}"), QStringLiteral("Items"),
              QStringLiteral("select \"Item Name\", quantity from demo_items order by item_pkey"), QStringLiteral("Stock"));
        // The marker sits in an SQL comment on its own last line, so the statement still runs as
        // it is while the client can read from it that the cube is wanted. The first query has no
        // marker and opens in the grid.
        Store(QStringLiteral("{Q2}"), QStringLiteral("Items cube"),
              QStringLiteral("select category, \"Item Name\", price from demo_items\n-- @viewer = Pivot"),
              QStringLiteral("Stock"));
        // OnForm is looked up each time a form opens, not when this hook is installed, so a test
        // may set or replace it at any point. The name is recorded before the test's handler runs,
        // so a cancelled form is listed too.
        m_dialogs.OnForm = [this](TForm& AForm) {
            m_shown.append(AForm.objectName());
            if (OnForm)
                return OnForm(AForm);
            return mrOk;
        };
        m_dialogs.OnMessage = [](const TMessageRequest&) { return mrYes; };
    }
    void Store(const QString& AId, const QString& AName, const QString& AText, const QString& ACategory)
    {
        Sql(QStringLiteral("INSERT INTO user_defined_queries (USER_DEFINED_QUERY_ID, QUERY_NAME, QUERY_TEXT, "
                           "Category) VALUES (?, ?, ?, ?)"),
            {AId, AName, AText, ACategory});
    }
    // Positions the list on the query of that name.
    static void Locate(TUserDefinedQueryClient& AClient, const QString& AName)
    {
        TMWClientQuery* q = AClient.GetQueries();
        // Returning from inside the loop is what leaves the cursor on the match. Without a match
        // the cursor ends at Eof and the failure is recorded, but the calling test carries on.
        for (q->First(); !q->Eof(); q->Next())
            if (q->FieldByName(QStringLiteral("QUERY_NAME"))->AsString() == AName)
                return;
        ADD_FAILURE() << "no query " << AName.toStdString();
    }
    QStringList MessageTexts() const
    {
        QStringList texts;
        for (const TMessageRequest& m : m_dialogs.Messages)
            texts << m.Text;
        return texts;
    }

    // Object names of the opened forms, in opening order. Nothing empties it during a test, so an
    // expected list has to cover everything opened since the start.
    QStringList m_shown;
    // Handlers often capture a test's locals by reference, so those locals must still be alive
    // whenever a form can open. While it is empty, forms are answered with mrOk.
    std::function<TModalResult(TForm&)> OnForm;
};

TEST_F(UserDefinedQueriesTest, TheListIsGroupedByCategoryAndExecuteWaitsUntilTheChangesAreSaved)
{
    TfrmUserDefinedQueryList form;
    form.show();
    EXPECT_EQ(form.windowTitle(), QStringLiteral("User Defined Queries"));
    EXPECT_FALSE(form.btnCube->isVisible());
    ASSERT_EQ(form.grdQueries->GroupColumns().size(), 1);
    EXPECT_TRUE(form.grdQueries->GroupByBoxVisible());
    EXPECT_TRUE(form.edCategory->isEnabled());
    EXPECT_TRUE(form.btnExecute->isEnabled());
    EXPECT_FALSE(form.btnSave->isEnabled());

    Locate(*form.Client(), QStringLiteral("Items"));
    TMWClientQuery* list = form.Client()->GetQueries();
    // Changing a field without posting it is enough to count as an unsaved change: Execute goes
    // off and Save comes on, and saving swaps them back.
    list->Edit();
    list->FieldByName(QStringLiteral("QUERY_DESCRIPTION"))->SetAsString(QStringLiteral("What is in stock"));
    EXPECT_FALSE(form.btnExecute->isEnabled());
    EXPECT_TRUE(form.btnSave->isEnabled());
    form.btnExecute->click(); // disabled: nothing runs
    EXPECT_TRUE(m_shown.isEmpty());
    form.btnSave->click();
    EXPECT_TRUE(form.btnExecute->isEnabled());
    EXPECT_FALSE(form.btnSave->isEnabled());
    // Read straight from the table rather than through the client, so the check cannot be
    // satisfied by a value that is only held in memory.
    EXPECT_EQ(Value(QStringLiteral("SELECT QUERY_DESCRIPTION FROM user_defined_queries WHERE QUERY_NAME = 'Items'"))
                  .toString(),
              QStringLiteral("What is in stock"));

    // Execute shows the rows in the grid, and a pivot query in the cube.
    QList<int> columns;
    // Only the grid window adds a count; for the cube window the cast gives null and the list
    // stays as it was.
    OnForm = [&columns](TForm& AForm) {
        if (auto* grid = qobject_cast<TfrmExecuteQuery*>(&AForm))
            columns << grid->grdResults->ColumnCount();
        return mrOk;
    };
    // The cursor is still on Items after the save, so this run is the one that gives two columns.
    form.btnExecute->click();
    Locate(*form.Client(), QStringLiteral("Items cube"));
    form.btnExecute->click();
    // A double click always shows the grid.
    form.Execute(true);
    EXPECT_EQ(m_shown, (QStringList{"frmExecuteQuery", "frmExecutePivotCube", "frmExecuteQuery"}));
    // Three windows but two counts: Items has name and quantity, and the cube query forced into
    // the grid has category, name and price.
    EXPECT_EQ(columns, (QList<int>{2, 3}));
}

TEST_F(UserDefinedQueriesTest, AListWithoutCategoryIsNotGrouped)
{
    // Answers the OPEN call with a select that leaves out the Category column, so the list has no
    // field to group on. It is installed before the form is created, so the form's first load
    // already gets this result.
    Wrap(QLatin1String(U::Service), QStringLiteral("OPEN"),
         [](const TServiceHandler&, TServiceContext& ACtx, const QVariantList&) {
             TResultSet rs = ACtx.Server.Database().RunNative(
                 ACtx.Db, QStringLiteral("SELECT USER_DEFINED_QUERY_ID, QUERY_NAME, QUERY_DESCRIPTION, QUERY_TEXT FROM "
                                         "user_defined_queries"),
                 {});
             return QVariant(ResultSetToStream(rs, true));
         });
    TfrmUserDefinedQueryList form;
    form.show();
    EXPECT_TRUE(form.grdQueries->GroupColumns().isEmpty());
    EXPECT_FALSE(form.grdQueries->GroupByBoxVisible());
    EXPECT_FALSE(form.lblGroupBox->isVisible());
    EXPECT_FALSE(form.edCategory->isEnabled());
}

TEST_F(UserDefinedQueriesTest, NewAndDeletedQueriesReachTheServerAndNoKeepsTheQuery)
{
    TUserDefinedQueryClient client;
    client.NewQuery();
    EXPECT_EQ(client.GetQueryName(), QStringLiteral("MyNewQuery"));
    EXPECT_EQ(client.GetQueryText(), QStringLiteral("SELECT * FROM "));
    EXPECT_TRUE(client.Modified());
    client.SaveQueries();
    EXPECT_FALSE(client.Modified());
    const QString id = Value(QStringLiteral("SELECT USER_DEFINED_QUERY_ID FROM user_defined_queries WHERE "
                                            "QUERY_NAME = 'MyNewQuery'"))
                           .toString();
    // 38 characters are the 36 of a GUID in text form, 32 digits and 4 hyphens, plus the two
    // braces.
    EXPECT_TRUE(id.startsWith(u'{') && id.endsWith(u'}') && id.size() == 38) << id.toStdString();

    Locate(client, QStringLiteral("Items"));
    m_dialogs.OnMessage = [](const TMessageRequest&) { return mrNo; };
    client.DeleteQuery();
    // The two seeded queries and the saved MyNewQuery: answering No removed nothing.
    EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM user_defined_queries")), 3);
    ASSERT_FALSE(m_dialogs.Messages.isEmpty());
    EXPECT_EQ(m_dialogs.Messages.last().Text, QStringLiteral("Delete the query: Items"));
    m_dialogs.OnMessage = [](const TMessageRequest&) { return mrYes; };
    // The refused delete left the cursor on Items, so no second Locate is needed. The row is gone
    // from the table without a call to SaveQueries.
    client.DeleteQuery();
    EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM user_defined_queries WHERE QUERY_NAME = 'Items'")), 0);
}

TEST_F(UserDefinedQueriesTest, ThePivotMarkerIsFoundWhateverItsCaseAndSpaces)
{
    // Case, blanks around the name and the equals sign, and either comment style make no
    // difference. Another viewer name, or a marker without the @, does not count as a pivot query.
    const struct
    {
        const char* Text;
        bool Pivot;
    } cases[] = {
        {"select 1 -- @VIEWER=PIVOT", true},
        {"select 1\n-- @ viewer = Pivot ", true},
        {"select 1 /* @Viewer= pivot*/", true},
        {"select 1 -- @VIEWER=GRID", false},
        {"select 1 -- VIEWER=PIVOT", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(TUserDefinedQueryClient::IsPivotText(QLatin1String(c.Text)), c.Pivot) << c.Text;
}

TEST_F(UserDefinedQueriesTest, ParametersAreAskedOnceAndACancelledDialogShowsNothing)
{
    TUserDefinedQueryClient client;
    const QString text = QStringLiteral("select \"Item Name\" from demo_items where category = :cat order by item_pkey");
    QByteArray page;
    // Stands in for the dialog: it keeps the page it was handed and returns false, which the
    // client takes as a cancel. The second argument, left untouched here, is where an answer would
    // go.
    client.SetDialogRunner([&page](const QByteArray& APage, QByteArray&) {
        page = APage;
        return false;
    });
    EXPECT_FALSE(client.ExecuteQuery(text));
    // The :cat parameter in the text has become the first control of the page, under the
    // parameter's own name. A cancel is no error, so no message follows.
    EXPECT_EQ(TReportDialog::FromJson(page).Controls.value(0).Name, QStringLiteral("cat"));
    EXPECT_TRUE(m_dialogs.Messages.isEmpty());

    // Answered through the report dialog window.
    client.SetDialogRunner(ShowReportDialogPage);
    // Types into the first line edit found in the window, which will do because the query has a
    // single parameter. Metal matches Bolt and Nut, hence two records.
    OnForm = [](TForm& AForm) {
        AForm.findChild<QLineEdit*>()->setText(QStringLiteral("Metal"));
        return mrOk;
    };
    ASSERT_TRUE(client.ExecuteQuery(text));
    EXPECT_EQ(client.ResultTable()->RecordCount(), 2);
    // Running a query through the client opens no result window of its own; the only form is the
    // parameter dialog, and it came up once.
    EXPECT_EQ(m_shown, QStringList{QStringLiteral("frmReportDialog")});
    EXPECT_FALSE(client.ExecuteQuery(QString())); // nothing happens
}

TEST_F(UserDefinedQueriesTest, RefusedAndInvalidQueriesSayWhyAndShowNoRows)
{
    TUserDefinedQueryClient client;
    EXPECT_FALSE(client.ExecuteQuery(QStringLiteral("update demo_items set quantity = 0")));
    EXPECT_FALSE(client.ExecuteQuery(QStringLiteral("select * from nowhere")));
    // The order tells the two cases apart: the update is turned down for its keyword, while the
    // unknown table gets the general message.
    EXPECT_EQ(MessageTexts(), (QStringList{"There are restricted keywords in the query (insert, delete, update)",
                                           "The query is invalid and will not execute"}));
    // No seeded item has quantity 0, so a single match would mean the update had reached the
    // database.
    EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM demo_items WHERE quantity = 0")), 0);
}

TEST_F(UserDefinedQueriesTest, TheRowsExportToACsvFileInTheDocumentsFolder)
{
    TUserDefinedQueryClient client;
    ASSERT_TRUE(client.ExecuteQuery(QStringLiteral("select \"Item Name\", quantity from demo_items order by item_pkey")));
    TfrmExecuteQuery form;
    // The form shows the client's own table, so the client is declared first and is destroyed
    // after the form.
    form.Bind(client.ResultTable());
    const QString file = Folder(QStringLiteral("items.csv"));
    // The request is checked inside the hook because it is only at hand while the file dialog is
    // being answered; the returned path is the one the export must write to.
    m_dialogs.OnFile = [&file](const TFileDialogRequest& ARequest) {
        EXPECT_TRUE(ARequest.Save);
        EXPECT_EQ(ARequest.Filter, QStringLiteral("csv files (*.csv)|*.csv"));
        EXPECT_EQ(ARequest.DefaultExt, QStringLiteral("csv"));
        return file;
    };
    form.btnCsv->click();
    QFile written(file);
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(written.readAll());
    // Matching parts of the text leaves the heading line and the line ends open.
    EXPECT_TRUE(text.contains(QLatin1String("Bolt,3"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QLatin1String("Peg,2"))) << text.toStdString();
    EXPECT_EQ(MessageTexts().value(0), QStringLiteral("File saved in ") + file);
}

TEST_F(UserDefinedQueriesTest, ASavedPivotConfigurationLoadsBackIntoTheSameLayout)
{
    TUserDefinedQueryClient client;
    ASSERT_TRUE(client.ExecuteQuery(QStringLiteral("select category, \"Item Name\", price from demo_items")));
    TfrmExecutePivotCube form;
    form.Bind(QStringLiteral("Items cube"), client.ResultTable());
    EXPECT_TRUE(form.cboServerSetups->isEnabled());
    TPivotSlice slice;
    slice.RowFields = {QStringLiteral("category")};
    slice.Measures = {{QStringLiteral("price"), TPivotAggregate::Sum}};
    // Drops Nut, so Metal adds up to 1.50 instead of 1.75; that difference shows below whether the
    // filter came back with the configuration.
    slice.Filters.insert(QStringLiteral("Item Name"), {QStringLiteral("Bolt"), QStringLiteral("Peg")});
    form.SetSlice(slice);
    // The text in the selector is the name the configuration is saved under, and later the name
    // that is loaded.
    form.cboServerSetups->setCurrentText(QStringLiteral("By category"));
    form.SaveConfiguration();

    // A different layout goes in first, otherwise the comparison after loading would hold even if
    // loading did nothing.
    TPivotSlice other;
    other.RowFields = {QStringLiteral("Item Name")};
    form.SetSlice(other);
    form.cboServerSetups->setCurrentText(QStringLiteral("By category"));
    form.LoadConfiguration();
    EXPECT_EQ(form.Slice(), slice);
    EXPECT_EQ(form.cboRowField->currentText(), QStringLiteral("category"));
    EXPECT_EQ(form.cboMeasureField->currentText(), QStringLiteral("price"));
    // The filtered cube: Bolt (Metal) and Peg (Wood) only.
    TkbmMemTable* table = form.CubeTable();
    table->First();
    EXPECT_EQ(table->Fields()[0]->AsString(), QStringLiteral("Metal"));
    // The raw currency value counts ten-thousandths, so 1.50 is 15000.
    EXPECT_EQ(table->Fields()[1]->AsCurrency(), Currency::FromRaw(15000));

    // A second window lists the configuration from the server.
    TfrmExecutePivotCube second;
    second.Bind(QStringLiteral("Items cube"), client.ResultTable());
    // findText gives the position, or -1 if the text is absent; 0 means the saved name is the
    // first entry in a window that saved nothing itself.
    EXPECT_EQ(second.cboServerSetups->findText(QStringLiteral("By category")), 0);
}

TEST_F(UserDefinedQueriesTest, ACubeWithoutDataHasNoSelectorAndAChangeEmptiesThePrintCaption)
{
    TfrmExecutePivotCube empty;
    // Binding without a table is allowed and turns the set-up controls off.
    empty.Bind(QString(), nullptr);
    EXPECT_FALSE(empty.cboServerSetups->isEnabled());
    EXPECT_FALSE(empty.btnSaveSetup->isEnabled());

    TUserDefinedQueryClient client;
    ASSERT_TRUE(client.ExecuteQuery(QStringLiteral("select category, quantity from demo_items")));
    TfrmExecutePivotCube form;
    form.Bind(QStringLiteral("Items cube"), client.ResultTable());
    QStringList seen;
    OnForm = [&seen](TForm& AForm) {
        auto& options = dynamic_cast<TfrmExecutePivotCubePrintOptions&>(AForm);
        EXPECT_EQ(options.windowTitle(), QStringLiteral("Cube Print Options"));
        // Noted before the new texts are typed, so each entry shows what the dialog opened with.
        seen << options.edCaption->text() + u'|' + options.edDescription->text();
        options.edCaption->setText(QStringLiteral("Stock"));
        options.edDescription->setText(QStringLiteral("By category"));
        return mrOk;
    };
    ASSERT_TRUE(form.AskPrintOptions());
    ASSERT_TRUE(form.AskPrintOptions());
    form.cboRowField->setCurrentText(QStringLiteral("category")); // the grid changes
    ASSERT_TRUE(form.AskPrintOptions());
    // The first dialog opens empty, the second still has the texts from the first, and the third
    // is empty again because the row field changed in between.
    EXPECT_EQ(seen, (QStringList{"|", "Stock|By category", "|"}));
}

TEST_F(UserDefinedQueriesTest, TheWindowsOfferTheStoredQueriesOnlyToAHolderOfTheRight)
{
    const TSecurityCacheScope cache(&m_app->Client(), QStringLiteral("HQ"));
    TdmSecurity* security = cache.Security();
    ASSERT_NE(security, nullptr);
    // Both roles go through the same calls, so the right is tested both ways: the admin finds the
    // text and gets both stored queries, the branch user finds none and gets an empty list.
    for (const char* role : {"ROLE-ADMIN", "ROLE-BRANCH"}) {
        SCOPED_TRACE(role);
        TIntf<IUser> user(new TAuthenticatedUser());
        user->SetId(QStringLiteral("U-") + QLatin1String(role));
        user->SetUserName(QStringLiteral("user of ") + QLatin1String(role));
        user->SetRoleId(QLatin1String(role));
        security->SetLoggedInUser(user);
        const bool admin = qstrcmp(role, "ROLE-ADMIN") == 0;
        EXPECT_EQ(TUserDefinedQueries::MayRunQueries(), admin);
        QString text;
        EXPECT_EQ(TUserDefinedQueries::FindQueryText(QStringLiteral("Items cube"), text), admin);
        EXPECT_EQ(TUserDefinedQueries::GetQueries().size(), admin ? 2 : 0);
    }
    // Here the text is passed in directly, and the marker alone decides between the cube and the
    // grid.
    TUserDefinedQueries::ExecuteAndShow(QStringLiteral("select category from demo_items -- @VIEWER=PIVOT"));
    TUserDefinedQueries::ExecuteAndShow(QStringLiteral("select category from demo_items"));
    EXPECT_EQ(m_shown, (QStringList{"frmExecutePivotCube", "frmExecuteQuery"}));
}

} // namespace

namespace {

// Starts each test with the priced items in a cube: categories as rows, item names as columns and
// the sum of the prices in the cells. The window is bound but not shown, so visibility has to be
// asked relative to it.
class PivotCubeWindowTest : public UserDefinedQueriesTest
{
protected:
    void SetUp() override
    {
        UserDefinedQueriesTest::SetUp();
        if (IsSkipped())
            return;
        m_client = std::make_unique<TUserDefinedQueryClient>();
        // If this fails, the test body is not run and m_form stays null; TearDown still runs and
        // copes with that.
        ASSERT_TRUE(m_client->ExecuteQuery(QStringLiteral("select category, \"Item Name\", price from demo_items")));
        m_form = std::make_unique<TfrmExecutePivotCube>();
        m_form->Bind(QStringLiteral("Items cube"), m_client->ResultTable());
        TPivotSlice slice;
        slice.RowFields = {QStringLiteral("category")};
        slice.ColumnFields = {QStringLiteral("Item Name")};
        slice.Measures = {{QStringLiteral("price"), TPivotAggregate::Sum}};
        m_form->SetSlice(slice);
    }
    void TearDown() override
    {
        // The form goes first because it is bound to the result table it got from the client.
        m_form.reset();
        m_client.reset();
        UserDefinedQueriesTest::TearDown();
    }

    std::unique_ptr<TUserDefinedQueryClient> m_client;
    std::unique_ptr<TfrmExecutePivotCube> m_form;
};

TEST_F(PivotCubeWindowTest, PrintingPutsTheCaptionAndEveryCellThroughTheLayout)
{
    TkbmMemTable rows;
    m_form->FillPrintRows(rows);
    QStringList cells;
    for (rows.First(); !rows.Eof(); rows.Next())
        cells << rows.Fields()[0]->AsString() + u'|' + rows.Fields()[1]->AsString() + u'|' + rows.Fields()[2]->AsString();
    // Each print row is one cell: row key, column key and formatted value. Combinations without
    // data, such as Metal with Peg, get no row. Each category ends with its own total, and the
    // grand total row closes with 1.75 + 0.10 = 1.85.
    EXPECT_EQ(cells, (QStringList{"Metal|Bolt|£1.50", "Metal|Nut|£0.25", "Metal|Grand Total - Sum of price|£1.75",
                                  "Wood|Peg|£0.10", "Wood|Grand Total - Sum of price|£0.10", "Grand Total|Bolt|£1.50",
                                  "Grand Total|Nut|£0.25", "Grand Total|Peg|£0.10",
                                  "Grand Total|Grand Total - Sum of price|£1.85"}));
    OnForm = [](TForm& AForm) {
        auto& options = dynamic_cast<TfrmExecutePivotCubePrintOptions&>(AForm);
        options.edCaption->setText(QStringLiteral("Stock value"));
        options.edDescription->setText(QStringLiteral("Priced items by category"));
        return mrOk;
    };
    m_form->btnPrint->click();
    ASSERT_EQ(m_output.Previewed.size(), 1) << MessageTexts().join(u'\n').toStdString();
    const QString text = PdfText(m_output.Previewed[0]);
    // Without a reader the PDF text cannot be checked, so the test ends as skipped here; the cell
    // list above has been checked by then.
    if (text.isEmpty())
        GTEST_SKIP() << "no PDF reader";
    for (const char* expected : {"Stock value", "Priced items by category", "Metal", "Bolt", "£1.50", "£1.85"})
        EXPECT_TRUE(text.contains(QString::fromUtf8(expected))) << expected << " in " << text.toStdString();
    // A cancelled options dialog prints nothing.
    OnForm = [](TForm&) { return mrCancel; };
    m_form->btnPrint->click();
    EXPECT_EQ(m_output.Previewed.size(), 1);
}

TEST_F(PivotCubeWindowTest, TheExportsWriteEveryCellInTheirFormat)
{
    // Keeps the exports from starting a program on the written file; true reports it as opened.
    TQuorvelUIHelper::SetFileOpener([](const QString&) { return true; });
    const QString xml = m_form->ExportTo(QStringLiteral("xml"));
    QFile file(xml);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(file.readAll());
    EXPECT_TRUE(text.contains(QStringLiteral("<cell column=\"Bolt\">£1.50</cell>"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QLatin1String("<cell column=\"category\">Grand Total</cell>"))) << text.toStdString();
    for (const char* kind : {"html", "xlsx", "odt"}) {
        const QString written = m_form->ExportTo(QLatin1String(kind));
        // Only rules out an empty or nearly empty file; the content of these formats is not
        // compared.
        EXPECT_GT(QFileInfo(written).size(), 100) << kind;
    }
    QFile odt(m_form->ExportTo(QStringLiteral("odt")));
    ASSERT_TRUE(odt.open(QIODevice::ReadOnly));
    EXPECT_EQ(odt.read(2), QByteArray("PK")); // an OpenDocument package
    EXPECT_TRUE(MessageTexts().value(0).startsWith(QLatin1String("Exported to ")));
}

TEST_F(PivotCubeWindowTest, TheChartPanelFollowsTheToggleAndDrillThroughShowsACellsRows)
{
    TLateModule::SetFolder(QStringLiteral(QUORVEL_MODULE_DIR));
    // The module folder is static and would carry over into later tests; the guard resets it even
    // when an assertion leaves the test early.
    const auto restore = qScopeGuard([] { TLateModule::SetFolder(QString()); });
    // isVisible would be false throughout because the window is never shown; isVisibleTo tells
    // whether the panel would appear along with it.
    EXPECT_FALSE(m_form->pnlChart->isVisibleTo(m_form.get()));
    m_form->btnToggleChart->click();
    EXPECT_TRUE(m_form->pnlChart->isVisibleTo(m_form.get()));
    EXPECT_NE(m_form->Chart(), nullptr); // drawn by the charts module
    m_form->cboMeasureField->setCurrentText(QStringLiteral("price")); // redrawn on a change, without a fault
    m_form->btnToggleChart->click();
    EXPECT_FALSE(m_form->pnlChart->isVisibleTo(m_form.get()));

    QStringList drilled;
    OnForm = [&drilled](TForm& AForm) {
        auto& rows = dynamic_cast<TfrmExecuteQuery&>(AForm);
        TDataSet* ds = rows.grdResults->DataSource()->DataSet();
        for (ds->First(); !ds->Eof(); ds->Next())
            drilled << ds->FieldByName(QStringLiteral("Item Name"))->AsString();
        return mrOk;
    };
    // Rows are 0 Metal, 1 Wood, 2 grand total. Column 0 is the row heading, 1 to 3 are Bolt, Nut
    // and Peg, and 4 is the total. A heading drills into its whole row, so (0, 0) gives Bolt and
    // Nut, and (2, 4) gives all three items.
    m_form->DrillThrough(0, 1); // Metal, Bolt
    EXPECT_EQ(drilled, QStringList{QStringLiteral("Bolt")});
    // The handler only appends, so the list is emptied before each further drill.
    drilled.clear();
    m_form->DrillThrough(0, 0); // the Metal row
    EXPECT_EQ(drilled, (QStringList{"Bolt", "Nut"}));
    drilled.clear();
    m_form->DrillThrough(2, 4); // the grand total
    EXPECT_EQ(drilled.size(), 3);
}

} // namespace

namespace {

TEST_F(PivotCubeWindowTest, TheProgramsDefaultSliceIsLoadedWhenShownAndAFileThatDoesNotFitIsSkipped)
{
    const QString folder = Folder(QStringLiteral("program"));
    QDir().mkpath(folder);
    // The setter hands back the old folder, which the guard puts back at the end. The folder is
    // shared by the whole program, not held by one window.
    const QString previous = TRaveSystem::SetLayoutFolder(folder);
    const auto restore = qScopeGuard([&previous] { TRaveSystem::SetLayoutFolder(previous); });
    TPivotSlice slice;
    slice.RowFields = {QStringLiteral("Item Name")};
    // Field and aggregate both differ from the fixture's slice, so an equal slice can only have
    // come from the file.
    slice.Measures = {{QStringLiteral("price"), TPivotAggregate::Max}};
    QFile file(QDir(folder).filePath(QStringLiteral("default.mds")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(slice.ToJson());
    // Closed before the window is shown, so that everything is on disk when the default is read.
    file.close();
    TfrmExecutePivotCube shown;
    shown.Bind(QStringLiteral("Items cube"), m_client->ResultTable());
    shown.show();
    EXPECT_EQ(shown.Slice(), slice);
    EXPECT_EQ(shown.cboRowField->currentText(), QStringLiteral("Item Name"));

    // A default naming a field this query lacks leaves the cube as it was.
    slice.RowFields = {QStringLiteral("no such field")};
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(slice.ToJson());
    file.close();
    TfrmExecutePivotCube skipped;
    skipped.Bind(QStringLiteral("Items cube"), m_client->ResultTable());
    skipped.show();
    // A newly bound cube has no slice, and the file that did not fit has not set one, not even its
    // valid measure.
    EXPECT_TRUE(skipped.Slice().IsEmpty());
}

} // namespace


namespace {

TEST_F(PivotCubeWindowTest, ThePivotGridIsARegisteredDialogControlShowingItsCube)
{
    TReportDialogControls::RegisterStandardControls();
    TReportDialogControls::RegisterStandardControls(); // once
    const TReportDialogControls::TClass* kind = TReportDialogControls::Find(QStringLiteral("TfrxQVPivotGrid"));
    ASSERT_NE(kind, nullptr);
    EXPECT_EQ(kind->Description, QStringLiteral("PivotGrid"));
    QWidget parent;
    // The parent widget owns the created control and deletes it at the end of the test.
    auto* control = qobject_cast<TfrxQVPivotGrid*>(kind->Create(&parent));
    ASSERT_NE(control, nullptr);
    EXPECT_EQ(control->property("PivotGrid").value<QObject*>(), control->PivotGrid());
    TPivotSlice slice;
    slice.RowFields = {QStringLiteral("category")};
    slice.Measures = {{QStringLiteral("price"), TPivotAggregate::Sum}};
    control->SetRows(m_client->ResultTable(), slice);
    EXPECT_FALSE(control->PivotGrid()->Editing());
    // One column for the category and one for the sum; row 0 is Metal with 1.50 + 0.25.
    ASSERT_EQ(control->PivotGrid()->ColumnCount(), 2);
    EXPECT_EQ(control->PivotGrid()->CellText(0, control->PivotGrid()->Column(1)), QStringLiteral("£1.75"));
}

} // namespace

namespace {

// Types the text into the row's editor and commits it, as a user does.
void EditRow(TPropertyGrid* AGrid, const QString& ARow, const QString& AText)
{
    auto* edit = qobject_cast<QLineEdit*>(AGrid->EditRow(AGrid->Row(ARow)));
    // A failed assertion here only leaves this helper; the test that called it carries on.
    ASSERT_NE(edit, nullptr) << ARow.toStdString();
    edit->setText(AText);
    QTest::keyClick(edit, Qt::Key_Return);
    QCoreApplication::processEvents(); // the delegate commits on a queued call
}

TEST_F(PivotCubeWindowTest, TheDesignerShowsEachItemsSettingsAndChangesTheSlice)
{
    m_form->ShowDesigner();
    auto* designer = m_form->findChild<TfrmPivotReportInspector*>();
    ASSERT_NE(designer, nullptr);
    EXPECT_EQ(designer->windowTitle(), QStringLiteral("Pivot Report Designer"));
    EXPECT_FALSE(designer->isModal());
    // The first item at once.
    ASSERT_NE(designer->Inspector->Row(QStringLiteral("Options.FilterRowVisible")), nullptr);
    designer->show();
    // Setting the check state in the value column has the same effect as ticking the box, and it
    // reaches the cube's grid at once.
    designer->Inspector->Row(QStringLiteral("Options.FilterRowVisible"))->setData(1, Qt::CheckStateRole, Qt::Checked);
    EXPECT_TRUE(m_form->grdCube->FilterRowVisible());

    designer->cboItem->setCurrentText(QStringLiteral("Slice"));
    TPropertyRow* rows = designer->Inspector->Row(QStringLiteral("RowFields"));
    ASSERT_NE(rows, nullptr);
    EXPECT_EQ(rows->Value().toString(), QStringLiteral("category"));
    // Lists are typed with semicolons between the fields, and a measure as field:aggregate, so
    // price:max becomes the maximum of price.
    EditRow(designer->Inspector, QStringLiteral("RowFields"), QStringLiteral("category; Item Name"));
    EXPECT_EQ(m_form->Slice().RowFields, (QStringList{"category", "Item Name"}));
    EditRow(designer->Inspector, QStringLiteral("Measures"), QStringLiteral("price:max"));
    EXPECT_EQ(m_form->Slice().Measures, (QList<TPivotMeasure>{{QStringLiteral("price"), TPivotAggregate::Max}}));
    // A field the rows lack is refused and the slice stays.
    EditRow(designer->Inspector, QStringLiteral("ColumnFields"), QStringLiteral("nowhere"));
    EXPECT_EQ(m_form->Slice().ColumnFields, QStringList{QStringLiteral("Item Name")});
    EXPECT_EQ(MessageTexts().value(0), QStringLiteral("The query has no field nowhere"));
    // After the refusal the inspector shows the slice's real value again, not the rejected text.
    EXPECT_EQ(designer->Inspector->Row(QStringLiteral("ColumnFields"))->Value().toString(), QStringLiteral("Item Name"));
    m_form->ShowDesigner(); // the same window again
    EXPECT_EQ(m_form->findChildren<TfrmPivotReportInspector*>().size(), 1);
}

} // namespace

namespace {

TEST_F(PivotCubeWindowTest, TheExportsRepeatMasterValuesOnlyWithTheOptionOn)
{
    TPivotSlice slice;
    slice.RowFields = {QStringLiteral("category"), QStringLiteral("Item Name")};
    slice.Measures = {{QStringLiteral("price"), TPivotAggregate::Sum}};
    m_form->SetSlice(slice);
    // Exports afresh on each call and collects the category cell of every row, in order. The
    // second half of the pattern matches a self-closed empty cell, for which the capture is empty,
    // so a blank heading still counts as a row.
    const auto rowHeads = [this] {
        QFile file(m_form->ExportTo(QStringLiteral("xml")));
        EXPECT_TRUE(file.open(QIODevice::ReadOnly));
        const QString text = QString::fromUtf8(file.readAll());
        static const QRegularExpression head(QStringLiteral("<cell column=\"category\">([^<]*)</cell>|<cell column=\"category\"/>"));
        QStringList heads;
        for (const QRegularExpressionMatch& m : head.globalMatch(text))
            heads << m.captured(1);
        return heads;
    };
    EXPECT_FALSE(m_form->actRepeatMasters->isChecked());
    // The rows are Metal with Bolt, Metal with Nut, Wood with Peg, and the total; the second Metal
    // is left blank until the option is on.
    EXPECT_EQ(rowHeads(), (QStringList{"Metal", "", "Wood", "Grand Total"}));
    m_form->actRepeatMasters->trigger();
    EXPECT_EQ(rowHeads(), (QStringList{"Metal", "Metal", "Wood", "Grand Total"}));
    // The printed rows name their whole key, also where the grid leaves the master out.
    m_form->actRepeatMasters->trigger();
    TkbmMemTable rows;
    m_form->FillPrintRows(rows);
    rows.First();
    rows.Next();
    EXPECT_EQ(rows.Fields()[0]->AsString(), QStringLiteral("Metal / Nut"));
}

} // namespace
