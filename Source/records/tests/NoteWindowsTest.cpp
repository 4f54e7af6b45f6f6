/*
 * Runs the note windows, the notes data module and TNoteUIManager against a test server holding
 * four notes and a lookup cache. A test triggers an action, FormAnswers acts as the user in the
 * window that opens, and m_presenter records which forms and messages appeared; the checks then
 * read rows, SQL text, button states or grid cells. Screens such as booking display and report
 * printing count as present only once a factory for them is registered. The last test adds a
 * storage double and follows an attached file through cancel, refusal and save.
 */
#include "RecordsFixture.h"
#include "NoUsersRightsModule.h"

#include "ClientCommon/uGlobalCC.h"
#include "ClientCommon/uUser.h"
#include "Source/records/INoteNeighbours.h"
#include "Source/records/UNotes_dmCustom.h"
#include "Source/records/UNotes_frmSearchNote.h"
#include "Source/records/UfrmNoteList.h"
#include "Source/uimanagers/uQuorvelUIManager.h"
#include "Source/records/UfrmNote.h"
#include "Source/records/UfrmNoteUpdateStatus.h"
#include "Source/records/uNote.h"
#include "Source/records/uNoteUIManager.h"
#include "Source/records/uNotesManager.h"
#include "memtable/DataSet.h"
#include "memtable/kbmMemTable.h"
#include "ui/DataGrid.h"

#include <QComboBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScopeGuard>

namespace {

// The notes windows and the notes data module over a server with a few notes and the lookup cache.
class NoteWindowsTest : public RecordsTest
{
protected:
    // The order matters: the note types go into the table before LoadLookupTables reads it, and
    // the cache is ready before any window asks for a type. X has two children, X1 and the system
    // type SYSX, which the type filter test tells apart.
    void SetUp() override
    {
        RecordsTest::SetUp();
        Exec(QStringLiteral(
            "insert into notes_history_type (notes_history_type_pkey, note_type, system_note, "
            "PARENT_NOTES_HISTORY_TYPE_PKEY) "
            "values ('X', 'Damage', 0, null), ('X1', 'Damage photo', 0, 'X'), ('SYS', 'System', -1, null), "
            "('SYSX', 'System damage', -1, 'X')"));
        // Registered before the TGlobalCC is built, so that the factory is in place from its
        // construction on.
        TGlobalCC::RegisterRightsModuleClass([](TGlobalCC* AOwner) { return new TNoUsersRightsModule(AOwner); });
        m_cache = std::make_unique<TGlobalCC>(nullptr, &m_app->Client());
        m_cache->LoadLookupTables();
        // Each tuple gives entity key, kind, reference, alert on entering a booking and alert on
        // entering the object. B1 and V1 are flagged for bookings only, one of the two C1 notes
        // for the object only, and the pop-up test depends on exactly this spread.
        for (const auto& n :
             {std::tuple{"B1", "Booking", "REF-1", true, false}, std::tuple{"C1", "Client", "REF-12", false, true},
              std::tuple{"C1", "Client", "OTHER", false, false}, std::tuple{"V1", "Vehicle", "REF-3", true, false}}) {
            std::unique_ptr<TNote> note(NotesManager()->InsertNote(
                QStringLiteral("text"), QString::fromLatin1(std::get<0>(n)), QString::fromLatin1(std::get<1>(n)),
                QStringLiteral("HQ"), false, QStringLiteral("nt-1")));
            // InsertNote has already stored the note with a reference from the key series; the
            // fixed one replaces it so that the tests can search for it.
            note->SetReferenceNo(QString::fromLatin1(std::get<2>(n)));
            note->SetAlertOnEnterBooking(std::get<3>(n));
            note->SetAlertOnEnterObject(std::get<4>(n));
            note->Save();
        }
        // All four notes were inserted with type nt-1. This makes REF-3 the only one of type X,
        // shown as "Damage".
        Exec(QStringLiteral("update notes_history set notes_history_type_pkey = 'X' where reference_no = 'REF-3'"));
    }

    // The cache was built on the client of m_app, so it goes before the base class tears down. The
    // rights factory is registered through a static call and would otherwise stay set for later
    // tests.
    void TearDown() override
    {
        m_cache.reset();
        TGlobalCC::RegisterRightsModuleClass(nullptr);
        RecordsTest::TearDown();
    }

    // Sorts the references, since the search query has no ORDER BY and the row order is not part
    // of the check. Walking through the rows leaves the data set at its end.
    static QString Refs(TDataSet* ARows)
    {
        QStringList refs;
        for (ARows->First(); !ARows->Eof(); ARows->Next())
            refs.append(ARows->FieldByName(QStringLiteral("reference_no"))->AsString());
        refs.sort();
        return refs.join(u',');
    }

    // Held by pointer because it can be built only after the base SetUp, when m_app exists and the
    // types are in their table.
    std::unique_ptr<TGlobalCC> m_cache;
};

TEST_F(NoteWindowsTest, NoteSearchConditions)
{
    TNotes_dmCustom dm;
    // The type "NONE" means no type filter, and an empty reference adds no condition. A * or %
    // turns the comparison into LIKE, so "REF-1*" finds REF-1 and REF-12 while plain "REF-1" finds
    // just itself. The reference travels as a parameter, but the type is written into the SQL with
    // its quotes doubled: the last case therefore looks for one odd type name and finds nothing,
    // where an unquoted condition would match all rows.
    const struct
    {
        const char* Ref;
        const char* Type;
        const char* Found;
        const char* Where;
    } cases[] = {
        {"", "NONE", "OTHER,REF-1,REF-12,REF-3", ""},
        {"REF-1", "NONE", "REF-1", " where reference_no = :irefno"},
        {"REF-1*", "NONE", "REF-1,REF-12", " where reference_no LIKE :irefno"},
        {"REF%", "X", "REF-3", " where reference_no LIKE :irefno and notes_history_type_pkey = 'X'"},
        {"", "nt-1", "OTHER,REF-1,REF-12", " where notes_history_type_pkey = 'nt-1'"},
        {"", "x' or 'a'='a", "", " where notes_history_type_pkey = 'x'' or ''a''=''a'"},
    };
    for (const auto& c : cases) {
        dm.SearchNotes(QString::fromLatin1(c.Ref), QString::fromLatin1(c.Type));
        EXPECT_EQ(Refs(dm.qSearchNotes()), QString::fromLatin1(c.Found)) << c.Ref << " " << c.Type;
        EXPECT_EQ(dm.qSearchNotes()->SQL(),
                  QStringLiteral("select * from notes_history") + QString::fromLatin1(c.Where))
            << c.Ref;
    }
    // Entity name and key are those of the search result; with REF-3 as the only match there is no
    // doubt which row is meant.
    dm.SearchNotes(QStringLiteral("REF-3"), QStringLiteral("NONE"));
    EXPECT_EQ(dm.GetSearchEntityName(), QStringLiteral("VEHICLE"));
    EXPECT_EQ(dm.GetSearchEntityKey(), QStringLiteral("V1"));
}

TEST_F(NoteWindowsTest, AlertPopUpsOpenOnlyForTheirFlag)
{
    // ShowBookingAlertNotes takes booking, client and vehicle keys and looks at the booking flag
    // of their notes. B9 has no note of its own, so the pop-up in the third case comes from V1
    // alone. C1 carries just the object flag, which opens a pop-up for the entity but not for a
    // booking of that client.
    const struct
    {
        const char* Name;
        std::function<void()> Show;
        bool PopUp;
    } cases[] = {
        {"entity with alert", [] { ShowEntityAlertNotes(QStringLiteral("C1")); }, true},
        {"entity flagged for booking only", [] { ShowEntityAlertNotes(QStringLiteral("B1")); }, false},
        {"booking by its vehicle", [] { ShowBookingAlertNotes(QStringLiteral("B9"), QString(), QStringLiteral("V1")); },
         true},
        {"booking without client and vehicle",
         [] { ShowBookingAlertNotes(QStringLiteral("B1"), QString(), QString()); }, true},
        {"client flagged for entity only",
         [] { ShowBookingAlertNotes(QStringLiteral("B9"), QStringLiteral("C1"), QString()); }, false},
    };
    for (const auto& c : cases) {
        // Cleared for each case, or a pop-up from an earlier one would still be found by
        // contains().
        m_presenter.Forms.clear();
        c.Show();
        EXPECT_EQ(m_presenter.Forms.contains(QStringLiteral("Notes_frmPopUpCustom")), c.PopUp) << c.Name;
    }

    // A pop-up that fails: the entity's window opens regardless, the booking's caller hears of it.
    FormAnswers[QStringLiteral("Notes_frmPopUpCustom")] = [](TForm&) -> TModalResult {
        throw Exception(QStringLiteral("broken"));
    };
    EXPECT_NO_THROW(ShowEntityAlertNotes(QStringLiteral("C1")));
    EXPECT_THROW(ShowBookingAlertNotes(QStringLiteral("B1"), QString(), QString()), Exception);
}

TEST_F(NoteWindowsTest, ListsSayWhenThereIsNothingToShow)
{
    TNotes_dmCustom dm;
    // No booking notes have been loaded into this data module yet, which is what the assertion
    // reports. The exception is caught by hand because its text is checked too.
    try {
        dm.PrintCurrentNote();
        FAIL();
    } catch (const EAssertionFailed& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Booking notes query is not active"));
    }
    // The two calls are checked together: the unknown entity gives the one message and no window,
    // the booking gives the one window and no message. The window's four rows are one note of B1,
    // two of C1 and one of V1.
    dm.ShowEntityNotes(QStringLiteral("NOBODY"));
    dm.ShowBookingNotes(QStringLiteral("B1"), QStringLiteral("C1"), QStringLiteral("V1"));
    EXPECT_EQ(Messages(), QStringLiteral("No notes to view"));
    EXPECT_EQ(m_presenter.Forms, QStringList{QStringLiteral("Notes_frmDisplayBooking")});
    EXPECT_EQ(dm.qNotes()->RecordCount(), 4);
    // A hit moves the query to the row found, so the type read next is that of REF-3. The whole
    // reference has to match: "REF" begins three of them and is still not found.
    EXPECT_TRUE(dm.LocateRefNo(QStringLiteral("REF-3")));
    EXPECT_EQ(dm.qNotes()->FieldByName(QStringLiteral("note_type"))->AsString(), QStringLiteral("Damage"));
    EXPECT_FALSE(dm.LocateRefNo(QStringLiteral("REF")));
}

// The notes list names a note's type and its users; a key no lookup holds is shown as it is.
TEST_F(NoteWindowsTest, TheListShowsTypesAndUsersByName)
{
    Exec(QStringLiteral("insert into SECUSERDEFS (USERID, FULLNAME, ARCHIVED) values ('u-5', 'Sam Booker', 0)"));
    Exec(
        QStringLiteral("update notes_history set secuserdefs_pkey = 'u-5', ASSIGNED_TO_USER_ID = 'u-gone' where "
                       "reference_no = 'REF-3'"));
    // The user was added after SetUp had filled the cache, so the name is unknown until the users
    // are read again. No user row exists for u-gone, which is why its key shows up as it is.
    m_cache->ReloadUserDefs();
    TNote note;
    note.LoadForEntity(QStringLiteral("V1"), false);
    // The list works on the note passed by address. The note is declared first and so outlives the
    // window.
    TfrmNoteList list(&note);
    ASSERT_EQ(list.grdNotes->DataSet()->RecordCount(), 1);
    QStringList shown;
    // Columns are looked up by field name, so the check does not depend on their order in the
    // grid.
    for (const char* field : {"notes_history_type_pkey", "secuserdefs_pkey", "ASSIGNED_TO_USER_ID"})
        shown.append(list.grdNotes->CellText(0, list.grdNotes->ColumnForField(QString::fromLatin1(field))));
    EXPECT_EQ(shown, (QStringList{QStringLiteral("Damage"), QStringLiteral("Sam Booker"), QStringLiteral("u-gone")}));
}

// Stand-ins for the screens of later subsystems.
class TBookingScreens : public IBookingDisplay
{
public:
    void DisplayBooking(const QString&) override {}
};
// Only its presence counts: the test looks at whether the print button is enabled and never clicks
// it, so a null printer is enough.
class TReportPrinters : public IBulkReportPrinterFactory
{
public:
    IBulkReportPrinter* CreateBulkReportPrinter() override { return nullptr; }
};

TEST_F(NoteWindowsTest, ActionsOfScreensNotThereYetAreDisabled)
{
    TNotes_dmCustom dm;
    TNotes_frmSearchNote search(&dm);
    // REF-1 belongs to a booking and REF-3 to a vehicle. The view button needs booking screens for
    // the first only, so the REF-1 search is repeated after the registration. UpdateView follows
    // each search to set the button for the new result.
    dm.SearchNotes(QStringLiteral("REF-1"), QStringLiteral("NONE"));
    search.UpdateView();
    EXPECT_FALSE(search.btnView->isEnabled()) << "a booking, and no booking screens";
    dm.SearchNotes(QStringLiteral("REF-3"), QStringLiteral("NONE"));
    search.UpdateView();
    EXPECT_TRUE(search.btnView->isEnabled()) << "a vehicle";
    // Declared before its registration, so it is destroyed after it: the factory hands out a
    // pointer to this local.
    TBookingScreens bookings;
    const TRegistration bookingDisplayRegistration =
        TUIManagerRegistry::Register<IBookingDisplay>([&] { return &bookings; });
    dm.SearchNotes(QStringLiteral("REF-1"), QStringLiteral("NONE"));
    search.UpdateView();
    EXPECT_TRUE(search.btnView->isEnabled());

    std::unique_ptr<TNote> notes(NotesManager()->NewNote());
    notes->LoadForEntity(QStringLiteral("C1"), false);
    {
        // This list is gone before the printer is registered. A second one is built afterwards, so
        // each button state is that of a window opened under the conditions tested.
        TfrmNoteList list(notes.get());
        EXPECT_TRUE(list.btnEdit->isEnabled());
        EXPECT_FALSE(list.btnPrint->isEnabled()) << "no report printer yet";
    }
    TReportPrinters printers;
    const TRegistration bulkReportPrinterFactoryRegistration =
        TUIManagerRegistry::Register<IBulkReportPrinterFactory>([&] { return &printers; });
    TfrmNoteList list(notes.get());
    EXPECT_TRUE(list.btnPrint->isEnabled());
}

TEST_F(NoteWindowsTest, TypeFilterOffersTheTypeAndItsChildrenButNoSystemType)
{
    QStringList keys;
    // SYSX also has X as its parent but is missing from the result because it is marked as a
    // system type. Without a parent key the general types are offered, nt-2 among them, and SYS is
    // still left out.
    for (const auto& [key, text] : TfrmNote::NoteTypes(QStringLiteral("X")))
        keys.append(key);
    EXPECT_EQ(keys, (QStringList{QStringLiteral("X"), QStringLiteral("X1")}));
    keys.clear();
    for (const auto& [key, text] : TfrmNote::NoteTypes(QString()))
        keys.append(key);
    EXPECT_FALSE(keys.contains(QStringLiteral("SYS")));
    EXPECT_TRUE(keys.contains(QStringLiteral("nt-2")));
}

TEST_F(NoteWindowsTest, AddedNotesAndTheUpdateDialog)
{
    // The note window saves what it was given.
    FormAnswers[QStringLiteral("frmNote")] = [](TForm& AForm) {
        auto* form = static_cast<TfrmNote*>(&AForm);
        form->memNote->setPlainText(QStringLiteral("Called the client"));
        form->btnSave->click();
        // No result of its own is given here; that AddNote returns true rests on the click on the
        // save button.
        return mrNone;
    };
    EXPECT_TRUE(TNoteUIManager::AddNote(QStringLiteral("HQ"), QStringLiteral("C7"), nekClient));
    // The two calls leave different rows: C7 gets the status NEW and neither user nor type, C8
    // gets user u-9 and type nt-2 with an empty status. Rows() separates fields with a bar and
    // rows with a semicolon, and ORDER BY keeps the two in a fixed order.
    EXPECT_TRUE(TNoteUIManager::AddNoteWithDetails(QStringLiteral("HQ"), QStringLiteral("C8"), QStringLiteral("u-9"),
                                                   QStringLiteral("nt-2"), nekClient, QString()));
    EXPECT_EQ(Rows(QStringLiteral(
                  "select entity_pkey, entity_name, note, note_status, secuserdefs_pkey, notes_history_type_pkey "
                  "from notes_history where entity_pkey in ('C7', 'C8') order by entity_pkey")),
              QStringLiteral("C7|CLIENT|Called the client|NEW||;C8|CLIENT|Called the client||u-9|nt-2"));

    // Status from NEW to IN PROGRESS through the update dialog; a foreign note cannot be reassigned.
    TNote note;
    note.LoadForEntity(QStringLiteral("C7"), false);
    TfrmNoteUpdateStatus dialog(&note, QStringLiteral("Add"), {{QStringLiteral("BR"), QStringLiteral("Branch")}});
    EXPECT_EQ(dialog.btnOK->text(), QStringLiteral("Add"));
    EXPECT_TRUE(dialog.cbAssignSite->isEnabled());
    dialog.cbStatus->setCurrentText(QStringLiteral("IN PROGRESS"));
    dialog.memNotes->setPlainText(QStringLiteral("Chasing"));
    dialog.Accept();
    // Just the end of the text is compared, since an update also writes a time stamp and this
    // fixture sets no fixed clock.
    const QString text = Rows(QStringLiteral("select note from notes_history where entity_pkey = 'C7'"));
    EXPECT_TRUE(text.endsWith(QStringLiteral("\r\nStatus Update from NEW to IN PROGRESS\r\nChasing")))
        << text.toStdString();
    // Changing the company in memory is enough to make the note foreign; nothing is saved. A new
    // dialog is built because the first one was set up while the note was still an own one.
    note.SetHireCompanyID(QStringLiteral("other-co"));
    TfrmNoteUpdateStatus foreign(&note, QString(), {});
    EXPECT_FALSE(foreign.cbAssignSite->isEnabled());
    EXPECT_FALSE(foreign.cbAssignUser->isEnabled());
}

} // namespace

#include "ClientCommon/uOnlineStorageHelper.h"
#include "Common/qmUtils.h"
#include "Source/clients/fraFileAttachments.h"
#include "Source/clients/uFileAttachment.h"
#include "Source/clients/tests/StorageDouble.h"

#include <QFile>
#include <QTemporaryDir>

namespace {

// A file attached to a new note waits for the note's save and is stored with it in one
// transaction: a cancelled window or a refused save leaves neither row nor uploaded copy.
TEST_F(NoteWindowsTest, ANewNotesFileIsStoredWithTheNoteOrNotAtAll)
{
    TStorageDouble storage;
    TRackspaceFileStorageHelper::GetInstance()->Account = [&storage] {
        return TRackspaceAccount{QStringLiteral("quorvel"), QStringLiteral("k"), storage.Url(QStringLiteral("tokens"))};
    };
    // Locals are destroyed in reverse order, so this runs before storage goes, to which the
    // Account function above keeps a reference. It also runs when a failed assertion leaves the
    // test early.
    const auto release = qScopeGuard([] { TFileStorageHelper::ReleaseInstance(); });
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("licence.pdf"));
    {
        // The inner block closes the file, so its content is on disk before it is attached.
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("scanned");
    }
    const QString stored = QStringLiteral("select count(*) from notes_history where entity_pkey = 'C9'");
    const QString attached = QStringLiteral("select count(*) from FILE_ATTACHMENT");
    // The saved case has to stay last. Its note and file remain in the tables, and the counts
    // cover whatever earlier cases left behind, so the two cases expecting 0 could not follow it.
    const struct
    {
        const char* Title;
        bool Refused;
        bool Save;
        const char* Notes;
        const char* Files;
    } cases[] = {
        {"cancelled", false, false, "0", "0"},
        {"refused", true, true, "0", "0"},
        {"saved", false, true, "1", "1"},
    };
    // A statement of the server's own: no client statement may make a trigger.
    const auto native = [this](const QString& ASql) {
        // The query and the database handle live in the inner block, so they are gone when the
        // connection is closed by name; Qt does not allow a connection to be removed while handles
        // to it are in use.
        const QString name = NewConnectionName();
        {
            QSqlDatabase db = m_app->Server().Database().Open(name);
            EXPECT_TRUE(QSqlQuery(db).exec(ASql)) << ASql.toStdString();
        }
        TServerDatabase::Close(name);
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Title);
        // The trigger refuses the attachment row, not the note row. That the note count is 0 as
        // well shows that both belong to one transaction.
        if (c.Refused)
            native(
                QStringLiteral("create trigger refused_by_the_test before insert on FILE_ATTACHMENT begin "
                               "select raise(abort, 'refused by the test'); end"));
        QString raised;
        QString noteKey;
        FormAnswers[QStringLiteral("frmNote")] = [&](TForm& AForm) {
            auto* form = static_cast<TfrmNote*>(&AForm);
            form->memNote->setPlainText(QStringLiteral("Licence seen"));
            form->fraAttachments->AttachFile(file);
            // The attachment row already carries the key of the unsaved note, which lets the two
            // be stored together later.
            noteKey = form->fraAttachments->ListObject()
                          ->GetDataset()
                          ->FieldByName(QStringLiteral("RELATED_ITEM_ID"))
                          ->AsString();
            EXPECT_EQ(Rows(attached), QStringLiteral("0")) << "nothing stored before the note's save";
            if (c.Save) {
                // Caught here, inside the window's answer, so that the window can still be
                // cancelled afterwards as a user would do; the text is checked once AddNote has
                // returned.
                try {
                    form->Save();
                } catch (const std::exception& e) {
                    raised = ExceptionMessage(e);
                }
            }
            // The window has the result mrOk only after a successful save. The cancelled and the
            // refused case both go on to Cancel().
            if (form->ModalResult() == mrOk)
                return mrOk;
            form->Cancel();
            return mrCancel;
        };
        const bool saved = TNoteUIManager::AddNote(QStringLiteral("HQ"), QStringLiteral("C9"), nekClient);
        // Removed before the checks and the next case, whose attachment row would otherwise be
        // refused too.
        if (c.Refused)
            native(QStringLiteral("drop trigger refused_by_the_test"));
        EXPECT_EQ(saved, !c.Refused && c.Save);
        EXPECT_EQ(raised.contains(QStringLiteral("refused by the test")), c.Refused) << raised.toStdString();
        EXPECT_EQ(Rows(stored), QString::fromLatin1(c.Notes));
        EXPECT_EQ(Rows(attached), QString::fromLatin1(c.Files));
        // The double is shared by all cases and just its latest call is examined: after a save the
        // upload must be the last thing that happened, in the other cases the removal of the
        // uploaded copy. An empty list has no last entry, hence the assertion.
        const QStringList calls = storage.ObjectCalls();
        ASSERT_FALSE(calls.isEmpty());
        EXPECT_TRUE(calls.last().startsWith(saved ? QStringLiteral("PUT ") : QStringLiteral("DELETE ")))
            << calls.join(u' ').toStdString();
        // The earlier cases left no attachment, so the query yields a single row, and its
        // RELATED_ITEM_ID must equal the key of the stored note.
        if (saved)
            EXPECT_EQ(Rows(QStringLiteral(
                          "select RELATED_ITEM_ID, RELATED_ITEM_TYPE, FILE_ATTACHMENT_NAME from FILE_ATTACHMENT")),
                      Rows(QStringLiteral("select notes_history_pkey from notes_history where entity_pkey = 'C9'"))
                          + QStringLiteral("|NOTE|licence.pdf"));
        EXPECT_FALSE(noteKey.isEmpty());
    }
}

} // namespace
