/*
 * Follows a note on its way out by email: the address list is checked, an address is proposed from
 * the note's entity, the choose window is answered, and the server either writes a mail to the
 * outbox folder or refuses. FormAnswers plays the user inside the window, and MessageAnswers
 * supplies the replies to the message boxes in the order they appear. The sending tests first
 * register INoteEmail and set a default sender address, then compare the messages shown, the mail
 * files and the client's stored address.
 */
#include "RecordsFixture.h"

#include "Source/records/UfrmChooseEMail.h"
#include "Source/records/uNote.h"
#include "Source/records/uEmailNoteServiceHelper.h"
#include "Source/records/uNoteEmail.h"
#include "Source/records/uNoteUIManager.h"
#include "Source/records/uNotesManager.h"
#include "Source/uimanagers/uQuorvelUIManager.h"

#include <QCheckBox>
#include <QDirIterator>
#include <QFile>
#include <QLineEdit>
#include <QScopeGuard>

#include <memory>

namespace {

using NoteEmailTest = RecordsTest;

TEST_F(NoteEmailTest, TheAddressListCheckTakesEitherCaseAndLongTopLevelLabels)
{
    const struct
    {
        const char* Text;
        bool Passes;
        const char* Cleaned;
    } cases[] = {
        {"anna@example.org, sam@example.co.uk", true, "anna@example.org,sam@example.co.uk"},
        {"Anna.Parker@Example.ORG", true, "Anna.Parker@Example.ORG"},
        {"desk@hire.company", true, "desk@hire.company"},
        {"", false, ""},
        {" , ", false, ""},
        {"anna at example", false, ""},
        {"anna@example.c", false, ""},
        {"anna@example.org,sam@", false, ""},
    };
    for (const auto& c : cases) {
        QString cleaned;
        EXPECT_EQ(TfrmChooseEMail::CheckAddressList(QString::fromLatin1(c.Text), cleaned), c.Passes) << c.Text;
        // The cleaned text counts only for an accepted list; what a refused one leaves in it is
        // not checked.
        if (c.Passes)
            EXPECT_EQ(cleaned, QString::fromLatin1(c.Cleaned)) << c.Text;
    }
}

TEST_F(NoteEmailTest, TheProposedAddressComesFromTheClientBookingOrInvoiceOfTheNote)
{
    const struct
    {
        int Kind;
        const char* Key;
        bool CanStore;
        const char* Address;
    } cases[] = {
        {nekVehicle, "NM21ABC", false, ""},
        {nekClient, "#C1001", true, "anna.parker@example.org"},
        {nekCredit, "#DEMO-INV1", true, "accounts@northam-logistics.example"},
        {nekInvoice, "#DEMO-INV1", true, "accounts@northam-logistics.example"},
    };
    for (const auto& c : cases) {
        // Both outputs start with wrong values, so a call that leaves them untouched fails. For
        // the vehicle, canStore starts as true and must come back false, and "stale" must become
        // empty.
        bool canStore = !c.CanStore;
        QString address = QStringLiteral("stale");
        TNoteEmail::FindNoteEntityEmailAddress(c.Kind, QString::fromLatin1(c.Key), canStore, address);
        EXPECT_EQ(canStore, c.CanStore) << c.Kind;
        EXPECT_EQ(address, QString::fromLatin1(c.Address)) << c.Kind;
    }
    // The way back takes the same route: the credit key #DEMO-INV1 leads to client #C1002, and
    // that client's row receives the new address.
    TNoteEmail::UpdateNoteEntityEmailAddress(nekCredit, QStringLiteral("ap@northam-logistics.example"),
                                             QStringLiteral("#DEMO-INV1"));
    EXPECT_EQ(Rows(QStringLiteral("select \"EMail\" from \"Client\" where \"Client No\" = '#C1002'")),
              QStringLiteral("ap@northam-logistics.example"));
}

TEST_F(NoteEmailTest, ASentNoteReachesTheOutboxWithItsFiles)
{
    // Kept in a named local until the end of the test, so that the INoteEmail factory is
    // registered when EmailNoteByKey runs.
    const TRegistration noteEmailRegistration =
        TUIManagerRegistry::Register<INoteEmail>([] { return TNoteEmail::GetInstance(); });
    // No site address is known here: the company's default sender is taken.
    Exec(QStringLiteral("delete from configuration where configuration_name = 'EMAIL_DEFAULT_FROM_EMAIL_ADDRESS'"));
    // The delete before it makes this the only row of that name, whatever the fixture put there.
    Exec(
        QStringLiteral("insert into configuration (configuration_name, configuration_value) values "
                       "('EMAIL_DEFAULT_FROM_EMAIL_ADDRESS', "
                       "'desk@hire.company')"));
    std::unique_ptr<TNote> note(NotesManager()->InsertNote(QStringLiteral("Licence seen"), QStringLiteral("#C1001"),
                                                           QStringLiteral("Client"), QStringLiteral("HQ"), true,
                                                           QStringLiteral("nt-1")));
    const QString noteKey = note->GetFieldAsString(note->GetKeyFieldName());
    // The file belongs to the note through RELATED_ITEM_ID together with the type 'NOTE'. Having a
    // file is what brings up the attachment question answered below.
    Exec(QStringLiteral("insert into FILE_ATTACHMENT (FILE_ATTACHMENT_ID, FILE_ATTACHMENT_NAME, RELATED_ITEM_ID, "
                        "RELATED_ITEM_TYPE, "
                        "FILE_ATTACHMENT_BLOB) values ('fa-1', 'licence.txt', :note, 'NOTE', :data)"),
         {noteKey, QByteArray("scanned licence")});
    QString proposed;
    // The proposal has to be read before the field is overwritten. The new text has mixed case and
    // a blank after the comma, to show that the sent message names the cleaned list. The form's
    // own ModalResult is returned, so the answer depends on what Ok() made of the address.
    FormAnswers[QStringLiteral("frmChooseEMail")] = [&](TForm& AForm) {
        auto& form = static_cast<TfrmChooseEMail&>(AForm);
        proposed = form.edtTo->text();
        form.edtTo->setText(QStringLiteral("Anna.Parker@Example.org, desk@hire.company"));
        form.Ok();
        return form.ModalResult();
    };
    // One reply for each message box, in order: yes to the attachments, then OK to the notice that
    // the mail was sent. Messages() joins the texts with a bar.
    MessageAnswers = {mrYes, mrOk};
    TNoteUIManager::EmailNoteByKey(noteKey);
    EXPECT_EQ(proposed, QStringLiteral("anna.parker@example.org"));
    EXPECT_EQ(Messages(), QStringLiteral("Would you like to include attachments in email?|"
                                         "EMail sent to Anna.Parker@Example.org,desk@hire.company"));
    QStringList mails;
    for (QDirIterator it(Folder(QStringLiteral("outbox")), {QStringLiteral("*.eml")}); it.hasNext();) {
        QFile file(it.next());
        EXPECT_TRUE(file.open(QIODevice::ReadOnly));
        mails.append(QString::fromUtf8(file.readAll()));
    }
    // An assertion, because mails[0] below needs an entry. Two recipients still make a single mail
    // file.
    ASSERT_EQ(mails.size(), 1);
    EXPECT_TRUE(mails[0].contains(QStringLiteral("desk@hire.company")));
    EXPECT_TRUE(mails[0].contains(QStringLiteral("licence.txt")));

    // A note that is gone is refused by the server and nothing more is sent.
    m_presenter.Messages.clear();
    Exec(QStringLiteral("delete from notes_history where notes_history_pkey = :note"), {noteKey});
    QString error;
    // Called without the windows in between, so the refusal arrives as a false result and a text
    // in error, not as a message box.
    EXPECT_FALSE(EmailNoteServiceHelper()->EmailNote(noteKey, QStringLiteral("anna.parker@example.org"), error, false,
                                                     false, true, true, QStringLiteral("s"), QStringLiteral("b"),
                                                     QStringLiteral("desk@hire.company")));
    EXPECT_EQ(error, QStringLiteral("Note \"%1\" not found").arg(noteKey));
}

// A typed address is kept on the client only once a message reached it: a note that went
// while the dialog was open is refused by the server and the client keeps its address.
TEST_F(NoteEmailTest, ANewAddressIsStoredOnlyAfterTheMessageWasSent)
{
    const TRegistration noteEmailRegistration =
        TUIManagerRegistry::Register<INoteEmail>([] { return TNoteEmail::GetInstance(); });
    Exec(QStringLiteral("delete from configuration where configuration_name = 'EMAIL_DEFAULT_FROM_EMAIL_ADDRESS'"));
    Exec(
        QStringLiteral("insert into configuration (configuration_name, configuration_value) values "
                       "('EMAIL_DEFAULT_FROM_EMAIL_ADDRESS', "
                       "'desk@hire.company')"));
    // Despite its name this holds a query, run after each case to read the client's stored
    // address.
    const QString address = QStringLiteral("select \"EMail\" from \"Client\" where \"Client No\" = '#C1001'");
    // The refused case has to come first: it expects the original address, which the sent case
    // replaces for good. Only the refused text has a %1 for the note key; arg() returns the other
    // text unchanged.
    const struct
    {
        const char* Title;
        bool NoteGoesMeanwhile;
        const char* Stored;
        const char* Shown;
    } cases[] = {
        {"refused", true, "anna.parker@example.org", "Note \"%1\" not found"},
        {"sent", false, "anna.new@example.org", "EMail sent to anna.new@example.org"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Title);
        std::unique_ptr<TNote> note(NotesManager()->InsertNote(QStringLiteral("Address check"),
                                                               QStringLiteral("#C1001"), QStringLiteral("Client"),
                                                               QStringLiteral("HQ"), true, QStringLiteral("nt-1")));
        const QString noteKey = note->GetFieldAsString(note->GetKeyFieldName());
        FormAnswers[QStringLiteral("frmChooseEMail")] = [&](TForm& AForm) {
            auto& form = static_cast<TfrmChooseEMail&>(AForm);
            form.edtTo->setText(QStringLiteral("anna.new@example.org"));
            form.chkStoreAddress->setChecked(true);
            // The note disappears after the window has opened and before Ok(), so the address is
            // accepted while the send has no note left to work on.
            if (c.NoteGoesMeanwhile)
                Exec(QStringLiteral("delete from notes_history where notes_history_pkey = :note"), {noteKey});
            form.Ok();
            return form.ModalResult();
        };
        m_presenter.Messages.clear();
        // A single reply is enough: this note has no files, so there is no attachment question,
        // and either outcome shows one message.
        MessageAnswers = {mrOk};
        TNoteUIManager::EmailNoteByKey(noteKey);
        EXPECT_EQ(Messages(), QString::fromLatin1(c.Shown).arg(noteKey));
        EXPECT_EQ(Rows(address), QString::fromLatin1(c.Stored));
    }
}

} // namespace
