/*
 * Tests the windows and objects around a client's insurance: the insurance details, the bad risk
 * record, the photo, and the questions asked of drivers, hirers and bookings. The question manager
 * works on two places at once, the answer rows kept for a booking and client, and the one-letter
 * columns on the person's own row. Building a manager creates the missing answer rows, while
 * changed answers and letters reach the tables only when they are saved and resolved. Windows
 * opened along the way are driven by functions in FormAnswers, message boxes take their replies
 * from MessageAnswers, and SQL shows what was stored.
 */
#include "ClientTestSupport.h"

#include "ClientCommon/uGlobalCC.h"
#include "ClientCommon/uUser.h"
#include "Common/uMemTableDefinition.h"
#include "Common/uQuorvelDataLayer.h"
#include "Source/clients/UfrmClientBadRisk.h"
#include "Source/clients/UfrmClientInsurance.h"
#include "Source/clients/fViewMugshot.h"
#include "Source/clients/uClientInsuranceWindows.h"
#include "Source/clients/uClientWindowFactory.h"
#include "Source/insurance/UdmInsuranceQuestions.h"
#include "Source/insurance/fCheckOutMedical.h"
#include "Source/insurance/uBookingInsuranceQuestions.h"
#include "Source/insurance/fInsuranceQuestions.h"
#include "Source/insurance/fraInsuranceQuestions.h"
#include "Source/insurance/uInsuranceQuestionsUIManager.h"
#include "memtable/kbmMemTable.h"
#include "middleware/mwClientQuery.h"
#include "vcl/Graphics.h"
#include "ui/ControlColor.h"
#include "ui/DBCtrls.h"
#include "ui/DataGrid.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QCheckBox>
#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <QTimeEdit>

// Found by GoogleTest through argument-dependent lookup, which needs it in QString's own
// namespace, the global one; failures then print text.
inline void PrintTo(const QString& AText, std::ostream* AOut)
{
    *AOut << AText.toStdString();
}

namespace {

// Slot 0 is left empty so that a question's number is also its index: Standard[1] is defects, 2
// convictions, 3 declined proposals and 4 accidents.
const QString Standard[7] = {QString(),
                             StandardQuestionKey(1),
                             StandardQuestionKey(2),
                             StandardQuestionKey(3),
                             StandardQuestionKey(4),
                             StandardQuestionKey(5),
                             StandardQuestionKey(6)};

// The lookup cache's rights module, without users.
class TNoUsers : public TComponent, public IGlobalCCRightsModule
{
public:
    // The user object gets this module as its owner, which is why no destructor deletes it here.
    explicit TNoUsers(TComponent* AOwner) : TComponent(AOwner), m_users(new TUser(this)) {}
    TUser* GetUsers() override { return m_users; }

private:
    TUser* m_users;
};

// The program's insurance windows over the in-process server.
class ClientInsuranceTest : public ClientFixture
{
protected:
    void SetUp() override
    {
        // The base set-up runs first, then the window factory joins the registrations the fixture
        // keeps, so the module can open the program's own windows.
        ClientFixture::SetUp();
        m_registrations.Add(
            TUIManagerRegistry::Register<IClientWindowFactory>([] { return TClientWindowFactory::GetInstance(); }));
    }

    // The driver's slot on booking B1, with the one-letter answers given.
    void AddDriverSlot(const QString& ALetters)
    {
        // Letters are taken by position, in the order of the columns, and a missing one becomes an
        // empty string, so an empty argument stores six blanks. The slot's key and booking are
        // fixed, so a test calls this once.
        Exec(QStringLiteral(
                 "insert into \"Additional Driver\" (\"AddDrv No\", \"Booking No\", \"Client No\", "
                 "\"FullDetsRequired\", "
                 "\"Physical/Mental Defects\", \"Previous Convictions\", \"Proposals Declined\", \"Accidents/Claims\", "
                 "\"Question 5\", \"Question 6\") values ('#AD1', 'B1', '#C1003', -1, :a, :b, :c, :d, :e, :f)"),
             {ALetters.mid(0, 1), ALetters.mid(1, 1), ALetters.mid(2, 1), ALetters.mid(3, 1), ALetters.mid(4, 1),
              ALetters.mid(5, 1)});
        // Opened as a query over that one row, with its table and key named, so that a manager can
        // change the letters and a test can resolve them back to the table.
        m_slot.reset(QuorvelDataLayer()->CreateQuery(nullptr, QString()));
        m_slot->SetSQL(QStringLiteral("select * from \"Additional Driver\" where \"AddDrv No\" = :k"));
        m_slot->SetTableName(QStringLiteral("Additional Driver"));
        m_slot->SetKeyFields(QStringLiteral("AddDrv No"));
        QuorvelDataLayer()->OpenQuery(m_slot.get(), {QStringLiteral("#AD1")}, true, 0);
    }

    // Building the manager already stores answer rows for the booking, and some tests call this
    // for that effect alone and drop the result. Without APerson there are no letters to start
    // from.
    std::unique_ptr<TInsuranceQuestionsUIManager> Driver(const QString& ABookingNo = QStringLiteral("B1"),
                                                         bool AScheme = false, TDataSet* APerson = nullptr)
    {
        return std::make_unique<TInsuranceQuestionsUIManager>(nullptr, ietAdditionalDriver, ABookingNo,
                                                              QStringLiteral("#C1003"), AScheme, APerson);
    }

    // The answers stored for the driver on the booking: the last character of a key of the
    // form 0000…000N, "T" for the seeded towing question, and the answer, in key order.
    QString Stored(const QString& ABookingNo = QStringLiteral("B1"))
    {
        // A key has 36 characters, so position 36 is its last. Six standard questions and the
        // towing one, all unanswered, read 1|0;2|0;3|0;4|0;5|0;6|0;T|0. Answers are stored as 0
        // for unanswered, 1 for yes and 2 for no.
        return Rows(
            QStringLiteral(
                "select case when QUESTION_PKEY like '00000000-%' then substr(QUESTION_PKEY, 36, 1) else 'T' end, "
                "ANSWER from INSURANCE_QUESTION_ANSWERS where BOOKING_NO = '%1' and CLIENT_NO = '#C1003' "
                "order by QUESTION_PKEY")
                .arg(ABookingNo));
    }
    // Shortens a key held in memory the same way as Stored does in SQL, so both kinds of list read
    // alike.
    static QString Label(const QString& AKey)
    {
        return AKey.startsWith(QLatin1String("00000000-")) ? AKey.right(1) : QStringLiteral("T");
    }

    // Makes a real PNG of one colour in memory; the tests care about its size and not about the
    // picture.
    static QByteArray Png(int AWidth, int AHeight)
    {
        QImage image(AWidth, AHeight, QImage::Format_RGB32);
        image.fill(Qt::darkCyan);
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, "PNG");
        return bytes;
    }

    void Grab(QWidget& AWidget, const QString& AName)
    {
        AWidget.show();
        // The window is shown and its pending events handled even when no picture is wanted, so
        // its display code runs on each test run.
        QCoreApplication::processEvents();
        const QString dir = qEnvironmentVariable("QUORVEL_SCREENSHOTS");
        if (!dir.isEmpty())
            AWidget.grab().save(dir + u'/' + AName + QStringLiteral(".png"));
    }

    // The managers and windows use this row through a plain pointer, so the fixture owns it and it
    // outlives those a test makes locally. As a member of the derived class it is destroyed before
    // the base fixture's own members.
    std::unique_ptr<TMWClientQuery> m_slot;
};

} // namespace

TEST_F(ClientInsuranceTest, TheInsuranceWindowStoresItsTimesAsTextAndRefusesOkWhileAMandatoryFieldIsEmpty)
{
    // A new client without an insurance row, which is the state that brings up the question first.
    Exec(QStringLiteral(
        "insert into \"Client\" (\"Client No\", \"Client Type\", \"Name\") values ('#C77', 'P', 'NEW')"));
    auto dm = NewModule();
    // EditInsurance is given no client number; it works on the client open in the module.
    QuorvelDataLayer()->OpenQuery(dm->qPersonalClient(), {QStringLiteral("#C77")}, true, 0);

    // A client without insurance is asked first; a refusal opens no window and stores nothing.
    MessageAnswers = {mrCancel};
    dm->EditInsurance(TdmClient::ckPrivate);
    EXPECT_EQ(Messages(),
              QStringLiteral("This client does not have insurance details, do you wish to enter some now?"));
    EXPECT_EQ(Rows(QStringLiteral("select count(*) from \"Client Insurance\" where \"Client No\" = '#C77'")),
              QStringLiteral("0"));
    // Messages pile up over a test, so the refused question is cleared before the next round is
    // compared as a whole.
    m_presenter.Messages.clear();

    QStringList shown;
    // Runs while the window is open and plays the user: it presses Ok in four states, and the
    // result after each refused one goes into shown.
    FormAnswers[QStringLiteral("frmClientInsurance")] = [&](TForm& AWindow) {
        auto& form = static_cast<TfrmClientInsurance&>(AWindow);
        Grab(form, QStringLiteral("client-insurance"));
        // A new row has no times yet, and the editor then shows midnight.
        shown.append(form.edtStartTime->time().toString(QStringLiteral("HH:mm")));
        // The row is still empty, so this Ok names all six mandatory fields in a single message
        // and leaves the window open with mrNone.
        form.Ok();
        shown.append(QString::number(form.ModalResult()));
        // The window edits the module's own row, so fields set here are seen by its checks.
        TDataSet* row = dm->qClientIns();
        for (auto [field, value] : {std::pair{"Insurance Company", "Fleetguard"}, std::pair{"Contact Name", "Ruth"},
                                    std::pair{"Contact Telephone No", "0161"}, std::pair{"Policy No", "P-1"}})
            Set(row, field, QString::fromLatin1(value));
        // Ending before it starts: refused, on the day and by the time on one day.
        Set(row, "Starting Date", QVariant::fromValue(EncodeDate(2025, 6, 1)));
        // The day before the start, 31 May against 1 June, so the dates alone decide.
        Set(row, "Ending Date", QVariant::fromValue(EncodeDate(2025, 5, 31)));
        form.Ok();
        shown.append(QString::number(form.ModalResult()));
        // Now both dates are the same and the times decide: an end at 09:04 lies one minute before
        // the start at 09:05.
        Set(row, "Ending Date", QVariant::fromValue(EncodeDate(2025, 6, 1)));
        form.edtStartTime->setTime(QTime(9, 5));
        form.edtEndTime->setTime(QTime(9, 4));
        form.Ok();
        shown.append(QString::number(form.ModalResult()));
        // With the end on a later day the times are no longer in conflict, and the last Ok goes
        // through.
        Set(row, "Ending Date", QVariant::fromValue(EncodeDate(2026, 5, 31)));
        form.edtEndTime->setTime(QTime(17, 30));
        form.Ok();
        return form.ModalResult() == mrOk ? mrOk : mrCancel;
    };
    MessageAnswers = {mrOk};
    dm->EditInsurance(TdmClient::ckPrivate);
    // The successful Ok is not in this list; it shows in the stored row below.
    EXPECT_EQ(shown, (QStringList{QStringLiteral("00:00"), QString::number(mrNone), QString::number(mrNone),
                                  QString::number(mrNone)}));
    EXPECT_EQ(
        Messages().toStdString(),
        "This client does not have insurance details, do you wish to enter some now?|Check Mandatory Fields\r\n\r\n"
        "Company\r\nContact\r\nTel. No.\r\nPolicy No\r\nStarting Date\r\nEnding Date|"
        "The insurance cannot end before it starts.|The insurance cannot end before it starts.");
    // The times come back as plain HH:mm text, just as they were set in the editors.
    EXPECT_EQ(
        Rows(QStringLiteral(
            "select \"Insurance Company\", \"Policy No\", \"Starting Time\", \"Ending Time\" from \"Client Insurance\" "
            "where \"Client No\" = '#C77'")),
        QStringLiteral("Fleetguard|P-1|09:05|17:30"));

    // Opened again, the stored times are shown; Cancel leaves the row as it was.
    shown.clear();
    FormAnswers[QStringLiteral("frmClientInsurance")] = [&](TForm& AWindow) {
        auto& form = static_cast<TfrmClientInsurance&>(AWindow);
        form.show();
        shown.append(form.edtStartTime->time().toString(QStringLiteral("HH:mm")) + u'-'
                     + form.edtEndTime->time().toString(QStringLiteral("HH:mm")));
        // An edit made only so that the Cancel has something to throw away.
        Set(dm->qClientIns(), "Policy No", QStringLiteral("CHANGED"));
        return mrCancel;
    };
    dm->EditInsurance(TdmClient::ckPrivate);
    EXPECT_EQ(shown, QStringList{QStringLiteral("09:05-17:30")});
    EXPECT_EQ(Rows(QStringLiteral("select \"Policy No\" from \"Client Insurance\" where \"Client No\" = '#C77'")),
              QStringLiteral("P-1"));
}

TEST_F(ClientInsuranceTest, TheBadRiskWindowEnablesByModeAndRemovesTheRecordOnlyWhenConfirmed)
{
    Exec(
        QStringLiteral("insert into \"Bad Risk\" (\"Licence No\", \"Surname\", \"Reason\") values ('HOLLI907220S99AB', "
                       "'HOLLIS', 'Unpaid damage')"));
    auto dm = NewModule();
    QuorvelDataLayer()->OpenQuery(dm->qBadRisk(), {QStringLiteral("HOLLI907220S99AB")}, true, 0);
    // Mode 0 is read-only, mode 1 opens all fields, and mode 2 opens just the reason.
    struct Mode
    {
        int Mode;
        bool Details;
        bool Reason;
        bool Cancel;
    };
    for (const Mode& m : {Mode{0, false, false, false}, Mode{1, true, true, true}, Mode{2, false, true, true}}) {
        SCOPED_TRACE(m.Mode);
        TfrmBadRisk form(dm.get(), m.Mode);
        // The list type is written out so that the edits convert to QWidget pointers whatever
        // their own classes are.
        for (QWidget* w : std::initializer_list<QWidget*>{form.edtSurname, form.edtForenames, form.edtTitle,
                                                          form.edtSex, form.edtLicenceNo, form.edtDOB})
            EXPECT_EQ(w->isEnabled(), m.Details) << w->objectName().toStdString();
        EXPECT_EQ(form.memReason->isEnabled(), m.Reason);
        // The form has not been shown at this point, so isVisible would be false in each mode.
        // isVisibleTo tells whether the button would appear along with the form.
        EXPECT_EQ(form.btnCancel->isVisibleTo(&form), m.Cancel);
        if (m.Mode == 1)
            Grab(form, QStringLiteral("bad-risk"));
    }

    // The driver's check opens it read-only (mode 0) through the client module.
    QuorvelDataLayer()->OpenQuery(dm->qPersonalClient(), {QStringLiteral("#C1003")}, true, 0);
    // Stays at -1 if the window never opens, which the check against 0 would catch.
    int mode = -1;
    FormAnswers[QStringLiteral("frmBadRisk")] = [&](TForm& AWindow) {
        auto& form = static_cast<TfrmBadRisk&>(AWindow);
        // Works the mode back out from what is enabled: surname means 1, the reason without the
        // surname 2, neither 0.
        mode = form.edtSurname->isEnabled() ? 1 : form.memReason->isEnabled() ? 2 : 0;
        // The no must leave the window open with mrNone; the yes then removes the record and
        // closes the window with mrCancel. Any other course returns mrAbort.
        MessageAnswers = {mrNo};
        form.RemoveBadRisk();
        const TModalResult kept = form.ModalResult();
        MessageAnswers = {mrYes};
        form.RemoveBadRisk();
        return kept == mrNone && form.ModalResult() == mrCancel ? mrCancel : mrAbort;
    };
    EXPECT_FALSE(dm->CheckBadRisk(TdmClient::ckPrivate, false));
    EXPECT_EQ(mode, 0);
    // The question is asked for the refused attempt and again for the confirmed one.
    EXPECT_EQ(Messages(), QStringLiteral("Are you sure you wish to remove the Bad Risk for this client?|"
                                         "Are you sure you wish to remove the Bad Risk for this client?"));
    EXPECT_EQ(Rows(QStringLiteral("select count(*) from \"Bad Risk\" where \"Licence No\" = 'HOLLI907220S99AB'")),
              QStringLiteral("0"));
}

TEST_F(ClientInsuranceTest, TheMugshotShowsTheRowsPhotoLargerOrSaysThereIsNone)
{
    // Two rows held in memory: #C1 without a photo and #C2 with one of 120 by 160.
    TkbmMemTable photos;
    TMemTableManager tables;
    tables.AddFieldDef(&photos, QStringLiteral("Client No"), 10, ftString);
    tables.AddFieldDef(&photos, QStringLiteral("Mug Shot"), 0, ftBlob);
    photos.Open();
    photos.Append();
    photos.FieldByName(QStringLiteral("Client No"))->SetAsString(QStringLiteral("#C1"));
    photos.Post();
    photos.Append();
    photos.FieldByName(QStringLiteral("Client No"))->SetAsString(QStringLiteral("#C2"));
    photos.FieldByName(QStringLiteral("Mug Shot"))->SetAsBytes(Png(120, 160));
    photos.Post();

    TfrmViewMugshot form;
    photos.First();
    // LoadPhoto reads the current row, so moving the table between the calls is what selects the
    // client.
    EXPECT_FALSE(form.LoadPhoto(&photos));
    EXPECT_EQ(form.imgPhoto->text(), QStringLiteral("No photo"));
    photos.Last();
    ASSERT_TRUE(form.LoadPhoto(&photos));
    // Both sides grow threefold, from 120 by 160 to 360 by 480, so the proportions are kept.
    EXPECT_EQ(form.imgPhoto->pixmap().size(), QSize(360, 480));
    EXPECT_EQ(form.windowTitle(), QStringLiteral("View Mugshot"));
    Grab(form, QStringLiteral("view-mugshot"));

    bool closed = false;
    FormAnswers[QStringLiteral("frmViewMugshot")] = [&](TForm& AWindow) {
        // The button is found by its object name and clicked, which has to end the window with
        // mrOk.
        AWindow.findChild<QPushButton*>(QStringLiteral("btnClose"))->click();
        closed = AWindow.ModalResult() == mrOk;
        return mrOk;
    };
    // ShowPhoto opens a window of its own; the table still stands on #C2, the row with a photo.
    TfrmViewMugshot::ShowPhoto(&photos);
    EXPECT_TRUE(closed);
}

TEST_F(ClientInsuranceTest, LoadingCreatesAStoredRowPerActiveQuestionAndTakesOnlyExactLettersFromThePersonsRow)
{
    // A scheme question and an inactive hire company question besides the seeded ones.
    Exec(
        QStringLiteral("insert into INSURANCE_QUESTIONS (INSURANCE_QUESTIONS_PKEY, QUESTION_TYPE, QUESTION, "
                       "QUESTION_IS_ACTIVE) values "
                       "('00000000-0000-0000-0000-00000000000S', 2, 'Scheme?', -1), "
                       "('00000000-0000-0000-0000-00000000000X', 4, 'Old?', 0)"));
    // Defects "Y", convictions "y", declined and accidents "N", question 5 blank, question 6 "N".
    AddDriverSlot(QStringLiteral("YyNN N"));
    {
        // The block limits the manager's life: it ends without a save, and the check after it sees
        // just what construction stored.
        auto manager = Driver(QStringLiteral("B1"), false, m_slot.get());
        EXPECT_EQ(manager->PhysicalMentalAnswer(), iqatYes);
        // The letter has to match exactly: a small y is no answer, and neither is the blank given
        // for question 5.
        EXPECT_EQ(manager->PreviousConvictionsAnswer(), iqatUnknown);
        EXPECT_EQ(manager->ProposalsDeclinedAnswer(), iqatNo);
        EXPECT_EQ(manager->AccidentClaimsAnswer(), iqatNo);
        EXPECT_EQ(manager->Question5Answer(), iqatUnknown);
        EXPECT_EQ(manager->Question6Answer(), iqatNo);
        // Convictions and question 5 are unanswered, and the towing question has no letter it
        // could be answered from.
        EXPECT_FALSE(manager->AllQuestionsAnswered());
        EXPECT_EQ(manager->AccidentsQuestionText(),
                  QStringLiteral(
                      "Have you been involved in any motoring accident or made any claim in the last five years?"));
    }
    // Stored unanswered at once: the letters reach the answer rows only with a save.
    EXPECT_EQ(Stored(), QStringLiteral("1|0;2|0;3|0;4|0;5|0;6|0;T|0"));

    // With the scheme's questions, its rows join (this one and the seeded one); the inactive
    // question never gets one.
    Driver(QStringLiteral("B1"), true);
    // Two more rows than before: S for the question inserted above and a second T for the seeded
    // scheme question. X is inactive and does not appear.
    EXPECT_EQ(Stored(), QStringLiteral("1|0;2|0;3|0;4|0;5|0;6|0;S|0;T|0;T|0"));
    // Answers yes on all nine rows, which gives the later booking B7 something to take over.
    Exec(QStringLiteral("update INSURANCE_QUESTION_ANSWERS set ANSWER = 1"));
    auto withoutScheme = Driver(QStringLiteral("B1"), false);
    TDataSet* rows = withoutScheme->Answers()->GetDataset();
    // The two scheme rows are still stored for B1, but a manager built without the scheme leaves
    // them out: nine less two.
    EXPECT_EQ(rows->RecordCount(), 7);
    EXPECT_FALSE(rows->Locate(QStringLiteral("QUESTION_PKEY"), QStringLiteral("00000000-0000-0000-0000-00000000000S")));

    // A question made inactive keeps the rows already given, and later bookings get none.
    Exec(QStringLiteral("update INSURANCE_QUESTIONS set QUESTION_IS_ACTIVE = 0 where QUESTION_TYPE = 4"));
    // The towing question is of this type and is now inactive, yet its row on B1 still counts
    // among the seven.
    EXPECT_EQ(Driver(QStringLiteral("B1"))->Answers()->GetDataset()->RecordCount(), 7);
    Driver(QStringLiteral("B7")); // its new rows take the answers just given on B1
    // Six rows and no T, because the towing question is inactive when B7 is first opened.
    EXPECT_EQ(Stored(QStringLiteral("B7")), QStringLiteral("1|1;2|1;3|1;4|1;5|1;6|1"));
}

TEST_F(ClientInsuranceTest, TheAnswerRowsWinOverThePersonsLettersAndASaveWritesThemBack)
{
    // All six letters say no, while the answer row inserted next says yes to defects, so the two
    // sources disagree on question 1.
    AddDriverSlot(QStringLiteral("NNNNNN"));
    Exec(QStringLiteral("insert into INSURANCE_QUESTION_ANSWERS (INSURANCE_QUESTION_ANSWER_PKEY, QUESTION_PKEY, "
                        "BOOKING_NO, CLIENT_NO, ANSWER) "
                        "values ('a1', :k, 'B1', '#C1003', 1)"),
         {Standard[1]});
    auto manager = Driver(QStringLiteral("B1"), false, m_slot.get());
    EXPECT_EQ(manager->PhysicalMentalAnswer(), iqatYes);
    // No answered row exists for question 5, so the letter N decides.
    EXPECT_EQ(manager->Question5Answer(), iqatNo);
    manager->SetQuestion5Answer(iqatUnknown);
    manager->SetMedicalConditionID(QStringLiteral("2"));
    // SaveInsuranceAnswers fills this array and ResolveDatasetArray writes it. The letters sit on
    // the caller's slot row, which is resolved in a step of its own.
    TResolveArray resolve;
    manager->SaveInsuranceAnswers(resolve);
    QuorvelDataLayer()->ResolveDatasetArray(resolve);
    QuorvelDataLayer()->ResolveDatasets({m_slot.get()});
    // Defects from the answer row, question 5 unanswered writes an empty letter.
    EXPECT_EQ(Rows(QStringLiteral(
                  "select \"Physical/Mental Defects\", \"Previous Convictions\", coalesce(\"Question 5\", 'null'), "
                  "\"MedicalConditionID\" from \"Additional Driver\" where \"AddDrv No\" = '#AD1'")),
              QStringLiteral("Y|N||2"));
    // The unanswered state is stored as 0 in the answer row as well, replacing the no taken from
    // the letter.
    EXPECT_EQ(
        Rows(QStringLiteral(
                 "select ANSWER from INSURANCE_QUESTION_ANSWERS where QUESTION_PKEY = '%1' and CLIENT_NO = '#C1003'")
                 .arg(Standard[5])),
        QStringLiteral("0"));
}

TEST_F(ClientInsuranceTest, TheColumnsFollowTheEntityKind)
{
    struct Case
    {
        TInsuranceEntityType Kind;
        int Question;
        const char* Column;
    };
    // For a hirer the four named questions carry the prefix Client, while questions 5 and 6 keep
    // the names they have on a driver's row.
    const Case cases[] = {{ietAdditionalDriver, 1, "Physical/Mental Defects"},
                          {ietAdditionalDriver, 4, "Accidents/Claims"},
                          {ietBookingClient, 1, "Client Physical/Mental Defects"},
                          {ietBookingClient, 3, "Client Proposals Declined"},
                          {ietBookingClient, 5, "Question 5"},
                          {ietBookingClient, 6, "Question 6"}};
    for (const Case& c : cases) {
        TInsuranceQuestionsUIManager manager(nullptr, c.Kind, QStringLiteral("B9"), QStringLiteral("#C1003"), false,
                                             nullptr);
        EXPECT_EQ(manager.PersonColumn(c.Question), QString::fromLatin1(c.Column));
    }
    TInsuranceQuestionsUIManager unknown(nullptr, ietUnknown, QStringLiteral("B9"), QStringLiteral("#C1003"), false,
                                         nullptr);
    // A manager of unknown kind can be built; it is the lookup of a column that fails, because no
    // set of columns belongs to that kind.
    try {
        unknown.PersonColumn(1);
        ADD_FAILURE() << "no error";
    } catch (const Exception& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Unknown Insurance Entity Type"));
    }
    // Only the exact capitals Y and N count. Other spellings, a whole word and an empty text all
    // give unknown.
    for (auto [text, answer] : {std::pair{"Y", iqatYes}, std::pair{"N", iqatNo}, std::pair{"y", iqatUnknown},
                                std::pair{"Yes", iqatUnknown}, std::pair{"", iqatUnknown}})
        EXPECT_EQ(TInsuranceQuestionsUIManager::AnswerFromText(QString::fromLatin1(text)), answer) << text;
}

TEST_F(ClientInsuranceTest, NewRowsTakeTheDriversRecentAnswersButNeverChangeAnExistingRow)
{
    // An earlier booking's answers: yes to defects, an unanswered question 5, a no to question 6.
    Exec(QStringLiteral("insert into INSURANCE_QUESTION_ANSWERS (INSURANCE_QUESTION_ANSWER_PKEY, UPDATEDAT, "
                        "QUESTION_PKEY, BOOKING_NO, CLIENT_NO, ANSWER) "
                        "values ('p1', :t, :k1, 'B0', '#C1003', 1), ('p5', :t, :k5, 'B0', '#C1003', 0), ('p6', :t, "
                        ":k6, 'B0', '#C1003', 2)"),
         {Now().Value() - 3, Standard[1], Standard[5], Standard[6]});
    // Booking B2 already holds an unanswered defects row.
    Exec(QStringLiteral("insert into INSURANCE_QUESTION_ANSWERS (INSURANCE_QUESTION_ANSWER_PKEY, QUESTION_PKEY, "
                        "BOOKING_NO, CLIENT_NO, ANSWER) "
                        "values ('b2', :k1, 'B2', '#C1003', 0)"),
         {Standard[1]});
    // The earlier answers are three days old. Opening B2 adds its missing rows and fills them from
    // B0 where B0 has an answer.
    Driver(QStringLiteral("B2"));
    EXPECT_EQ(
        Messages(),
        QStringLiteral(
            "The inusrance answers have been populated from previous answers. \r\nCheck that they are still valid"));
    // Question 1 stays 0 although B0 says yes, since B2 already had that row. Question 6 is new
    // and takes the 2, and question 5 stays 0 because its earlier answer was itself unanswered.
    EXPECT_EQ(Stored(QStringLiteral("B2")), QStringLiteral("1|0;2|0;3|0;4|0;5|0;6|2;T|0"));

    // With the setting at 0 nothing is taken over and nothing is said.
    m_presenter.Messages.clear();
    Exec(
        QStringLiteral("insert into configuration (configuration_name, configuration_value) values "
                       "('VIS_POPULATE_ANSWERS_FROM_PREVIOUS_ANSWERS_DAYS_ALLOWED', '0')"));
    // The settings object is dropped so that the next use reads the row just inserted.
    FreeQuorvelConfigManager();
    Driver(QStringLiteral("B3"));
    EXPECT_EQ(Messages(), QString());
    // B0 still holds a yes and a no for this driver, so the zeros show that the setting stopped
    // them from being taken.
    EXPECT_EQ(Stored(QStringLiteral("B3")), QStringLiteral("1|0;2|0;3|0;4|0;5|0;6|0;T|0"));
}

TEST_F(ClientInsuranceTest, TheQuestionsWindowAnswersTheListsByDoneAndStoresOnlyAFullSet)
{
    // The conviction codes come from the lookup cache, as in the running program.
    TGlobalCC::RegisterRightsModuleClass([](TGlobalCC* AOwner) { return new TNoUsers(AOwner); });
    // The rights class is registered before the cache is built, and the tables are loaded before
    // the form that offers the codes.
    TGlobalCC cache(nullptr, &m_app->Client());
    cache.LoadLookupTables();
    // Blank letters, so that none of the questions starts out answered.
    AddDriverSlot(QString());
    auto manager = Driver(QStringLiteral("B1"), false, m_slot.get());
    TfrmInsuranceQuestions form(manager.get(), QStringLiteral("SAM HOLLIS"));
    EXPECT_EQ(form.windowTitle(), QStringLiteral("Insurance questions for SAM HOLLIS"));
    TframeInsuranceQuestions* frame = form.frameQuestions;
    // Convictions and accidents are not in the questions grid.
    TDataSet* rows = manager->Answers()->GetDataset();
    QStringList keys;
    // Lists the questions in the grid's own order. Questions 2 and 4 are missing because their
    // answers come from the conviction and accident lists.
    for (rows->First(); !rows->Eof(); rows->Next())
        keys.append(Label(rows->FieldByName(QStringLiteral("QUESTION_PKEY"))->AsString()));
    EXPECT_EQ(keys, (QStringList{QStringLiteral("1"), QStringLiteral("3"), QStringLiteral("5"), QStringLiteral("6"),
                                 QStringLiteral("T")}));

    // Done on the empty accidents list answers no; while Done is ticked the list keeps deciding:
    // an accident added afterwards turns the answer to yes, and removing it back to no.
    frame->chkAccidentsDone->click();
    EXPECT_EQ(manager->AccidentClaimsAnswer(), iqatNo);
    EXPECT_TRUE(frame->chkAccidentsDone->isChecked());
    // The new accident is not posted yet but already counts, so Cancel, which drops it, has to
    // bring the answer back to no.
    manager->Answers()->AddAccident();
    EXPECT_EQ(manager->AccidentClaimsAnswer(), iqatYes);
    manager->Answers()->Accidents()->Cancel();
    EXPECT_EQ(manager->AccidentClaimsAnswer(), iqatNo);
    manager->Answers()->AddAccident();
    Set(manager->Answers()->Accidents(), "Amount Own Damage", QStringLiteral("450"));
    // Posting keeps the accident in the list, so the yes now lasts until the save.
    manager->Answers()->Accidents()->Post();
    EXPECT_EQ(manager->AccidentClaimsAnswer(), iqatYes);
    // Done on a list with an entry gives yes, where the same step on the empty list gave no.
    frame->AccidentsDone();
    EXPECT_EQ(manager->AccidentClaimsAnswer(), iqatYes);
    EXPECT_EQ(frame->grdAccidents->DisplayRowCount(), 1);

    // Accidents are settled but the other questions are open, so Ok reports that and the window
    // stays.
    form.Ok();
    EXPECT_EQ(form.ModalResult(), mrNone);
    EXPECT_EQ(Messages(), QStringLiteral("Please ensure all questions are answered."));
    // A conviction takes its code from the conviction codes.
    manager->Answers()->AddConviction();
    // The key chosen here is what ends up in the stored conviction's Code column.
    frame->cbConvictionCode->SetKeyValue(QStringLiteral("cc-sp30"));
    // With one conviction in the list, Done answers question 2 with yes.
    frame->ConvictionsDone();
    // SetCurrentAnswer works on the row the loop stands on. Defects are left out on purpose, so
    // the next Ok shows that a single open question is enough to refuse.
    for (rows->First(); !rows->Eof(); rows->Next())
        if (rows->FieldByName(QStringLiteral("QUESTION_PKEY"))->AsString() != Standard[1])
            frame->SetCurrentAnswer(iqatNo);
    Grab(form, QStringLiteral("insurance-questions-manager"));
    form.Ok();
    EXPECT_EQ(form.ModalResult(), mrNone);
    // Moves back to the defects row, the last one open; its no completes the set and Ok can store
    // it.
    rows->Locate(QStringLiteral("QUESTION_PKEY"), Standard[1]);
    frame->SetCurrentAnswer(iqatNo);
    form.Ok();
    EXPECT_EQ(form.ModalResult(), mrOk);
    // Questions 2 and 4 are yes, stored as 1, through their lists; the others are no, stored as 2.
    EXPECT_EQ(Stored(), QStringLiteral("1|2;2|1;3|2;4|1;5|2;6|2;T|2"));
    EXPECT_EQ(
        Rows(QStringLiteral("select \"Amount Own Damage\" from \"Accident Claim\" where \"Client No\" = '#C1003'")),
        QStringLiteral("450"));
    EXPECT_EQ(Rows(QStringLiteral("select \"Code\" from \"Client Conviction Code\" where \"Client No\" = '#C1003'")),
              QStringLiteral("cc-sp30"));
    // The window has put the letters on the slot row, but writing that row to its table is left to
    // the code that owns it.
    QuorvelDataLayer()->ResolveDatasets({m_slot.get()});
    EXPECT_EQ(Rows(QStringLiteral("select \"Physical/Mental Defects\", \"Previous Convictions\", \"Accidents/Claims\" "
                                  "from \"Additional Driver\"")),
              QStringLiteral("N|Y|Y"));
}

TEST_F(ClientInsuranceTest, AYesToDefectsAsksForTheConditionAndACancelKeepsTheYesWithoutOne)
{
    // Built without a person's row, so the condition can be followed on the manager alone.
    auto manager = Driver();
    TframeInsuranceQuestions frame;
    frame.SetManager(manager.get());
    TDataSet* rows = manager->Answers()->GetDataset();
    QStringList asked;
    struct Step
    {
        TModalResult Result;
        const char* Condition;
    };
    // The second round starts with condition 3 still set from the first, so the empty result shows
    // that a cancel clears it.
    for (const Step& s : {Step{mrOk, "3"}, Step{mrCancel, ""}}) {
        // Set anew in each round because the function returns that round's result. A row is
        // focused even when the dialog is cancelled, so the choice has to be ignored then.
        FormAnswers[QStringLiteral("frmCheckOutMedical")] = [&](TForm& AWindow) {
            auto& dialog = static_cast<TfrmCheckOutMedical&>(AWindow);
            asked.append(dialog.windowTitle());
            // The row number counts from zero: 2 is the third row, whose condition is 3.
            dialog.grdConditions->SetFocusedRecord(2);
            return s.Result;
        };
        rows->Locate(QStringLiteral("QUESTION_PKEY"), Standard[1]);
        // Going to no first makes the following yes a change. In the second round the answer is
        // already yes from the first.
        frame.SetCurrentAnswer(iqatNo);
        frame.SetCurrentAnswer(iqatYes);
        EXPECT_EQ(manager->PhysicalMentalAnswer(), iqatYes);
        EXPECT_EQ(manager->MedicalConditionID(), QString::fromLatin1(s.Condition));
    }
    EXPECT_EQ(asked, (QStringList{QStringLiteral("Medical Conditions"), QStringLiteral("Medical Conditions")}));
    // Other questions never ask.
    rows->Locate(QStringLiteral("QUESTION_PKEY"), Standard[3]);
    frame.SetCurrentAnswer(iqatYes);
    // Still two, so the yes to declined proposals opened no dialog.
    EXPECT_EQ(asked.size(), 2);

    // The client questions window reaches the same dialog through the registered window.
    TdmInsuranceQuestions questions;
    // The dialog lists the rows of this query, so it is opened before the window is asked for a
    // choice.
    questions.OpenMedicalConditions();
    FormAnswers[QStringLiteral("frmCheckOutMedical")] = [](TForm&) { return mrOk; };
    EXPECT_TRUE(TMedicalConditionsWindow::GetInstance()->PickMedicalCondition(questions.qMedical()));
    FormAnswers[QStringLiteral("frmCheckOutMedical")] = [](TForm&) { return mrCancel; };
    EXPECT_FALSE(TMedicalConditionsWindow::GetInstance()->PickMedicalCondition(questions.qMedical()));
    TfrmCheckOutMedical dialog(questions.qMedical());
    Grab(dialog, QStringLiteral("medical-conditions"));
}

TEST_F(ClientInsuranceTest, TheBookingAsksTheHirerOverTheBookingRowsPrefixedColumns)
{
    // A table in memory plays the booking row. It carries the hirer's column names, with the
    // prefix on the first four questions and none on 5 and 6.
    TkbmMemTable booking;
    booking.setObjectName(QStringLiteral("qryBooking"));
    TMemTableManager tables;
    for (const char* name :
         {"Client Physical/Mental Defects", "Client Previous Convictions", "Client Proposals Declined",
          "Client Accidents/Claims", "Question 5", "Question 6", "MedicalConditionID"})
        tables.AddFieldDef(&booking, QString::fromLatin1(name), 6, ftString);
    booking.Open();
    booking.Append();
    for (const char* name : {"Client Physical/Mental Defects", "Client Previous Convictions",
                             "Client Proposals Declined", "Client Accidents/Claims", "Question 5", "Question 6"})
        booking.FieldByName(QString::fromLatin1(name))->SetAsString(QStringLiteral("N"));
    booking.Post();

    TBookingInsuranceQuestions* questions = TBookingInsuranceQuestions::GetInstance();
    // The standard letters answer the six; the hire company's own question is still open.
    EXPECT_FALSE(questions->AllQuestionsAnswered(&booking, false, QStringLiteral("#C1003"), QStringLiteral("B5")));
    QString caption;
    // Answers just the one open question, found by its key, and presses Ok, which succeeds only if
    // the six letters already count as answers.
    FormAnswers[QStringLiteral("frmInsuranceQuestions")] = [&](TForm& AWindow) {
        auto& form = static_cast<TfrmInsuranceQuestions&>(AWindow);
        caption = form.windowTitle();
        TDataSet* rows = form.frameQuestions->Manager()->Answers()->GetDataset();
        rows->Locate(QStringLiteral("QUESTION_PKEY"), QStringLiteral("3f0c8a52-6e1b-4d7a-9b2e-5c4d1a7e8f01"));
        form.frameQuestions->SetCurrentAnswer(iqatYes);
        form.Ok();
        return form.ModalResult() == mrOk ? mrOk : mrCancel;
    };
    EXPECT_TRUE(questions->ShowQuestions(&booking, false, QStringLiteral("#C1003"), QStringLiteral("B5"),
                                         QStringLiteral("SAM HOLLIS")));
    EXPECT_EQ(caption, QStringLiteral("Insurance questions for SAM HOLLIS"));
    // The six no letters are stored as 2 although the window never touched them, and the hire
    // company's question as 1.
    EXPECT_EQ(Stored(QStringLiteral("B5")), QStringLiteral("1|2;2|2;3|2;4|2;5|2;6|2;T|1"));
    // The booking row has no column for the seventh question, so this yes depends on the answer
    // row the window stored.
    EXPECT_TRUE(questions->AllQuestionsAnswered(&booking, false, QStringLiteral("#C1003"), QStringLiteral("B5")));
}

TEST_F(ClientInsuranceTest, TheBookingsOwnAnswersAreStoredAtOnceWithoutADriverAndNeverTakenFromEarlierAnswers)
{
    // The key of the seeded scheme question, the one a booking answers for itself.
    const QString scheme = QStringLiteral("8d2f6b10-4c3e-4f5a-9e21-7a6b5c4d3e31");
    // The same question answered yes on an earlier booking, by the hirer and for the booking.
    Exec(QStringLiteral("insert into INSURANCE_QUESTION_ANSWERS (INSURANCE_QUESTION_ANSWER_PKEY, UPDATEDAT, "
                        "QUESTION_PKEY, BOOKING_NO, CLIENT_NO, ANSWER) values ('e1', :t, :k, 'B0', '#C1003', 1), "
                        "('e2', :t, :k, 'B0', '', 1)"),
         {Now().Value() - 1, scheme});
    TBookingInsuranceQuestionAnswers answers;
    // Loading by booking number alone also stores the missing row at once, as the query further
    // down shows.
    answers.LoadAllForBooking(QStringLiteral("B1"));
    TDataSet* rows = answers.GetDataset();
    ASSERT_EQ(rows->RecordCount(), 1);
    EXPECT_EQ(rows->FieldByName(QStringLiteral("QUESTION_PKEY"))->AsString(), scheme);
    // Both earlier rows say yes and are a day old, yet the new row stays unanswered and no message
    // tells of answers taken over.
    EXPECT_EQ(answers.GetAnswer(), iqatUnknown);
    EXPECT_EQ(Messages(), QString());
    // The coalesce turns a null client into none, so this shows that the booking's own row has no
    // client at all rather than an empty one.
    EXPECT_EQ(Rows(QStringLiteral("select coalesce(CLIENT_NO, 'none'), ANSWER from INSURANCE_QUESTION_ANSWERS where "
                                  "BOOKING_NO = 'B1'")),
              QStringLiteral("none|0"));
    // Loading again finds the stored row and adds none.
    TBookingInsuranceQuestionAnswers again;
    again.LoadAllForBooking(QStringLiteral("B1"));
    EXPECT_EQ(again.GetDataset()->RecordCount(), 1);
    EXPECT_EQ(Rows(QStringLiteral("select count(*) from INSURANCE_QUESTION_ANSWERS where BOOKING_NO = 'B1'")),
              QStringLiteral("1"));
}
