/*
 * Drives the recharge category dialog directly, without showing it, over a real data module and a
 * test database. The dialog gets the dataset and two callbacks, one to cancel and one to save, so
 * its buttons act on the same rows the test reads. The test walks a refused OK, a successful OK
 * and a Cancel in turn.
 */
#include "ClientServerTest.h"

#include "Source/billing/fRechargeCategory.h"
#include "Source/setup/UdmSetup.h"
#include "memtable/DataSet.h"
#include "memtable/Field.h"
#include "middleware/mwClientQuery.h"
#include "ui/DBCtrls.h"
#include "ui/Dialogs.h"

#include <gtest/gtest.h>

namespace {

class RechargeCategoryTest : public ClientServerTest
{
protected:
    // The callbacks hold a reference to ASetup, so the data module must outlive the dialog; the
    // test declares it first.
    TRechargeCategorySetup SetupOf(TdmSetup& ASetup)
    {
        return {ASetup.RechargeCategory(), [&ASetup] { ASetup.CancelRechargeCategory(); },
                [&ASetup] { ASetup.SaveRechargeCategories(); }};
    }
    QString Stored() { return Value(QStringLiteral("SELECT count(*) FROM recharge_category")).toString(); }

    // Declared before the scope that refers to it, and so destroyed after it.
    TScriptedDialogPresenter m_presenter;
    TDialogPresenterScope m_scope{m_presenter};
};

TEST_F(RechargeCategoryTest, ANewCategoryIsSavedOnlyWithItsName)
{
    const QString before = Stored();
    TdmSetup setup;
    TMWClientQuery* categories = setup.RechargeCategory();
    categories->Append();
    // With the key filled in here, the name is the one mandatory field missing, which is why the
    // message lists just that.
    categories->FieldByName(QStringLiteral("RECHARGE_CATEGORY_ID"))->SetValue(QStringLiteral("#RC-NEW"));
    {
        TfrmRechargeCategory dialog(SetupOf(setup));
        dialog.btnOKClick();
        ASSERT_EQ(m_presenter.Messages.size(), 2);
        EXPECT_EQ(m_presenter.Messages.at(0).Text.toStdString(), "Check Mandatory Fields\r\n\r\nName");
        EXPECT_EQ(m_presenter.Messages.at(1).Text, QStringLiteral("Please fill in Required Fields."));
        EXPECT_EQ(dialog.ModalResult(), mrNone) << "the dialog stays open";
        // The refused OK left the table's row count unchanged, so the row exists only in the local
        // dataset.
        EXPECT_EQ(Stored(), before);

        categories->FieldByName(QStringLiteral("RECHARGE_CATEGORY_NAME"))->SetValue(QStringLiteral("Tyres"));
        dialog.btnOKClick();
        EXPECT_EQ(dialog.ModalResult(), mrOk);
    }
    EXPECT_EQ(Value(QStringLiteral(
                        "SELECT RECHARGE_CATEGORY_NAME FROM recharge_category WHERE RECHARGE_CATEGORY_ID = '#RC-NEW'"))
                  .toString(),
              QStringLiteral("Tyres"));

    // Cancel takes an inserted row away unsaved.
    categories->Append();
    categories->FieldByName(QStringLiteral("RECHARGE_CATEGORY_ID"))->SetValue(QStringLiteral("#RC-GONE"));
    TfrmRechargeCategory dialog(SetupOf(setup));
    dialog.btnCancelClick();
    EXPECT_EQ(categories->State(), dsBrowse);
    EXPECT_FALSE(categories->Locate(QStringLiteral("RECHARGE_CATEGORY_ID"), QStringLiteral("#RC-GONE"), {}));
}

} // namespace
