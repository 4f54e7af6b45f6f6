/*
 * Runs the corporate association form and its set-up page against the in-process server. The form
 * is opened modally from inside the UI manager or the page, so a test reaches it through a
 * function stored in FormAnswers under the form's object name. The presenter calls that function
 * with the open form; it works the controls, calls Save and returns a modal result, after which
 * the test reads the stored row. The function must be in place before the form opens, since a form
 * without one is answered with mrCancel.
 */
#include "OrganisationFixture.h"

#include "Source/organisation/UfrmCorporateAssociation.h"
#include "Source/organisation/uCorporateAssociation.h"
#include "Source/organisation/uCorporateAssociationUIManager.h"
#include "memtable/DataSet.h"
#include "memtable/kbmMemTable.h"
#include "ui/ControlColor.h"
#include "ui/DBCtrls.h"
#include "ui/DataGrid.h"

#include <QCheckBox>
#include <QGroupBox>

namespace {

// An association in the demonstration rows; the queries, EditAssociation and Locate all depend on
// it being there.
const QString Westshire = QStringLiteral("9e8d7c6b-5a49-4382-a1b0-000000000401");

// PREFERRED_CONTACT holds the ticked boxes as a sum. Email alone is 1, as the new association
// further down shows, and Fax adds 2, so ticking Fax beside Email stores 3.
TEST_F(OrganisationTest, DeliveryBoxesSetPreferredContact)
{
    const QString stored =
        QStringLiteral("SELECT PREFERRED_CONTACT FROM CORPORATE_ASSOCIATION WHERE corporate_data_config_id = '%1'")
            .arg(Westshire);
    FormAnswers[QStringLiteral("frmCorporateAssociation")] = [](TForm& AForm) {
        auto& form = static_cast<TfrmCorporateAssociation&>(AForm);
        EXPECT_TRUE(form.gbMethodOfReportDelivery->isEnabled());
        EXPECT_TRUE(form.chkEmail->isChecked());
        EXPECT_FALSE(form.chkFax->isChecked());
        // Yellow marks the address editor of a ticked delivery method; the Fax editor stays
        // unpainted until its box is ticked.
        EXPECT_EQ(GetControlColor(form.edtEmailAddress), clYellow);
        EXPECT_NE(GetControlColor(form.edtFaxNo), clYellow);
        EXPECT_EQ(form.grdReports->DataSet()->RecordCount(), 1);
        form.chkFax->setChecked(true);
        EXPECT_EQ(GetControlColor(form.edtFaxNo), clYellow) << "both painted for 3";
        form.Save();
        // mrNone decides nothing, so the mrOk expected from EditAssociation has to come from Save.
        return mrNone;
    };
    EXPECT_EQ(TCorporateAssociationUIManager::GetInstance()->EditAssociation(Westshire), mrOk);
    EXPECT_EQ(Scalar(stored), QStringLiteral("3"));

    // A NULL lets the test tell an untouched value from a computed one: if Save wrote the boxes
    // regardless, a number would appear here. Scalar gives a NULL back as an empty string.
    Sql(QStringLiteral("UPDATE CORPORATE_ASSOCIATION SET PREFERRED_CONTACT = NULL"));
    FormAnswers[QStringLiteral("frmCorporateAssociation")] = [](TForm& AForm) {
        static_cast<TfrmCorporateAssociation&>(AForm).Save();
        return mrNone;
    };
    TCorporateAssociationUIManager::GetInstance()->EditAssociation(Westshire);
    EXPECT_EQ(Scalar(stored), QString()) << "unchanged boxes leave the stored value";

    TkbmMemTable* names = TCorporateAssociationUIManager::GetInstance()->GetReportNames();
    EXPECT_EQ(names->Lookup(QStringLiteral("REPORT_ID"), 1, QStringLiteral("REPORT_NAME")).toString(),
              QStringLiteral("Tolvik On Hire"));
}

TEST_F(OrganisationTest, AnAssociationsEmailAddressIsCheckedBeforeItIsStored)
{
    const QString stored =
        QStringLiteral("SELECT COMPANY_EMAIL_ADDRESS FROM CORPORATE_ASSOCIATION WHERE corporate_data_config_id = '%1'")
            .arg(Westshire);
    const QString before = Scalar(stored);
    QString refusal;
    FormAnswers[QStringLiteral("frmCorporateAssociation")] = [&](TForm& AForm) {
        auto& form = static_cast<TfrmCorporateAssociation&>(AForm);
        form.edtEmailAddress->setText(QStringLiteral("reports at westshire"));
        // Qt does not emit textEdited for setText, so the signal is sent by hand to make the
        // change look typed.
        emit form.edtEmailAddress->textEdited(form.edtEmailAddress->text());
        // Caught inside the function so that the exception does not travel up through the modal
        // call; the text is kept for the check after the form has closed.
        try {
            form.Save();
        } catch (const Exception& e) {
            refusal = e.Message();
        }
        // Answers mrCancel unless Save has set mrOk, as a user would who gives up after the
        // refusal.
        return form.ModalResult() == mrOk ? mrOk : mrCancel;
    };
    EXPECT_EQ(TCorporateAssociationUIManager::GetInstance()->EditAssociation(Westshire), mrCancel);
    EXPECT_EQ(refusal, QStringLiteral("The email address is invalid - please correct before saving."));
    EXPECT_EQ(Scalar(stored), before);
}

TEST_F(OrganisationTest, ANewAssociationNeedsItsNameAndIdentifier)
{
    FormAnswers[QStringLiteral("frmCorporateAssociation")] = [this](TForm& AForm) {
        auto& form = static_cast<TfrmCorporateAssociation&>(AForm);
        // A missing, closed or empty dataset all count as no reports. The order matters, since the
        // pointer is tested before it is used.
        EXPECT_FALSE(form.grdReports->DataSet() && form.grdReports->DataSet()->Active()
                     && form.grdReports->DataSet()->RecordCount() > 0)
            << "no reports yet";
        // Empty mandatory fields are reported by a message and not by an exception, unlike the bad
        // email address in the test above.
        form.Save();
        EXPECT_NE(form.ModalResult(), mrOk) << "mandatory fields empty";
        EXPECT_FALSE(m_presenter.Messages.isEmpty());
        for (auto [edit, text] : {std::pair{form.edtName, QStringLiteral("Eastshire Leasing")},
                                  std::pair{form.edtSuppliedID, QStringLiteral("el-7")},
                                  std::pair{form.edtEmailAddress, QStringLiteral("Reports@Eastshire.example")}}) {
            edit->setText(text);
            emit edit->textEdited(text);
        }
        form.chkEmail->setChecked(true);
        // Name and identifier are filled by now, so the missing address is the one reason left for
        // Save to refuse.
        form.edtEmailAddress->clear();
        form.Save();
        EXPECT_NE(form.ModalResult(), mrOk) << "a ticked Email makes the address mandatory";
        form.edtEmailAddress->setText(QStringLiteral("Reports@Eastshire.example"));
        emit form.edtEmailAddress->textEdited(form.edtEmailAddress->text());
        // The same form has to save after two refusals, so a refusal must leave it usable.
        form.Save();
        return mrNone;
    };
    EXPECT_EQ(TCorporateAssociationUIManager::GetInstance()->NewAssociation(), mrOk);
    // The query looks for upper case although mixed and lower case were typed: "el-7" is stored as
    // EL-7. The email address goes the other way, to lower case.
    const TResultSet row = Sql(QStringLiteral(
        "SELECT corporate_data_config_id, PREFERRED_CONTACT, COMPANY_EMAIL_ADDRESS FROM CORPORATE_ASSOCIATION "
        "WHERE COMPANY_NAME = 'EASTSHIRE LEASING' AND GIVEN_ID = 'EL-7'"));
    ASSERT_EQ(row.Rows.size(), 1);
    const QString key = row.Rows[0].value(0).toString();
    EXPECT_EQ(key.size(), 36);
    // SQLite compares text by case unless told otherwise, so a key in mixed case could miss its
    // own row.
    EXPECT_EQ(key, key.toLower());
    EXPECT_EQ(row.Rows[0].value(1).toInt(), 1);
    EXPECT_EQ(row.Rows[0].value(2).toString(), QStringLiteral("reports@eastshire.example"));

    TfrmCorporateAssociation form;
    EXPECT_THROW(form.ShowAssociation(nullptr, nullptr), Exception);
}

} // namespace

#include "Source/organisation/fraCorporateAssociationList.h"
#include "memtable/Field.h"

namespace {

// The set-up page lists the associations; View opens the focused one, New a new one, and the
// list is read again after each.
TEST_F(OrganisationTest, TheSetupPageListsTheAssociationsAndOpensThem)
{
    TframeCorporateAssociationList page;
    page.Load();
    TDataSet* rows = page.grdAssociations->DataSet();
    ASSERT_NE(rows, nullptr);
    const int before = rows->RecordCount();
    ASSERT_GE(before, 1);
    // Puts the cursor on the row that ViewAssociation will open. If it failed, another association
    // would be opened, hence the assertion.
    ASSERT_TRUE(rows->Locate(QStringLiteral("corporate_data_config_id"), Westshire));
    QStringList opened;
    FormAnswers[QStringLiteral("frmCorporateAssociation")] = [&](TForm& AForm) {
        auto& form = static_cast<TfrmCorporateAssociation&>(AForm);
        opened.append(form.edtName->text());
        // One function answers both openings. An empty name means a new association, which is
        // filled in and saved; the viewed one is left unsaved and answered with mrCancel.
        if (form.edtName->text().isEmpty()) {
            for (auto [edit, text] : {std::pair{form.edtName, QStringLiteral("Northam Fleet")},
                                      std::pair{form.edtSuppliedID, QStringLiteral("nf-1")}}) {
                edit->setText(text);
                emit edit->textEdited(text);
            }
            form.Save();
        }
        return form.ModalResult() == mrOk ? mrOk : mrCancel;
    };
    page.ViewAssociation();
    page.NewAssociation();
    // The viewed association comes first with its stored name, then the new one with an empty
    // name, which also proves that each opened once.
    EXPECT_EQ(
        opened,
        (QStringList{Scalar(QStringLiteral(
                                "SELECT COMPANY_NAME FROM CORPORATE_ASSOCIATION WHERE corporate_data_config_id = '%1'")
                                .arg(Westshire)),
                     QString()}));
    // Fetched again because the list has been reloaded and the grid may hold another dataset by
    // now.
    rows = page.grdAssociations->DataSet();
    EXPECT_EQ(rows->RecordCount(), before + 1);
    EXPECT_TRUE(rows->Locate(QStringLiteral("COMPANY_NAME"), QStringLiteral("NORTHAM FLEET")));
    EXPECT_EQ(rows->FieldByName(QStringLiteral("GIVEN_ID"))->AsString(), QStringLiteral("NF-1"));
}

} // namespace
