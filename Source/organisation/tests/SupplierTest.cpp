/*
 * Drives the supplier screens through SupplierUIManager() and checks the result with SQL against
 * the SUPPLIER and ADDRESS tables. A test stores a lambda in FormAnswers under a form's name, then
 * calls the manager. The lambda gets the form, fills or inspects its controls and ends it. The
 * answer must therefore be in place before the manager call, and its checks count towards the
 * running test. Two tests also build the list form directly, with no manager involved.
 */
#include "OrganisationFixture.h"

#include "Source/criteria/uQuorvelClientCriteria.h"
#include "Source/criteria/uQuorvelCriteriaSets.h"
#include "Source/organisation/UfrmSupplier.h"
#include "Source/organisation/UfrmSupplierList.h"
#include "Source/organisation/uSupplier.h"
#include "Source/organisation/uSupplierUIManager.h"
#include "memtable/DataSet.h"
#include "ui/DataGrid.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>

namespace {

// Adds the criteria registration to the organisation fixture, since the supplier list searches
// through criteria.
class SupplierTest : public OrganisationTest
{
protected:
    void SetUp() override
    {
        OrganisationTest::SetUp();
        // The criteria unit is taken down and registered again around the manager class, so that
        // TQuorvelClientCriteriaManager is already registered when the unit comes back.
        UnregisterQuorvelCriteriaUnit();
        RegisterQuorvelCriteriaManagerClass(&TQuorvelClientCriteriaManager::staticMetaObject);
        RegisterQuorvelCriteriaUnit();
    }
    void TearDown() override
    {
        // Undone in reverse order: the criteria go before the base fixture they were set up on.
        UnregisterQuorvelCriteriaUnit();
        OrganisationTest::TearDown();
    }
    QString Count() { return Scalar(QStringLiteral("SELECT COUNT(*) FROM SUPPLIER")); }
};

TEST_F(SupplierTest, ChargeVatIsTheOppositeOfNoVatSupplier)
{
    // Both rounds open a new form, so the second also shows that the box starts ticked whatever
    // the round before stored.
    for (const bool chargeVat : {true, false}) {
        FormAnswers[QStringLiteral("frmSupplier")] = [chargeVat](TForm& AForm) {
            auto& form = static_cast<TfrmSupplier&>(AForm);
            EXPECT_TRUE(form.chkChargeVat->isChecked()) << "new suppliers charge VAT";
            EXPECT_TRUE(form.edtSupplierNo->text().startsWith(u'#'));
            form.edtName->setText(chargeVat ? QStringLiteral("Fenton garage") : QStringLiteral("Odd jobs"));
            form.edtPostCode->setText(QStringLiteral("WT9 4DD"));
            form.btnPostcode->click();
            form.chkChargeVat->setChecked(chargeVat);
            form.OK();
            // OK() has already settled the outcome, so the answer adds none of its own; a key
            // still comes back from NewSupplier().
            return mrNone;
        };
        const QString key = SupplierUIManager()->NewSupplier();
        // A key is 32 hex digits and 4 hyphens, 36 characters; an empty one would mean that
        // nothing was saved.
        ASSERT_EQ(key.size(), 36);
        const TResultSet row =
            Sql(QStringLiteral("SELECT s.Name, s.NoVATSupplier, a.ADDRESS_LINE1, a.ADDRESS_LINE3 FROM SUPPLIER s "
                               "JOIN ADDRESS a ON a.ADDRESS_ID = s.CONTACT_ADDRESS_ID WHERE s.SUPPLIER_ID = '%1'")
                    .arg(key));
        // The inner join yields a row only if CONTACT_ADDRESS_ID points to a stored address. It
        // must be fatal, because Rows[0] is read next.
        ASSERT_EQ(row.Rows.size(), 1) << "the supplier and its new address row";
        // The name was typed in mixed case and is stored in capitals.
        EXPECT_EQ(row.Rows[0].value(0).toString(),
                  chargeVat ? QStringLiteral("FENTON GARAGE") : QStringLiteral("ODD JOBS"));
        // The column holds the reverse of the tick box, with -1 for true: ticked gives 0, unticked
        // gives -1.
        EXPECT_EQ(row.Rows[0].value(1).toInt(), chargeVat ? 0 : -1);
        EXPECT_EQ(row.Rows[0].value(2).toString(), QStringLiteral("Orchard Way"));
        EXPECT_EQ(row.Rows[0].value(3).toString(), QStringLiteral("Westby"));
    }
}

TEST_F(SupplierTest, CancelOrAMissingNameStoresNothing)
{
    // Counted beforehand so that the test doesn't depend on how many suppliers the fixture holds.
    const QString before = Count();
    FormAnswers[QStringLiteral("frmSupplier")] = [](TForm& AForm) {
        auto& form = static_cast<TfrmSupplier&>(AForm);
        // ADD_FAILURE is reached only when OK() doesn't throw. The lambda returns a value, so the
        // fatal ASSERT macros, which return void, can't be used in it.
        try {
            form.OK();
            ADD_FAILURE() << "a supplier without a name was accepted";
        } catch (const ESupplierManager& e) {
            EXPECT_EQ(e.Message(), QStringLiteral("Please enter a Supplier Name"));
        }
        // The refused OK() leaves the form to be ended by Cancel(), which makes NewSupplier()
        // return an empty key.
        form.Cancel();
        return mrNone;
    };
    EXPECT_EQ(SupplierUIManager()->NewSupplier(), QString());
    EXPECT_EQ(Count(), before);
    // Looks for an address row left behind by the abandoned supplier, which would have no first
    // line.
    EXPECT_EQ(Scalar(QStringLiteral("SELECT COUNT(*) FROM ADDRESS WHERE ADDRESS_LINE1 IS NULL OR ADDRESS_LINE1 = ''")),
              QStringLiteral("0"));
}

TEST_F(SupplierTest, ASupplierWithoutAnAddressGetsOneOnItsFirstOK)
{
    const QString valeting = QStringLiteral("7a1e2b3c-4d5e-4f60-8172-000000000203");
    FormAnswers[QStringLiteral("frmSupplier")] = [](TForm& AForm) {
        auto& form = static_cast<TfrmSupplier&>(AForm);
        EXPECT_EQ(form.edtName->text(), QStringLiteral("SOUTHBY VALETING"));
        // Matches the -1 in NoVATSupplier, which the last check expects unchanged after a save
        // that touched only the telephone number.
        EXPECT_FALSE(form.chkChargeVat->isChecked());
        // The telephone number is a column of ADDRESS, not of SUPPLIER, so storing it takes an
        // address row.
        form.edtTelephoneNo->setText(QStringLiteral("07700 900123"));
        form.OK();
        return mrNone;
    };
    SupplierUIManager()->EditSupplierByKey(valeting);
    const QString address =
        Scalar(QStringLiteral("SELECT CONTACT_ADDRESS_ID FROM SUPPLIER WHERE SUPPLIER_ID = '%1'").arg(valeting));
    // Fatal because the next query looks the address up by this key.
    ASSERT_EQ(address.size(), 36);
    EXPECT_EQ(Scalar(QStringLiteral("SELECT PHONE_NUMBER FROM ADDRESS WHERE ADDRESS_ID = '%1'").arg(address)),
              QStringLiteral("07700 900123"));
    EXPECT_EQ(Scalar(QStringLiteral("SELECT NoVATSupplier FROM SUPPLIER WHERE SUPPLIER_ID = '%1'").arg(valeting)),
              QStringLiteral("-1"));
}

TEST_F(SupplierTest, TheListSearchesByNameAndReturnsTheCurrentRow)
{
    EXPECT_EQ(SupplierUIManager()->SelectSupplier(true, QString()), QString()) << "closed without a search";

    QString shown;
    FormAnswers[QStringLiteral("frmSupplierList")] = [&shown](TForm& AForm) {
        auto& list = static_cast<TfrmSupplierList&>(AForm);
        // Copied out while the form is at hand; the check on it runs after SelectSupplier() has
        // returned.
        shown = list.findChild<QLabel*>(QStringLiteral("lblStatus"))->text();
        // Qt reads "&&" as a literal ampersand, so the user sees "Select & Close".
        EXPECT_EQ(list.actClose->text(), QStringLiteral("Select && Close"));
        // Unlike the supplier form's answers, this one gives the result itself: mrOk makes
        // SelectSupplier() return the key of the current row, here the single match.
        return mrOk;
    };
    EXPECT_EQ(SupplierUIManager()->SelectSupplier(true, QStringLiteral("EASTGATE")),
              QStringLiteral("7a1e2b3c-4d5e-4f60-8172-000000000202"));
    EXPECT_EQ(shown, QStringLiteral("  1 Suppliers Found"));

    TfrmSupplierList list;
    // With no search text given, the search finds all three suppliers.
    list.Search();
    EXPECT_EQ(list.findChild<QLabel*>(QStringLiteral("lblStatus"))->text(), QStringLiteral("  3 Suppliers Found"));
    EXPECT_NE(list.Supplier()->GetDataset()->FindField(QStringLiteral("Telephone No")), nullptr);
}

// A save the database refuses passes its refusal on; the list's pop-up menu opens the selected supplier.
TEST_F(SupplierTest, ARefusedSaveNamesItsCauseAndThePopUpMenuOffersOpen)
{
    const QString valeting = QStringLiteral("7a1e2b3c-4d5e-4f60-8172-000000000203");
    // SQLite's RAISE(ABORT) makes each UPDATE of SUPPLIER fail with this text, which stands in for
    // a refusal by the server.
    Sql(
        QStringLiteral("CREATE TRIGGER refused_by_the_test BEFORE UPDATE ON SUPPLIER BEGIN SELECT RAISE(ABORT, "
                       "'refused by the test'); END"));
    QString message;
    FormAnswers[QStringLiteral("frmSupplier")] = [&message](TForm& AForm) {
        auto& form = static_cast<TfrmSupplier&>(AForm);
        // Gives the save a change to send, and a value the last query can look for.
        form.memNotes->setPlainText(QStringLiteral("changed"));
        try {
            form.OK();
        } catch (const ESupplierManager& e) {
            // If OK() didn't throw, the message would stay empty and the prefix check below would
            // fail.
            message = e.Message();
        }
        form.Cancel();
        return mrNone;
    };
    SupplierUIManager()->EditSupplierByKey(valeting);
    // Dropped as soon as the form is done, so that later updates of SUPPLIER go through again.
    Sql(QStringLiteral("DROP TRIGGER refused_by_the_test"));
    // The data provider's refusal follows with the server's reason.
    EXPECT_TRUE(message.startsWith(QStringLiteral("Unable to commit Supplier: Unable to resolve datasets: ")))
        << message.toStdString();
    EXPECT_TRUE(message.contains(QStringLiteral("refused by the test"))) << message.toStdString();
    EXPECT_EQ(Scalar(QStringLiteral("SELECT COUNT(*) FROM SUPPLIER WHERE SUPPLIER_ID = '%1' AND Notes = 'changed'")
                         .arg(valeting)),
              QStringLiteral("0"));

    TfrmSupplierList list;
    ASSERT_NE(list.pmSuppliers, nullptr);
    // The menu holds the list's own actOpen, not a copy, and nothing else.
    EXPECT_EQ(list.pmSuppliers->actions(), QList<QAction*>{list.actOpen});
    EXPECT_EQ(list.grdSuppliers->contextMenuPolicy(), Qt::CustomContextMenu);
}

} // namespace
