/*
 * Drives the payment-method list and its edit dialog against an in-process server, with scripted
 * answers in place of a user. A test first scripts the next form with AnswerName, then calls the
 * list's command, and finally checks the dialogs shown, the status bar and the stored rows. Select
 * has to come before a change or a deletion, because those commands work on the focused row. Both
 * tests run once for each SQL backend.
 */
#include "InvoiceRecordsFixture.h"
#include "RecordedDialogs.h"

#include "Source/billing/fMethodOfPayment.h"
#include "Source/billing/fMethodsOfPaymentList.h"
#include "Source/billing/uPayments.h"
#include "Source/billing/uPaymentsServiceHelper.h"
#include "memtable/DataSet.h"
#include "memtable/Field.h"
#include "ui/DataGrid.h"
#include "ui/Dialogs.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace {

class MethodsOfPaymentTest : public InvoiceBackendTest
{
protected:
    void SetUp() override
    {
        // The base fixture may skip the test. The dialog recorder is then not installed, though
        // TearDown still runs and has to cope with a null list.
        InvoiceBackendTest::SetUp();
        if (IsSkipped())
            return;
        m_recorded.Install();
    }
    void TearDown() override
    {
        // The list goes first, while the shared service helper and the server still exist. Freeing
        // the helper keeps its instance from reaching the next test.
        m_list.reset();
        TPaymentsServiceHelper::FreeInstance();
        m_recorded.Remove();
        InvoiceBackendTest::TearDown();
    }
    // The name typed into the edit dialog and OK pressed.
    void AnswerName(const QString& AName)
    {
        m_dialogs.OnForm = [AName](TForm& AForm) {
            auto* dialog = qobject_cast<TfrmMethodOfPayment*>(&AForm);
            if (!dialog)
                return mrCancel;
            dialog->edtMethodOfPaymentName->setText(AName);
            dialog->pbOK->click();
            // A refused name leaves the dialog open with mrNone, so Cancel is pressed to end it.
            // Without this a duplicate name would leave the form without a result.
            if (dialog->ModalResult() == mrNone)
                dialog->pbCancel->click();
            return mrNone;
        };
    }
    int Stored(const QString& AName)
    {
        // The name goes into the SQL as it stands, so it must not contain an apostrophe.
        return Sql(QStringLiteral("SELECT count(*) FROM MethodOfPayment WHERE \"Method of Payment\" = '%1'").arg(AName))
            .toInt();
    }
    void Select(const QString& AName)
    {
        TDataSet* ds = m_list->Methods()->GetDataset();
        // Counts rows in dataset order to get the grid's record index. The name must exist:
        // without a match the index ends one past the last row.
        int record = 0;
        for (ds->First(); !ds->Eof(); ds->Next(), ++record)
            if (ds->FieldByName(QStringLiteral("Method of Payment"))->AsString() == AName)
                break;
        m_list->grdListView->SetFocusedRecord(record);
        m_list->grdListView->SelectRecords({record});
        m_list->UpdateActions();
    }

    TRecordedDialogs m_recorded;
    TScriptedDialogPresenter& m_dialogs = m_recorded.Presenter;
    QStringList& m_shown = m_recorded.Shown;
    std::unique_ptr<TfrmMethodsOfPaymentList> m_list;
};

TEST_P(MethodsOfPaymentTest, TheServerAllowsChangesOnlyToUnusedMethods)
{
    // The payment stores 'amex' in lower case while the check asks for AMEX, so a case-sensitive
    // comparison would wrongly report the method as unused.
    Sql("INSERT INTO \"Payment\" (\"Receipt No\", \"Type\", \"Method of Payment\", \"Payment\") VALUES ('U1', "
        "'Payment', 'amex', 5)");
    EXPECT_FALSE(PaymentsServiceHelper()->CanModifyMethodOfPayment(QStringLiteral("AMEX"))) << "used, in any case";
    EXPECT_TRUE(PaymentsServiceHelper()->CanModifyMethodOfPayment(QStringLiteral("MAESTRO")));
    // The accessor has already been used above, and constructing a second helper directly must
    // throw.
    EXPECT_THROW(TPaymentsServiceHelper(), EPaymentsServiceHelper);
}

TEST_P(MethodsOfPaymentTest, NamesAreUniqueAndUsedMethodsAreKept)
{
    m_list = std::make_unique<TfrmMethodsOfPaymentList>();
    EXPECT_EQ(m_list->StatusBar->text(), QStringLiteral("  0 Methods Of Payment Found")) << "before the first search";
    EXPECT_FALSE(m_list->btnOpen->isEnabled());
    EXPECT_FALSE(m_list->btnDelete->isEnabled());
    m_list->Search();
    // The count is read from the data rather than fixed, so the test does not depend on how many
    // methods the database starts with.
    const int seeded = m_list->Methods()->GetDataset()->RecordCount();
    EXPECT_EQ(m_list->StatusBar->text(), QStringLiteral("  %1 Methods Of Payment Found").arg(seeded));

    // Both spellings collide with the stored VISA, and the message quotes the stored spelling, not
    // the typed one.
    for (const QString& name : {QStringLiteral("VISA"), QStringLiteral("visa")}) {
        m_shown.clear();
        AnswerName(name);
        m_list->NewMethod();
        EXPECT_EQ(m_shown, QStringList{QStringLiteral("Method Of Payment \"VISA\" already exists")})
            << name.toStdString();
        EXPECT_EQ(Stored(QStringLiteral("VISA")), 1);
    }
    m_shown.clear();
    AnswerName(QStringLiteral("ENTERPRISE"));
    m_list->NewMethod();
    EXPECT_TRUE(m_shown.isEmpty()) << m_shown.join(u'|').toStdString();
    EXPECT_EQ(Stored(QStringLiteral("ENTERPRISE")), 1);
    // No second search is made here: adding a method has to refresh the count by itself.
    EXPECT_EQ(m_list->StatusBar->text(), QStringLiteral("  %1 Methods Of Payment Found").arg(seeded + 1));

    // An unused method can be changed; a used one can be neither changed nor deleted.
    Select(QStringLiteral("ENTERPRISE"));
    ASSERT_TRUE(m_list->btnOpen->isEnabled());
    AnswerName(QStringLiteral("CORPORATE"));
    m_list->OpenMethod();
    EXPECT_EQ(Stored(QStringLiteral("CORPORATE")), 1);
    Sql("INSERT INTO \"Payment\" (\"Receipt No\", \"Type\", \"Method of Payment\", \"Payment\") VALUES ('U1', "
        "'Payment', 'CORPORATE', 5)");
    // Selecting again runs UpdateActions after the payment has made the method used.
    Select(QStringLiteral("CORPORATE"));
    // Reaching the line after the action means nothing was thrown and records a failure. An
    // exception of another type is not caught here and fails the test by itself.
    const auto refused = [](const std::function<void()>& AAction, const QString& AChange) {
        try {
            AAction();
            ADD_FAILURE() << "not refused: " << AChange.toStdString();
        } catch (const EPaymentManager& e) {
            EXPECT_EQ(
                e.Message(),
                QStringLiteral("Method Of Payment \"CORPORATE\" has been previously used, and therefore cannot be ")
                    + AChange);
        }
    };
    refused([this] { m_list->OpenMethod(); }, QStringLiteral("modified"));
    refused([this] { m_list->DeleteMethod(); }, QStringLiteral("deleted"));
    EXPECT_EQ(Stored(QStringLiteral("CORPORATE")), 1);
}

INSTANTIATE_TEST_SUITE_P(Backends, MethodsOfPaymentTest, testing::Values(TSqlBackend::SQLite, TSqlBackend::PostgreSQL),
                         [](const testing::TestParamInfo<TSqlBackend>& AInfo) {
                             return AInfo.param == TSqlBackend::SQLite ? std::string("SQLite")
                                                                       : std::string("PostgreSQL");
                         });

} // namespace
