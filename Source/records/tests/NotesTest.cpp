/*
 * Checks the note object and its manager against the test server: inserting, adding lines,
 * changing status, user or site, loading by entity and building the email text. Most tests insert
 * a note through the manager, change it with setters and Save or with one of the update methods,
 * and then read the table directly to see what really arrived. A fixed clock makes the time stamps
 * in the note text predictable. The rules around visibility, company and editing are read from the
 * object itself, without saving.
 */
#include "RecordsFixture.h"

#include "Common/uGeneralSettingsConfigGroup.h"
#include "Source/records/uNote.h"
#include "Source/records/uNotesManager.h"
#include "memtable/DataSet.h"

#include <memory>

namespace {

class NotesTest : public RecordsTest
{
protected:
    void SetUp() override
    {
        RecordsTest::SetUp();
        // The manager gets the fixed clock here. A TNote declared directly in a test needs its own
        // Clock, as the update tests show.
        NotesManager()->Clock = [this] { return m_now; };
    }

    // The caller owns the note returned, and dropping it leaves the stored row in place. The text
    // "First line" is what the expected texts of the update tests begin with.
    std::unique_ptr<TNote> Insert(const QString& AEntityKey, const QString& AKind = QStringLiteral("Booking"))
    {
        return std::unique_ptr<TNote>(NotesManager()->InsertNote(QStringLiteral("First line"), AEntityKey, AKind,
                                                                 QStringLiteral("HQ"), true, QStringLiteral("nt-1")));
    }

    // Counts the sync rows waiting for one note. The empty result is handled first because
    // splitting an empty string still yields one element, which would count as 1.
    int SyncRows(const QString& ANoteKey)
    {
        const QString rows =
            Rows(QStringLiteral("select ID from DATA_SYNC where ENTITY_NAME = 'BROKER_NOTE_SYNC' and ENTITY_ID = '%1'")
                     .arg(ANoteKey));
        if (rows.isEmpty())
            return 0;
        EXPECT_FALSE(rows.split(u';').contains(QStringLiteral("-1"))) << "the server replaces the -1 key";
        return int(rows.split(u';').size());
    }

    TDateTime m_now = EncodeDateTime(2025, 6, 1, 10, 15, 30, 0);
};

TEST_F(NotesTest, InsertNoteStoresTheExactKindAndTwoKeys)
{
    // The kind is trimmed and matched whole, whatever its case; a text that is no known kind is
    // stored as BOOKING. So "CLIENT_MOD" becomes BOOKING here, although EntityKindOf, which goes
    // by parts of the text, reads it as a client.
    const struct
    {
        const char* Kind;
        const char* Stored;
    } cases[] = {{"Vehicle ", "VEHICLE"}, {"Booking", "BOOKING"},    {"client", "CLIENT"},    {" INVOICE", "INVOICE"},
                 {"Credit", "CREDIT"},    {"CLIENT_MOD", "BOOKING"}, {"anything", "BOOKING"}, {"", "BOOKING"}};
    for (const auto& c : cases) {
        std::unique_ptr<TNote> note = Insert(QStringLiteral("E1"), QString::fromLatin1(c.Kind));
        // Key and reference number are drawn separately and must differ.
        EXPECT_NE(note->GetReferenceNo(), note->GetPkey()) << c.Kind;
        EXPECT_EQ(Rows(QStringLiteral(
                           "select entity_name, entity_pkey, reference_no, taken_at_site_details_id, note_visibility, "
                           "alert_on_enter_object from notes_history where notes_history_pkey = '%1'")
                           .arg(note->GetPkey())),
                  QStringLiteral("%1|E1|%2|HQ|0|0").arg(QString::fromLatin1(c.Stored), note->GetReferenceNo()))
            << c.Kind;
    }
}

TEST_F(NotesTest, InsertNoteFailureIsReportedWithTheInnerMessage)
{
    // One insert takes two keys from the series, the note's own and its reference number, hence
    // the step back by 2.
    std::unique_ptr<TNote> first = Insert(QStringLiteral("E1"));
    // The key series hands out the same keys again: the server refuses the second note.
    TTestApplication::s_next -= 2;
    try {
        std::unique_ptr<TNote> second = Insert(QStringLiteral("E1"));
        FAIL() << "a second note was stored under the same key";
    } catch (const ENotesManager& e) {
        EXPECT_TRUE(e.Message().startsWith(QStringLiteral("Unable to Insert Note: \""))) << e.Message().toStdString();
    }
    // The refused insert left nothing behind.
    EXPECT_EQ(Rows(QStringLiteral("select count(*) from notes_history")), QStringLiteral("1"));
}

TEST_F(NotesTest, EntityKindByPrefix)
{
    // Unlike the kind given to InsertNote, the text may hold more than the kind's name. Credit
    // wins over invoice: "CREDIT INVOICE" gives 5, not 4, and "SALES CREDIT NOTE" shows that the
    // word need not come first. A text without a known kind gives 0.
    const struct
    {
        const char* Text;
        int Kind;
    } cases[] = {{"CLIENT_MOD", 3},
                 {" vehicle details", 2},
                 {"BOOKING_CANCEL", 1},
                 {"SALES CREDIT NOTE", 5},
                 {"CREDIT INVOICE", 5},
                 {"INVOICE", 4},
                 {"", 0},
                 {"PAYMENT", 0}};
    for (const auto& c : cases)
        EXPECT_EQ(TNotesManager::EntityKindOf(QString::fromLatin1(c.Text)), c.Kind) << c.Text;
}

TEST_F(NotesTest, UpdateNoteAppendsItsHistoryLines)
{
    // An update holds a key, the old text and the new text. For a user the key is what gets stored
    // and the texts appear in the history line; for a status the new text is stored.
    const TNotePropertyUpdate sameStatus(QStringLiteral("STATUS"), QStringLiteral("NEW"), QStringLiteral("NEW"));
    const TNotePropertyUpdate newStatus(QStringLiteral("STATUS"), QStringLiteral("NEW"), QStringLiteral("IN PROGRESS"));
    const TNotePropertyUpdate toAnn(QStringLiteral("u-ann"), QString(), QStringLiteral("Ann Smith"));
    const TNotePropertyUpdate annToBob(QStringLiteral("u-bob"), QStringLiteral("Ann Smith"),
                                       QStringLiteral("Bob Jones"));
    const TNotePropertyUpdate sameUser(QStringLiteral("u-ann"), QStringLiteral("Ann Smith"),
                                       QStringLiteral("Ann Smith"));
    // An empty key together with an empty new text takes the user away and gives the "unassigned
    // from" line.
    const TNotePropertyUpdate unassign(QString(), QStringLiteral("Ann Smith"), QString());
    const TNotePropertyUpdate toSite(QStringLiteral("BR"), QString(), QStringLiteral("Branch"));
    // Lines is what must follow "First line" in the stored text. A null update leaves that
    // property alone, and one whose old and new text are equal writes no line. The header stands
    // first, with no "name : " part when the author is empty; the property lines follow, status
    // before site, and the added text comes last.
    const struct
    {
        const char* Name;
        const char* Author;
        const TNotePropertyUpdate* Status;
        const TNotePropertyUpdate* User;
        const TNotePropertyUpdate* Site;
        const char* StartUser;
        const char* Lines;
        const char* Status_;
        const char* UserAfter;
    } cases[] = {
        {"text only", "Ann", nullptr, nullptr, nullptr, "", "\r\n\r\nAnn : 01/06/2025 10:15:30\r\nmore", "NEW", ""},
        {"no author", "", nullptr, nullptr, nullptr, "", "\r\n\r\n01/06/2025 10:15:30\r\nmore", "NEW", ""},
        {"equal status", "Ann", &sameStatus, nullptr, nullptr, "", "\r\n\r\nAnn : 01/06/2025 10:15:30\r\nmore", "NEW",
         ""},
        {"status", "Ann", &newStatus, nullptr, nullptr, "",
         "\r\n\r\nAnn : 01/06/2025 10:15:30\r\nStatus Update from NEW to IN PROGRESS\r\nmore", "IN PROGRESS", ""},
        {"first user", "Ann", nullptr, &toAnn, nullptr, "",
         "\r\n\r\nAnn : 01/06/2025 10:15:30\r\nUser changed to Ann Smith\r\nmore", "NEW", "u-ann"},
        {"other user", "Ann", nullptr, &annToBob, nullptr, "u-ann",
         "\r\n\r\nAnn : 01/06/2025 10:15:30\r\nUser changed from Ann Smith to Bob Jones\r\nmore", "NEW", "u-bob"},
        {"same user", "Ann", nullptr, &sameUser, nullptr, "u-ann", "\r\n\r\nAnn : 01/06/2025 10:15:30\r\nmore", "NEW",
         "u-ann"},
        {"unassigned", "Ann", nullptr, &unassign, nullptr, "u-ann",
         "\r\n\r\nAnn : 01/06/2025 10:15:30\r\nNote has been unassigned from Ann Smith\r\nmore", "NEW", ""},
        {"site", "Ann", &newStatus, nullptr, &toSite, "",
         "\r\n\r\nAnn : 01/06/2025 10:15:30\r\nStatus Update from NEW to IN PROGRESS\r\nSite changed to Branch\r\nmore",
         "IN PROGRESS", ""},
    };
    for (const auto& c : cases) {
        // Each case gets a fresh note, saved with its starting status and user, so no line from an
        // earlier case can appear in the text.
        std::unique_ptr<TNote> inserted = Insert(QStringLiteral("E2"));
        inserted->SetNoteStatus(QStringLiteral("NEW"));
        inserted->SetAssignedToUserID(QString::fromLatin1(c.StartUser));
        inserted->Save();
        // Loaded anew by key, so the update starts from the stored row and not from the object
        // that inserted it.
        TNote note;
        note.Clock = [this] { return m_now; };
        note.LoadByKey(inserted->GetPkey());
        note.UpdateNote(QStringLiteral("more"), QString::fromLatin1(c.Author), c.Status, c.User, c.Site);
        EXPECT_EQ(
            Rows(QStringLiteral(
                     "select note, note_status, assigned_to_user_id from notes_history where notes_history_pkey = '%1'")
                     .arg(note.GetPkey())),
            QStringLiteral("First line%1|%2|%3")
                .arg(QString::fromLatin1(c.Lines), QString::fromLatin1(c.Status_), QString::fromLatin1(c.UserAfter)))
            << c.Name;
    }
}

// Two users add to one note they both loaded: the lines of each are kept, in the order saved,
// and the second user's other changes are stored with them.
TEST_F(NotesTest, TwoWritersOfOneNoteKeepBothTheirLines)
{
    std::unique_ptr<TNote> inserted = Insert(QStringLiteral("E3"));
    // The old status is empty, which explains the two blanks in "from  to" below.
    const TNotePropertyUpdate newStatus(QStringLiteral("STATUS"), QStringLiteral(""), QStringLiteral("IN PROGRESS"));
    TNote ann, bob;
    // Both copies are loaded before either is saved. Bob's copy therefore lacks Ann's lines, and
    // his save must add to the stored text instead of replacing it with his own.
    for (TNote* note : {&ann, &bob}) {
        note->Clock = [this] { return m_now; };
        note->LoadByKey(inserted->GetPkey());
    }
    ann.UpdateNote(QStringLiteral("from Ann"), QStringLiteral("Ann"), nullptr, nullptr, nullptr);
    bob.UpdateNote(QStringLiteral("from Bob"), QStringLiteral("Bob"), &newStatus, nullptr, nullptr);
    EXPECT_EQ(Rows(QStringLiteral("select note, note_status from notes_history where notes_history_pkey = '%1'")
                       .arg(inserted->GetPkey())),
              QStringLiteral(
                  "First line\r\n\r\nAnn : 01/06/2025 10:15:30\r\nfrom Ann"
                  "\r\n\r\nBob : 01/06/2025 10:15:30\r\nStatus Update from  to IN PROGRESS\r\nfrom Bob|IN PROGRESS"));

    // Text edited as a whole is stored as edited.
    TNote edit;
    edit.LoadByKey(inserted->GetPkey());
    edit.SetNoteText(QStringLiteral("Rewritten"));
    edit.Save();
    EXPECT_EQ(
        Rows(QStringLiteral("select note from notes_history where notes_history_pkey = '%1'").arg(inserted->GetPkey())),
        QStringLiteral("Rewritten"));
}

TEST_F(NotesTest, TargetSiteAndVisibilityReactions)
{
    // Nothing is saved in this test: the setters themselves adjust the related fields.
    TNote note;
    note.PrepareNewNote();
    EXPECT_TRUE(note.IsNewNote());
    note.SetAssignedToUserID(QStringLiteral("u-ann"));
    // The part after the underscore names another company, so three things follow: it becomes the
    // target company, the note turns public (1) and its user is cleared.
    note.SetTargetSiteID(QStringLiteral("LOC9_other-co"));
    EXPECT_EQ(note.GetVisibility(), 1);
    EXPECT_EQ(note.GetTargetHireCompanyID(), QStringLiteral("other-co"));
    EXPECT_EQ(note.GetAssignedToUserID(), QString()) << "a public note is assigned to no user";
    // Turning the note private drops the company and, because it was that company's site, the site
    // too. The field ends up as null, not as an empty text.
    note.SetVisibility(0);
    EXPECT_EQ(note.GetTargetHireCompanyID(), QString());
    EXPECT_EQ(note.GetTargetSiteID(), QString());
    EXPECT_TRUE(note.GetDataset()->FieldByName(QStringLiteral("TARGET_SITE_ID"))->IsNull());

    // An own site leaves the note private and keeps it.
    note.SetAssignedToUserID(QStringLiteral("u-ann"));
    note.SetTargetSiteID(QStringLiteral("BR"));
    EXPECT_EQ(note.GetVisibility(), 0);
    EXPECT_EQ(note.GetAssignedToUserID(), QStringLiteral("u-ann"));
    // Naming a company directly makes the note public as well, though its site is still the own
    // site BR. The way back then removes the company alone.
    note.SetTargetHireCompanyID(QStringLiteral("third-co"));
    EXPECT_EQ(note.GetVisibility(), 1);
    EXPECT_EQ(note.GetAssignedToUserID(), QString());
    note.SetVisibility(0);
    EXPECT_EQ(note.GetTargetHireCompanyID(), QString());
    EXPECT_EQ(note.GetTargetSiteID(), QStringLiteral("BR")) << "an own site stays when the note turns private";
}

TEST_F(NotesTest, OneSyncRowPerSaveWhenDue)
{
    // An own note addressed to nobody is not passed on, neither when inserted nor when lines are
    // added.
    std::unique_ptr<TNote> own = Insert(QStringLiteral("E3"));
    own->AddToNote(QStringLiteral("again"), QString());
    EXPECT_EQ(SyncRows(own->GetPkey()), 0);

    std::unique_ptr<TNote> addressed = Insert(QStringLiteral("E3"));
    // The insert itself makes no sync row, as the note has no target yet. The save with a target
    // makes the first, and AddToNote, which stores the note as well, makes the second.
    addressed->SetTargetHireCompanyID(QStringLiteral("other-co"));
    addressed->Save();
    EXPECT_EQ(SyncRows(addressed->GetPkey()), 1);
    addressed->AddToNote(QStringLiteral("again"), QString());
    EXPECT_EQ(SyncRows(addressed->GetPkey()), 2);

    std::unique_ptr<TNote> foreign = Insert(QStringLiteral("E3"));
    // A note of another company is due for sync without any target, giving one row for this save.
    foreign->SetHireCompanyID(QStringLiteral("other-co"));
    foreign->Save();
    EXPECT_FALSE(foreign->IsOwnNote());
    EXPECT_EQ(SyncRows(foreign->GetPkey()), 1);
}

TEST_F(NotesTest, CanEditOnlyOwnNotesWhenAllowed)
{
    std::unique_ptr<TNote> note = Insert(QStringLiteral("E4"));
    // Editing is off until the setting allows it, and the setting covers own notes only: with the
    // company changed in memory, the same note is refused again.
    EXPECT_FALSE(note->CanEdit());
    QuorvelConfigManager()->GeneralSettingsConfigGroup()->WriteBool(QStringLiteral("GENERAL_NOTE_ALLOW_EDIT"), true);
    EXPECT_TRUE(note->CanEdit());
    note->SetHireCompanyID(QStringLiteral("other-co"));
    EXPECT_FALSE(note->CanEdit());
}

TEST_F(NotesTest, LoadsForEntitiesWithTheirAlertsAndTaskColumns)
{
    std::unique_ptr<TNote> booking = Insert(QStringLiteral("B1"));
    booking->SetAlertOnEnterBooking(true);
    // The action time lies far in the past, so the note counts as overdue; the status NEW makes it
    // a task.
    booking->SetActionDateTime(EncodeDateTime(2000, 1, 1, 0, 0, 0, 0));
    booking->SetNoteStatus(QStringLiteral("NEW"));
    booking->Save();
    std::unique_ptr<TNote> client = Insert(QStringLiteral("C1"), QStringLiteral("Client"));
    client->SetAlertOnEnterObject(true);
    client->Save();
    // A second C1 note without an alert. The object is dropped at once and only its row is needed,
    // to tell loading all notes from loading those with alerts.
    Insert(QStringLiteral("C1"), QStringLiteral("Client"));

    TNote notes;
    notes.LoadForEntity(QStringLiteral("C1"), false);
    EXPECT_EQ(notes.GetDataset()->RecordCount(), 2);
    notes.LoadForEntity(QStringLiteral("C1"), true);
    ASSERT_EQ(notes.GetDataset()->RecordCount(), 1);
    EXPECT_EQ(notes.GetPkey(), client->GetPkey());
    EXPECT_EQ(notes.GetEntityKind(), 3);

    // With alerts only, C1 adds nothing here, because its alert is for entering the object and not
    // for entering a booking. Without that limit the call below finds three notes, one of B1 and
    // two of C1.
    notes.LoadForEntities(QStringLiteral("B1"), QString(), QStringLiteral("C1"), true);
    ASSERT_EQ(notes.GetDataset()->RecordCount(), 1);
    EXPECT_EQ(notes.GetPkey(), booking->GetPkey());
    EXPECT_EQ(notes.GetFieldAsString(QStringLiteral("IS_TASK")), QStringLiteral("-1"));
    EXPECT_EQ(notes.GetFieldAsString(QStringLiteral("overdue")), QStringLiteral("1"));
    EXPECT_EQ(notes.GetFieldAsString(QStringLiteral("entity_no")), QStringLiteral("B1"));
    notes.LoadForEntities(QStringLiteral("B1"), QStringLiteral("C1"), QString(), false);
    EXPECT_EQ(notes.GetDataset()->RecordCount(), 3);
    notes.LoadForEntity(QStringLiteral("C1"), false);
    for (notes.First(); !notes.Eof(); notes.Next())
        EXPECT_EQ(notes.GetFieldAsString(QStringLiteral("IS_TASK")), QStringLiteral("0"))
            << "no status and no user: a plain note";
}

TEST_F(NotesTest, NoteEmailText)
{
    std::unique_ptr<TNote> note = Insert(QStringLiteral("B7"));
    QString text;
    NotesManager()->GetNoteEmailText(note->GetPkey(), text);
    const QStringList lines = text.split(QStringLiteral("\r\n"));
    // Must hold before the lines are read by index, up to lines[7]. The count of eight includes
    // the note's text, which is a single line here.
    ASSERT_EQ(lines.size(), 8);
    EXPECT_EQ(lines[1], QStringLiteral("Note Type: General"));
    EXPECT_EQ(lines[2], QStringLiteral("Entity Name: BOOKING"));
    EXPECT_EQ(lines[3], QStringLiteral("Entity ID: B7"));
    EXPECT_EQ(lines[4], QStringLiteral("Ref No: ") + note->GetReferenceNo());
    EXPECT_EQ(lines[7], QStringLiteral("Notes: First line"));
    try {
        NotesManager()->GetNoteEmailText(QStringLiteral("#none"), text);
        FAIL();
    } catch (const ENotesManager& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Note \"#none\" not found"));
    }
}

} // namespace
