/*
 * Drives the template e-mail dialog through ShowSendTemplateEmail, with a callback acting on the
 * form while it is shown. Show passes the fields of a TValues in and the dialog writes its results
 * back, so a test sets the starting values, clicks in the callback and then checks the same
 * object. SetUp leaves four known templates of three types, from which the combo boxes are filled.
 * The address check is also tested on its own, without the form.
 */
#include "ReportsTestSupport.h"

#include "Common/uQuorvelConfigManager.h"
#include "Common/uSharedConfig.h"
#include "Source/reports/fSendTemplateEMail.h"
#include "Source/reports/uTemplateTagValueProviders.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

namespace {

QStringList Items(QComboBox* ABox)
{
    QStringList items;
    for (int i = 0; i < ABox->count(); ++i)
        items << ABox->itemText(i);
    return items;
}

class SendTemplateEMailTest : public TemplatesTest
{
protected:
    void SetUp() override
    {
        TemplatesTest::SetUp();
        if (IsSkipped())
            return;
        // Templates already in the table would change the exact counts and lists the tests
        // compare.
        Sql("delete from EMAIL_TEMPLATE");
        for (const auto& [id, type, name] : {std::tuple{"b-1", "GENERAL_BOOKING", "Friendly"},
                                             std::tuple{"b-2", "GENERAL_BOOKING", "Formal"},
                                             std::tuple{"s-1", "GENERAL_BOOKING_SUBJECT", "Short subject"},
                                             std::tuple{"a-1", "ACCEPT_WEB_BOOKING", "Accepted"}})
            Sql("insert into EMAIL_TEMPLATE (TEMPLATE_ID, TEMPLATE_IDENTIFIER, TEMPLATE_NAME) values (?, ?, ?)",
                {id, type, name});
    }

    struct TValues
    {
        // These are both the dialog's input and its output; after a cancel they must still hold
        // what was set here.
        QString From = "desk@hire.example", To, Text = "typed", SubjectKey, BodyKey;
        bool Store = false, Bcc = true;
    };
    // The dialog shown, AOnForm acting in it.
    bool Show(TValues& AValues, bool AStoreAllowed, std::function<void(TfrmSendTemplateEMail&)> AOnForm,
              const QString& ASubjectType = "GENERAL_BOOKING_SUBJECT", const QString& ABodyType = "GENERAL_BOOKING")
    {
        // The callback returns mrNone so that the result comes from the button it clicked. The
        // cast relies on this being the only form that Show brings up.
        m_dialogs.OnForm = [&](TForm& AForm) {
            AOnForm(static_cast<TfrmSendTemplateEMail&>(AForm));
            return mrNone;
        };
        return ShowSendTemplateEmail(AValues.From, AValues.To, AValues.Store, AValues.Text, AValues.Bcc,
                                     AValues.SubjectKey, AValues.BodyKey, ASubjectType, ABodyType, AStoreAllowed);
    }
};

TEST_F(SendTemplateEMailTest, AddressesAreCheckedEntryByEntryInAnyCase)
{
    const struct
    {
        const char* Text;
        bool Ok;
        const char* Cleaned;
    } cases[] = {
        {"a@b.com; c@d.com", true, "a@b.com,c@d.com"},
        {"a@b.com;", false, "a@b.com,"},
        {"", true, ""},
        {"Info@Example.info", true, "Info@Example.info"},
        {"first.last@mail.example.co.uk", true, "first.last@mail.example.co.uk"},
        {"a@b.com,,c@d.com", false, "a@b.com,,c@d.com"},
        {"a@b", false, "a@b"},
        {"a b@c.com", true, "ab@c.com"},
        {"bad@@c.com;a@b.com", false, "bad@@c.com,a@b.com"},
    };
    for (const auto& c : cases) {
        QString text = QString::fromLatin1(c.Text);
        EXPECT_EQ(TfrmSendTemplateEMail::CheckAddresses(text), c.Ok) << c.Text;
        EXPECT_EQ(text, QString::fromLatin1(c.Cleaned)) << c.Text;
    }
}

TEST_F(SendTemplateEMailTest, TheBoxesOfferTheTypesTemplatesAndDefaultGivesNoKey)
{
    // The shared setting names the template chosen at first, here b-2, so the box opens on
    // "Formal".
    QuorvelConfigManager()->SharedConfigGroup()->SetGeneralBookingEmailTemplateID("b-2");
    TValues values;
    EXPECT_TRUE(Show(values, true, [](TfrmSendTemplateEMail& AForm) {
        // "Default" and the two GENERAL_BOOKING templates; the other types are left out.
        EXPECT_EQ(Items(AForm.cmbEmailBodyTemplate).size(), 3);
        EXPECT_EQ(Items(AForm.cmbEmailBodyTemplate).first(), "Default");
        EXPECT_TRUE(Items(AForm.cmbEmailBodyTemplate).contains("Friendly"));
        EXPECT_EQ(AForm.cmbEmailBodyTemplate->currentText(), "Formal");
        EXPECT_EQ(Items(AForm.cmbEmailSubjectTemplate), QStringList({"Default", "Short subject"}));
        EXPECT_EQ(AForm.cmbEmailSubjectTemplate->currentText(), "Default");
        EXPECT_TRUE(AForm.chkStore->isEnabled());
        // Ticked although Store was passed as false: no To address was given. The next test passes
        // one and finds the box unticked.
        EXPECT_TRUE(AForm.chkStore->isChecked());
        // Index 0 is "Default", which gives an empty key; index 1 is the first real template, s-1.
        AForm.cmbEmailSubjectTemplate->setCurrentIndex(1);
        AForm.edtToAddress->setText("ada@client.example");
        AForm.btnOK->click();
    }));
    EXPECT_EQ(values.SubjectKey, "s-1");
    EXPECT_EQ(values.BodyKey, "b-2");
    EXPECT_EQ(values.To, "ada@client.example");
    EXPECT_TRUE(values.Store);

    // An acceptance: only its own type's templates; the general setting matches none of them.
    TValues accepted;
    EXPECT_TRUE(Show(
        accepted, false,
        [](TfrmSendTemplateEMail& AForm) {
            EXPECT_EQ(Items(AForm.cmbEmailBodyTemplate), QStringList({"Default", "Accepted"}));
            EXPECT_EQ(Items(AForm.cmbEmailSubjectTemplate), QStringList({"Default"}));
            EXPECT_EQ(AForm.cmbEmailBodyTemplate->currentText(), "Default");
            EXPECT_FALSE(AForm.chkStore->isEnabled());
            EXPECT_FALSE(AForm.chkStore->isChecked());
            AForm.btnOK->click();
        },
        "ACCEPT_WEB_BOOKING_SUBJECT", "ACCEPT_WEB_BOOKING"));
    EXPECT_EQ(accepted.BodyKey, "");
    EXPECT_EQ(accepted.SubjectKey, "");
    EXPECT_FALSE(accepted.Store);
}

TEST_F(SendTemplateEMailTest, OkChecksTheAddressesAndKeepsTheSenderUnlessModified)
{
    TValues values;
    values.To = "ada@client.example;";
    EXPECT_TRUE(Show(values, true, [this](TfrmSendTemplateEMail& AForm) {
        EXPECT_FALSE(AForm.edtFromAddress->isEnabled());
        EXPECT_FALSE(AForm.chkStore->isChecked());
        // Not editable: what the box holds is not the sender.
        AForm.edtFromAddress->setText("not an address");
        // The trailing semicolon makes the To address invalid, so this click leaves the dialog
        // open with mrNone and the text as it was typed. The bad sender is not complained about,
        // because its box is disabled.
        AForm.btnOK->click();
        EXPECT_EQ(AForm.ModalResult(), mrNone);
        ASSERT_FALSE(m_dialogs.Messages.isEmpty());
        EXPECT_EQ(m_dialogs.Messages.last().Text, "Invalid To Email Address");
        EXPECT_EQ(AForm.edtToAddress->text(), "ada@client.example;");
        AForm.edtToAddress->setText("Ada@Client.example; bo@client.example");
        AForm.mmoBody->setPlainText("More");
        AForm.btnOK->click();
    }));
    EXPECT_EQ(values.From, "desk@hire.example");
    // Returned in cleaned form: the blank is gone and the separator is a comma, while the letters
    // keep their case.
    EXPECT_EQ(values.To, "Ada@Client.example,bo@client.example");
    EXPECT_EQ(values.Text, "More");

    // The To address is changed before Cancel is clicked, so an empty result shows that edits are
    // written back on OK only.
    TValues cancelled;
    EXPECT_FALSE(Show(cancelled, true, [](TfrmSendTemplateEMail& AForm) {
        AForm.edtToAddress->setText("changed@client.example");
        AForm.btnCancel->click();
    }));
    EXPECT_EQ(cancelled.To, "");
}

TEST_F(SendTemplateEMailTest, AModifiedSenderIsCheckedAndReturned)
{
    TValues values;
    values.To = "ada@client.example";
    EXPECT_TRUE(Show(values, true, [this](TfrmSendTemplateEMail& AForm) {
        // The secured step as the password check allows it.
        AForm.edtFromAddress->setEnabled(true);
        // The blank is removed, but the semicolon leaves an empty second entry, so an enabled
        // sender box is checked by the same rule as the To address.
        AForm.edtFromAddress->setText("Desk@Hire.example ;");
        AForm.btnOK->click();
        EXPECT_EQ(m_dialogs.Messages.last().Text, "Invalid From Email Address");
        AForm.edtFromAddress->setText("Desk@Hire.example");
        AForm.btnOK->click();
    }));
    EXPECT_EQ(values.From, "Desk@Hire.example");
}

} // namespace
