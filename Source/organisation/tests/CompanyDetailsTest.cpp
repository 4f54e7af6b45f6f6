/*
 * Exercises the company record from the data object up to the form that edits it. The tests load a
 * TCompanyDetails through Load, change it through its datasets, a frame or a form, and read the
 * stored columns back by SQL, so that a value held only in memory cannot pass for a saved one.
 * Tests that build a frame or form run on the fixture with the lookup cache, the others on the
 * plain one. Messages are cleared just before the action under test, so the last one belongs to
 * it.
 */
#include "OrganisationFixture.h"

#include "Source/organisation/UfrmCompanyDetails.h"
#include "Source/organisation/fraCompanyDetails.h"
#include "Source/organisation/uAddress.h"
#include "Source/organisation/uCompanyDetails.h"
#include "Source/organisation/uContact.h"
#include "Source/organisation/uSite.h"
#include "memtable/Field.h"
#include "memtable/kbmMemTable.h"
#include "ui/DBCtrls.h"

#include <QAction>

namespace {

// A newly made contact must carry this key in COMPANY_PKEY, so it has to match the company in the
// demonstration rows.
const QString Company = QStringLiteral("QVDEMO-COMPANY-0001");

// Makes and loads a new object at each call, so a second call shows what is stored and not what an
// earlier object held. A failed load leaves as an exception. The caller owns the result; the
// frames and forms that take its raw pointer are declared after it and so are destroyed first.
std::unique_ptr<TCompanyDetails> Load(bool ABankRequired = false)
{
    std::unique_ptr<TCompanyDetails> details = CompanyDetailsManager()->NewCompanyDetails();
    details->LoadCompanyDetails(ABankRequired);
    return details;
}

TEST_F(OrganisationTest, FirstLoadMakesTheBankAddressAndTheRegistrationContact)
{
    // Without a stored contact key the load has to make a contact instead of finding one.
    Sql(QStringLiteral("UPDATE COMPANY_DETAILS SET KTN_REGISTRATION_CONTACT_PKEY = NULL"));
    const QString addresses = QStringLiteral("SELECT COUNT(*) FROM ADDRESS");
    const QString before = Scalar(addresses);
    std::unique_ptr<TCompanyDetails> details = Load();
    EXPECT_EQ(details->GetFieldAsString(QStringLiteral("VAT_NO")), QStringLiteral("GB 123 4567 89"))
        << "the head office's";
    const QString bankKey = details->GetFieldAsString(QStringLiteral("BANK_ADDRESS_PKEY"));
    // 36 characters is a GUID as text: 32 digits and four hyphens, no braces.
    EXPECT_EQ(bankKey.size(), 36);
    EXPECT_EQ(details->BankAddress()->GetPkey(), bankKey);
    TContact* contact = details->Contact();
    // The company column and the contact object must agree on the key, or the saved company would
    // point at no contact.
    const QString contactKey = details->GetFieldAsString(QStringLiteral("KTN_REGISTRATION_CONTACT_PKEY"));
    EXPECT_EQ(contact->GetPkey(), contactKey);
    EXPECT_EQ(contact->GetFieldAsString(QStringLiteral("COMPANY_PKEY")), Company);
    // The new contact is tied to the head office from the first load, before anybody has typed its
    // details.
    EXPECT_EQ(contact->GetFieldAsString(QStringLiteral("BASED_AT_ADDRESS_PKEY")),
              details->HeadOffice()->GetKTNLocationUUID());
    EXPECT_TRUE(contact->GetFieldAsBoolean(QStringLiteral("CONTACT_ACTIVE")));
    EXPECT_EQ(Scalar(addresses), before) << "nothing is stored before the save";

    contact->SetFieldValue(QStringLiteral("FIRST_NAME"), QStringLiteral("Dana"));
    contact->SetFieldValue(QStringLiteral("LAST_NAME"), QStringLiteral("Webb"));
    contact->SetFieldValue(QStringLiteral("PHONE_NO"), QStringLiteral("01632 960099"));
    contact->SetFieldValue(QStringLiteral("EMAIL_ADDRESS"), QStringLiteral("dana.webb@quorvel-hire.example"));
    // One Save on the company also writes the bank address and the contact. Both are looked up
    // below by the keys given out at load, which shows that the rows were inserted and that their
    // keys did not change on the way.
    details->Save();
    EXPECT_EQ(Scalar(QStringLiteral("SELECT COUNT(*) FROM ADDRESS WHERE ADDRESS_ID = '%1'").arg(bankKey)),
              QStringLiteral("1"));
    EXPECT_EQ(Scalar(QStringLiteral("SELECT KTN_REGISTRATION_CONTACT_PKEY FROM COMPANY_DETAILS")), contactKey);
    EXPECT_EQ(Scalar(QStringLiteral("SELECT LAST_NAME FROM CONTACTS WHERE CONTACTS_PKEY = '%1'").arg(contactKey)),
              QStringLiteral("Webb"));
    // The head office's number, seen in the object at load, must be in the company row after the
    // save.
    EXPECT_EQ(Scalar(QStringLiteral("SELECT VAT_NO FROM COMPANY_DETAILS")), QStringLiteral("GB 123 4567 89"));
}

// Text goes into the _DECODED fields of the memory table and is stored enciphered in the columns
// of the same names without that ending.
TEST_F(OrganisationTest, BankFieldsAreStoredEncipheredAndReadBack)
{
    const QString keyQuery = QStringLiteral(
        "SELECT configuration_value FROM secret_setting WHERE configuration_name = "
        "'COMPANY_BANK_DETAILS_KEY'");
    // Read before the first load, so that the comparison after the save can show that the key was
    // not replaced.
    const QString key = Scalar(keyQuery);
    EXPECT_FALSE(key.isEmpty()) << "made by the server";
    {
        // The inner block ends this object's life before the columns are read, so the later load
        // cannot draw on its memory table.
        std::unique_ptr<TCompanyDetails> details = Load();
        TkbmMemTable* bank = details->BankDetails();
        EXPECT_EQ(bank->FieldByName(QStringLiteral("BANK_NAME_DECODED"))->AsString(), QString()) << "empty stays empty";
        // The row is put into edit state before its fields are set. No Post follows, so Save has
        // to take in the pending changes itself.
        bank->Edit();
        bank->FieldByName(QStringLiteral("BANK_NAME_DECODED"))->SetAsString(QStringLiteral("Northam Savings Bank"));
        bank->FieldByName(QStringLiteral("ACCOUNT_NAME_DECODED"))
            ->SetAsString(QStringLiteral("Quorvel Vehicle Hire Ltd"));
        // Left empty on purpose: the stored column must still hold something, and reading it back
        // must give an empty string again.
        bank->FieldByName(QStringLiteral("SORT_CODE_DECODED"))->SetAsString(QString());
        bank->FieldByName(QStringLiteral("ACCOUNT_NO_DECODED"))->SetAsString(QStringLiteral("12345678"));
        details->Save();
    }
    const TResultSet stored =
        Sql(QStringLiteral("SELECT BANK_NAME, ACCOUNT_NAME, SORT_CODE, ACCOUNT_NO FROM COMPANY_DETAILS"));
    // An assertion and not an expectation, because the loop below reads the first row and must not
    // run without it.
    ASSERT_EQ(stored.Rows.size(), 1);
    // Keeps the order of the SELECT list above and of the decoded names below, since one index
    // pairs all three.
    const QStringList typed{QStringLiteral("Northam Savings Bank"), QStringLiteral("Quorvel Vehicle Hire Ltd"),
                            QString(), QStringLiteral("12345678")};
    for (int i = 0; i < typed.size(); ++i) {
        const QString column = stored.Rows[0].value(i).toString();
        EXPECT_FALSE(column.isEmpty()) << i << ": an empty value is enciphered too";
        EXPECT_NE(column, typed[i]) << i;
        // Checked on all four columns, so it also catches the account number inside a longer value
        // or in the wrong column.
        EXPECT_FALSE(column.contains(QStringLiteral("12345678"))) << i;
    }
    EXPECT_NE(stored.Rows[0].value(0), stored.Rows[0].value(2)) << "a fresh nonce for every value";
    EXPECT_EQ(Scalar(keyQuery), key) << "the client makes no key";
    // A count of 0 shows that loading and saving put no copy of the key into the configuration
    // table.
    EXPECT_EQ(Scalar(QStringLiteral(
                  "SELECT COUNT(*) FROM configuration WHERE configuration_name = 'COMPANY_BANK_DETAILS_KEY'")),
              QStringLiteral("0"));

    // Deciphers from the stored columns and so completes the round trip; index 2 is the sort code
    // that was left empty.
    std::unique_ptr<TCompanyDetails> again = Load();
    const char* decoded[] = {"BANK_NAME_DECODED", "ACCOUNT_NAME_DECODED", "SORT_CODE_DECODED", "ACCOUNT_NO_DECODED"};
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(again->BankDetails()->FieldByName(QString::fromLatin1(decoded[i]))->AsString(), typed[i])
            << decoded[i];

    // One altered column is enough to make the whole load fail, although the other three are still
    // as Save wrote them.
    Sql(QStringLiteral("UPDATE COMPANY_DETAILS SET ACCOUNT_NO = 'bm90IGEgY2lwaGVyIHRleHQgYXQgYWxs'"));
    EXPECT_THROW(Load(), ECompanyDetailsManager) << "altered cipher text is refused, not shown";
    Sql(QStringLiteral("DELETE FROM COMPANY_DETAILS"));
    try {
        Load();
        // Reached only when Load returns; without it a missing exception would let the test pass
        // unnoticed.
        ADD_FAILURE() << "no company row";
    } catch (const ECompanyDetailsManager& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Unable to load Company Details: Cannot create CompanyDetails rercord"));
    }
}

// Validate works on the text in the editors, so the cases need no save between them.
TEST_F(OrganisationWithCacheTest, FrameValidationGathersItsMessages)
{
    std::unique_ptr<TCompanyDetails> details = Load();
    TframeCompanyDetails frame;
    frame.Setup(details.get());
    // The stored record has to pass first; otherwise the failures below could come from the data
    // and not from the text set here.
    EXPECT_TRUE(frame.Validate().Ok) << frame.Validate().Message.toStdString();
    const struct
    {
        const char* Company;
        const char* Contact;
        const char* Message;
    } cases[] = {
        {"bad@", "alison.marsh@quorvel-hire.example", "Company Email Address is invalid"},
        {"info@quorvel-hire.example", "alison", "Contact Email Address is invalid"},
        {"bad", "worse", "Company Email Address is invalid, Contact Email Address is invalid"},
    };
    // Both editors are set in each case, so no address is left over from the one before. With
    // "bad" and "worse" the two messages are joined by a comma and a blank, the company's first.
    for (const auto& c : cases) {
        frame.edtEmailAddress->setText(QString::fromLatin1(c.Company));
        frame.edtContactEmail->setText(QString::fromLatin1(c.Contact));
        const TValidationResult result = frame.Validate();
        EXPECT_FALSE(result.Ok) << c.Message;
        EXPECT_EQ(result.Message, QString::fromLatin1(c.Message));
    }
    // With both addresses valid again, the emptied name is the one thing left to report.
    frame.edtEmailAddress->setText(QStringLiteral("info@quorvel-hire.example"));
    frame.edtContactEmail->setText(QStringLiteral("alison.marsh@quorvel-hire.example"));
    frame.edtCompanyName->clear();
    EXPECT_EQ(frame.Validate().Message, QStringLiteral("Please check mandatory Fields"));
}

TEST_F(OrganisationWithCacheTest, AnInvalidRecordIsNeitherStoredNorSentForRegistration)
{
    std::unique_ptr<TCompanyDetails> details = Load();
    TfrmCompanyDetails form(details.get());
    // Mode 2 is the one in which the next test finds the Register action visible.
    form.ShowDetails(2);
    form.frameCompanyDetails->edtEmailAddress->setText(QStringLiteral("info at quorvel"));
    m_presenter.Messages.clear();
    form.Register();
    ASSERT_FALSE(m_presenter.Messages.isEmpty());
    // Compared with the frame's own answer, which shows that the form passes that text on
    // unchanged.
    EXPECT_EQ(m_presenter.Messages.last().Text, form.frameCompanyDetails->Validate().Message);
    EXPECT_EQ(Scalar(QStringLiteral("SELECT COUNT(*) FROM KTN_UPLOAD_QUEUE WHERE REQUEST_KIND = 'register'")),
              QStringLiteral("0"));
    EXPECT_NE(Scalar(QStringLiteral("SELECT COMPANY_EMAIL_ADDRESS FROM COMPANY_DETAILS")),
              QStringLiteral("info at quorvel"));
    // A result other than mrOk keeps the caller from taking the refused registration as done.
    EXPECT_NE(form.ModalResult(), mrOk);
}

TEST_F(OrganisationWithCacheTest, RegisteringWithTheBrokerNetworkStoresStatusThree)
{
    const QString status =
        QStringLiteral("SELECT configuration_value FROM configuration WHERE configuration_name = 'KTN_STATUS'");
    std::unique_ptr<TCompanyDetails> details = Load();
    TfrmCompanyDetails form(details.get());
    form.ShowDetails(2);
    EXPECT_EQ(form.Caption(), QStringLiteral("Kettonway Registration Details"));
    EXPECT_TRUE(form.actRegister->isVisible()) << "not yet registered";
    m_presenter.Messages.clear();
    form.Register();
    // Guards the call to last(), which needs a list that is not empty.
    ASSERT_FALSE(m_presenter.Messages.isEmpty());
    EXPECT_EQ(
        m_presenter.Messages.last().Text,
        QStringLiteral("You have successfully applied to join KTN.  A representative will be in contact shortly"));
    EXPECT_EQ(Scalar(status), QStringLiteral("3"));
    EXPECT_EQ(Scalar(QStringLiteral("SELECT COUNT(*) FROM KTN_UPLOAD_QUEUE WHERE REQUEST_KIND = 'register'")),
              QStringLiteral("1"));
    EXPECT_EQ(form.ModalResult(), mrOk);

    // A second form on the same object has to find out from the stored status that registration is
    // done, not from the first form.
    TfrmCompanyDetails registered(details.get());
    registered.ShowDetails(2);
    EXPECT_FALSE(registered.actRegister->isVisible()) << "status 3 offers no registration";
    m_presenter.Messages.clear();
    // At status 3 an ordinary save also queues a request. It has its own kind, register_update, so
    // it is counted apart from the first registration.
    registered.SaveDetails();
    ASSERT_FALSE(m_presenter.Messages.isEmpty());
    EXPECT_EQ(m_presenter.Messages.last().Text, QStringLiteral("Update Successful"));
    EXPECT_EQ(Scalar(QStringLiteral("SELECT COUNT(*) FROM KTN_UPLOAD_QUEUE WHERE REQUEST_KIND = 'register_update'")),
              QStringLiteral("1"));

    TfrmCompanyDetails plain(details.get());
    plain.ShowDetails(1);
    EXPECT_FALSE(plain.actRegister->isVisible());
    // Mode 0 is refused with an exception, unlike the modes 1 and 2 used above.
    EXPECT_THROW(plain.ShowDetails(0), Exception);
}

} // namespace
