/*
 * Drives the sales enquiries window against the test server and compares what it shows with the
 * rows in SALES_ENQUIRY. The fixture replaces the dialogs by a scripted presenter: message texts
 * collect in m_questions and take their replies from m_answers, while OnForm stands for the user
 * in a modal form. The tests on enquiry status search for vehicle DEMO2, move to a row with
 * Select, queue any replies and call the action's execute method. Statuses then reads the table
 * itself, so a change held only in the window would not pass.
 */
#include "ClientServerTest.h"

#include "TestApplication.h"
#include "Source/billing/UdmInvoice.h"
#include "Source/criteria/uQuorvelCriteriaSets.h"
#include "Source/billing/fInvoice.h"
#include "Source/uimanagers/uQuorvelUIManager.h"
#include "Source/vehicleops-screens/fSalesEnquiries.h"
#include "Source/vehicleops-screens/uSalesEnquiriesUIHelper.h"
#include "Source/vehicleops-screens/uSalesEnquiriesUIManager.h"
#include "Source/vehicles/fraVehicleSales.h"
#include "memtable/Field.h"
#include "middleware/mwClientQuery.h"
#include "ui/Dialogs.h"

#include <QAction>
#include <QLabel>

#include <memory>

// Googletest finds this by argument-dependent lookup, and QString lives in the global namespace,
// so the function has to stay outside the unnamed namespace below.
inline void PrintTo(const QString& AText, std::ostream* AOut)
{
    *AOut << AText.toStdString();
}

namespace {

// The demonstration's DM24 XYZ (DEMO2, sale price 9500) has two open enquiries, se-demo-1
// (PARKER) and se-demo-2 (NORTHAM LOGISTICS LTD).
class SalesEnquiriesTest : public ClientServerTest
{
protected:
    bool UsesSettingGroups() const override { return true; }
    const QMetaObject* ApplicationClass() const override
    {
        return TTestApplication::Class({.KeyInfix = QString()});
    }
    void SetUp() override
    {
        ClientServerTest::SetUp();
        // A skip in the base SetUp only leaves that function, so it has to be tested here before
        // the presenter and the criteria are set up.
        if (IsSkipped())
            return;
        UnregisterQuorvelCriteriaUnit();
        RegisterQuorvelCriteriaUnit();
        m_scope = std::make_unique<TDialogPresenterScope>(m_presenter);
        // Each message is recorded before it is answered. With m_answers used up the reply is
        // mrNo, so a question a test did not expect is declined and still shows in m_questions.
        m_presenter.OnMessage = [this](const TMessageRequest& ARequest) {
            m_questions.append(ARequest.Text);
            return m_answers.isEmpty() ? mrNo : m_answers.takeFirst();
        };
        m_presenter.OnForm = [](TForm&) { return mrOk; };
    }
    void TearDown() override
    {
        m_scope.reset();
        UnregisterQuorvelCriteriaUnit();
        ClientServerTest::TearDown();
    }
    // Moves the window's query to the enquiry and recalculates the actions, whose enabled state
    // depends on the current row. Gives false when the ID is not among the rows found.
    bool Select(TfrmSalesEnquiries& AWindow, const char* AID)
    {
        const bool found =
            AWindow.Helper()->Query()->Locate(QStringLiteral("SALES_ENQUIRY_ID"), QString::fromLatin1(AID));
        AWindow.UpdateActions();
        return found;
    }
    QString Statuses()
    {
        return m_app->Rows(QStringLiteral("select SALES_ENQUIRY_ID, SALES_ENQUIRY_STATUS from SALES_ENQUIRY where "
                                          "VEHICLE_ID = 'DEMO2' order by 1"));
    }

    TScriptedDialogPresenter m_presenter;
    // Declared after m_presenter, so it is destroyed before the presenter it was given.
    std::unique_ptr<TDialogPresenterScope> m_scope;
    QList<TModalResult> m_answers;
    QStringList m_questions;
};

using SalesEnquiriesTestOnBoth = ClientServerBackendTest<SalesEnquiriesTest>;

TEST_P(SalesEnquiriesTestOnBoth, AVehiclesEnquiriesAreFoundAtOnceAndOnlyAnOpenOneCanBeActedOn)
{
    TfrmSalesEnquiries window;
    window.ShowEnquiries(QStringLiteral("DEMO2"));
    ASSERT_NE(window.Helper()->Query(), nullptr);
    EXPECT_EQ(window.Helper()->Query()->RecordCount(), 2);
    EXPECT_EQ(window.lblFound->text(), QStringLiteral("  2 Sales Enquiries Found"));
    ASSERT_TRUE(Select(window, "se-demo-1"));
    EXPECT_TRUE(window.actAcceptEnquiry->isEnabled());
    EXPECT_TRUE(window.actCloseEnquiry->isEnabled());
    window.actCloseEnquiryExecute();
    // Closed without a question, still selected, no longer open.
    EXPECT_TRUE(m_questions.isEmpty()) << m_questions.join(u'\n').toStdString();
    // Status 0 is open and 1 is closed: only the selected enquiry moves, its neighbour stays at 0.
    EXPECT_EQ(Statuses(), QStringLiteral("se-demo-1|1;se-demo-2|0"));
    EXPECT_EQ(window.Helper()->Query()->FieldByName(QStringLiteral("SALES_ENQUIRY_ID"))->AsString(),
              QStringLiteral("se-demo-1"));
    EXPECT_FALSE(window.actAcceptEnquiry->isEnabled());
    EXPECT_FALSE(window.actCloseEnquiry->isEnabled());
}

TEST_P(SalesEnquiriesTestOnBoth, AcceptingClosesTheOthersAndTheSaleInvoiceHasTheVehiclesLine)
{
    TfrmSalesEnquiries window;
    window.ShowEnquiries(QStringLiteral("DEMO2"));
    ASSERT_TRUE(Select(window, "se-demo-2"));
    QString line;
    // The invoice is read while its editor is open, as the form is only at hand during this call.
    // The parts are joined with bars: description, net price, quantity and client number.
    m_presenter.OnForm = [&](TForm& AForm) {
        if (auto* editor = dynamic_cast<TfrmInvoice*>(&AForm)) {
            TDataSet* lines = editor->Module()->GetInvoiceLinesDataset();
            lines->First();
            line = lines->FieldByName(QStringLiteral("Description"))->AsString() + u'|'
                   + lines->FieldByName(QStringLiteral("NetPerItem"))->AsString() + u'|'
                   + lines->FieldByName(QStringLiteral("NoOfItems"))->AsString() + u'|'
                   + editor->Module()->GetInvoiceDataset()->FieldByName(QStringLiteral("ClientNo"))->AsString();
        }
        return mrOk;
    };
    m_answers = {mrYes, mrYes};
    window.actAcceptEnquiryExecute();
    ASSERT_EQ(m_questions.size(), 2) << m_questions.join(u'\n').toStdString();
    EXPECT_TRUE(m_questions[0].startsWith(QLatin1String("Are you sure you would like to accept")));
    EXPECT_EQ(m_questions[1], QStringLiteral("Would you like to create an invoice for the vehicle sale?"));
    // Accepted is 2; the vehicle's other enquiry goes from 0 to 1 in the same action.
    EXPECT_EQ(Statuses(), QStringLiteral("se-demo-1|1;se-demo-2|2"));
    EXPECT_EQ(window.Helper()->Query()->FieldByName(QStringLiteral("SALES_ENQUIRY_ID"))->AsString(),
              QStringLiteral("se-demo-2"));
    EXPECT_EQ(line, QStringLiteral("Vehicle sale - Reg: DM24 XYZ|9500|1|#C1002"));
}

TEST_P(SalesEnquiriesTestOnBoth, ARefusedAcceptShowsTheServersReplyAndChangesNothing)
{
    TfrmSalesEnquiries window;
    window.ShowEnquiries(QStringLiteral("DEMO2"));
    ASSERT_TRUE(Select(window, "se-demo-1"));
    // Another user sells the vehicle meanwhile.
    Sql(QStringLiteral("update SALES_ENQUIRY set SALES_ENQUIRY_STATUS = '1' where SALES_ENQUIRY_ID = 'se-demo-1'"));
    // Only the confirmation has a reply queued. The refusal arrives as the second message and gets
    // the default mrNo; no invoice question follows.
    m_answers = {mrYes};
    window.actAcceptEnquiryExecute();
    ASSERT_EQ(m_questions.size(), 2);
    EXPECT_EQ(m_questions[1], QStringLiteral("The sales enquiry is no longer open."));
    EXPECT_EQ(Statuses(), QStringLiteral("se-demo-1|1;se-demo-2|0"));
}

TEST_P(SalesEnquiriesTestOnBoth, AMissingVehicleStopsTheInvoiceWithItsMessage)
{
    TfrmSalesEnquiries window;
    try {
        // No search has been made in this window. The vehicle key is passed straight to the call,
        // and the refusal repeats it in its text.
        window.CreateSaleInvoice(QStringLiteral("#C1001"), QStringLiteral("NOPE"));
        ADD_FAILURE() << "no refusal";
    } catch (const EfrmSalesEnquiries& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Unable to create invoice, vehicle \"NOPE\" not found."));
    }
}

TEST_P(SalesEnquiriesTestOnBoth, TheVehicleSalesPanelsViewSalesEnquiriesSearchesForItsVehicle)
{
    const TRegistration registered = TUIManagerRegistry::Register<IVehicleSalesEnquiries>(
        [] { return static_cast<IVehicleSalesEnquiries*>(TSalesEnquiriesUIManager::GetInstance()); });
    // A window without a query also gives -1, which tells "no search made" from a search without
    // rows, which would give 0.
    int found = -1;
    m_presenter.OnForm = [&](TForm& AForm) {
        if (auto* window = dynamic_cast<TfrmSalesEnquiries*>(&AForm))
            found = window->Helper()->Query() ? window->Helper()->Query()->RecordCount() : -1;
        return mrOk;
    };
    TSalesEnquiriesUIManager::GetInstance()->ShowSalesEnquiries(QStringLiteral("DEMO2"));
    EXPECT_EQ(found, 2);
    TSalesEnquiriesUIManager::GetInstance()->ShowSalesEnquiries(QString());
    // found was 2 before the second call, so -1 proves that the window opened again, this time
    // without a search.
    EXPECT_EQ(found, -1);
}

INSTANTIATE_TEST_SUITE_P(Backends, SalesEnquiriesTestOnBoth, testing::Values(TSqlBackend::SQLite, TSqlBackend::PostgreSQL),
                         BackendName);

} // namespace

