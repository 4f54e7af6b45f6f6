/*
 * Drives the client windows through the data module and checks two results: the texts the user
 * would see and the rows left in the database. A test puts a callback in FormAnswers under a
 * form's name; when the data module opens that form, the callback plays the user, changes fields,
 * presses the button and returns the modal result. Other tests build a form or frame directly on
 * an opened module and call its methods. Messages() then gives the texts shown, and Rows() reads
 * the tables as one string with "|" between the columns. Tests that pass through several states
 * reload from the database or clear the presenter's messages between them, so their order matters.
 */
#include "ClientTestSupport.h"

#include "ClientCommon/uQuorvelAppClientConfigManager.h"
#include "Common/qmUtils.h"
#include "vcl/Exceptions.h"
#include "Common/uBookingConfigGroup.h"
#include "Common/uClientDetailsSettingsConfigGroup.h"
#include "Source/billing/uDateFuncs.h"
#include "Source/clients/IClientNeighbours.h"
#include "Source/clients/UfrmClientAddDriver.h"
#include "Source/clients/fraWebAccess.h"
#include "Source/clients/UfrmClientOccupationPicker.h"
#include "Source/clients/fRegisterPortalUser.h"
#include "ClientCommon/uOnlineServiceSettings.h"
#include "portal/uWEXPkey.h"
#include "Source/clients/uWebUser.h"
#include "Common/qmUtils.h"
#include "Source/clients/UfrmClientInsuranceQuestions.h"
#include "Source/insurance/UdmInsuranceQuestions.h"
#include "Common/uSetupTableSettingsGroup.h"
#include "Source/clients/UfrmClientPersonal.h"
#include "Source/clients/UfrmCompanyClient.h"
#include "Source/clients/fClientOverrideMinimumAge.h"
#include "Source/clients/fClientList.h"
#include "Source/criteria/uQuorvelCriteriaSets.h"
#include "Source/clients/uClientAttachment.h"
#include "Source/clients/uClientWindowFactory.h"
#include "Source/attributes/fraEntityAttributeEditor.h"
#include "Source/attributes/uAttributeNodeList.h"
#include "Common/uMemTableDefinition.h"
#include "memtable/kbmMemTable.h"
#include "ui/ControlColor.h"
#include "vcl/DateTimeFormat.h"
#include "ui/DBDateTimeEdit.h"
#include "Common/uQuorvelDataLayer.h"
#include "Common/uResolveBatch.h"
#include "middleware/mwClientQuery.h"

#include <QButtonGroup>
#include <QGroupBox>
#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <tuple>
#include <vector>
#include <QScopeGuard>
#include <QRadioButton>
#include <QTabWidget>

// googletest finds this by argument-dependent lookup, so it has to stay in the global namespace,
// where QString is declared. Moved into the unnamed namespace below, it would no longer be picked
// up and failed comparisons would print without readable text.
inline void PrintTo(const QString& AText, std::ostream* AOut)
{
    *AOut << AText.toStdString();
}

namespace {

// Plays the consent questions asked about a new client. Pass decides the outcome, Calls keeps a
// "number|name" entry per question so that a test can see who was asked about, and Answers is what
// the save gets to add to its batch.
class TTagCheck : public INewClientTagCheck
{
public:
    bool Pass = true;
    QStringList Calls;
    // What a window's answers add to the client's save.
    std::function<void(TResolveBatch&)> Answers;
    // AAnswers is filled before the outcome is returned, also when Pass is false. A test that
    // never sets Answers hands back an empty function together with true, so the save has to
    // accept a passed check with nothing to add.
    bool CheckNewClientTags(const QString& AClientNo, const QString& AClientName,
                            std::function<void(TResolveBatch&)>& AAnswers) override
    {
        AAnswers = Answers;
        Calls.append(AClientNo + u'|' + AClientName);
        return Pass;
    }
};

// The program's client windows over the in-process server; a window's save is run by the
// presenter's answer, and an exception of it is taken as the message the user sees.
class ClientWindowsTest : public ClientFixture
{
protected:
    void SetUp() override
    {
        ClientFixture::SetUp();
        // Both registrations come after the base set-up and are cleared before the base tear-down.
        // The tag check's lambda returns the address of m_tags, a member of this fixture, so it
        // must not stay registered once the test object is gone.
        m_registrations.Add(
            TUIManagerRegistry::Register<IClientWindowFactory>([] { return TClientWindowFactory::GetInstance(); }));
        m_registrations.Add(TUIManagerRegistry::Register<INewClientTagCheck>([this] { return &m_tags; }));
    }
    void TearDown() override
    {
        m_registrations.Clear();
        ClientFixture::TearDown();
    }

    // Opens the client in the mode, lets APrepare change it in the window, presses Save and
    // cancels when the window stays open. The texts shown, joined by "|".
    QString EditAndSave(const QString& AClientNo, int AMode, int AMinimumAge,
                        const std::function<void(TfrmClient&)>& APrepare,
                        const QString& AForm = QStringLiteral("frmClientPersonal"))
    {
        QString raised;
        // The callback refers to locals of this call and to APrepare, so it is good just while the
        // Edit call below runs. The next call for the same form name replaces it.
        FormAnswers[AForm] = [&](TForm& AWindow) {
            auto& form = static_cast<TfrmClient&>(AWindow);
            FillSources(form.ClientModule()->qSource());
            APrepare(form);
            // Save is called on the concrete window type, hence the two casts. An exception is
            // turned into text here, inside the callback, so that it does not travel through the
            // data module and the window can still be closed in the normal way.
            try {
                if (auto* p = qobject_cast<TfrmClientPersonal*>(&form))
                    p->Save();
                else if (auto* c = qobject_cast<TfrmCompanyClient*>(&form))
                    c->Save();
            } catch (const std::exception& e) {
                raised = ExceptionMessage(e);
            }
            // A save that was refused leaves a result other than mrOk, which for a user means that
            // the window stays open. Mapping it to mrCancel closes the window, so the Edit call
            // returns instead of waiting.
            return form.ModalResult() == mrOk ? mrOk : mrCancel;
        };
        auto dm = NewModule();
        QString out;
        try {
            if (AForm == QLatin1String("frmCompanyClient"))
                dm->EditCompanyClient(AClientNo, AMode, out);
            else
                dm->EditPersonalClient(AClientNo, AMode, AMinimumAge, out);
        } catch (const Exception& e) {
            // "Failed to validate Client" gives no reason of its own, so it is dropped and the
            // text caught in the callback, or the message shown, remains the result. Another
            // exception text from the Edit call replaces what the callback caught.
            if (e.Message() != QLatin1String("Failed to validate Client"))
                raised = e.Message();
        }
        QStringList texts;
        if (!raised.isEmpty())
            texts.append(raised);
        // The exception's text comes first and the presenter's messages after it, so a refusal
        // that both throws and shows something gives "thrown|shown". An empty result means that no
        // text reached the user, which is not proof that the client was stored.
        const QString shown = Messages();
        if (!shown.isEmpty())
            texts.append(shown);
        // The presenter collects messages across calls. Without this a test that loops over cases
        // would find the texts of earlier cases in later results.
        m_presenter.Messages.clear();
        return texts.join(u'|');
    }

    // Writes through the window's own data source, so the same helper serves the private and the
    // company window.
    static void SetField(TfrmClient& AForm, const char* AField, const QVariant& AValue)
    {
        Set(AForm.dsClient()->DataSet(), AField, AValue);
    }

    TTagCheck m_tags;
};

// The cases share one seeded client whose required documents are missing, as the last case shows.
// The earlier mode 2 cases nevertheless expect a single text, which proves that the save stops at
// the first failure and does not go on to the document check. The mode 1 cases that save show that
// the missing documents do not stop that mode.
TEST_F(ClientWindowsTest, TheSaveStopsAtTheFirstFailedCheckAndStoresNothing)
{
    QuorvelConfigManager()->ClientDetailsSettingsConfigGroup()->SetClientAttachmentsEnabled(true);
    const QString dvla16 =
        QStringLiteral("The client must have been at least 16 years of age when passing a DVLA driving test! ");
    struct Case
    {
        const char* Title;
        int Mode;
        std::function<void(TfrmClient&)> Prepare;
        QString Shown; // empty: the save goes through
    };
    // The DVLA cases sit on either side of one day. Born on 1 March 2000, the client is still 15
    // on 29 February 2016 and is refused, and turns 16 on 1 March 2016 and passes. With "DVA" as
    // the issuing authority a test date in 2014, years before that birthday, goes through, so the
    // rule depends on "Issued By".
    const QList<Case> cases = {
        {"invalid e-mail", 2, [](TfrmClient& f) { SetField(f, "EMail", QStringLiteral("anna at example")); },
         QStringLiteral("The email address is invalid - please correct before saving.")},
        {"licence of another surname", 2, [](TfrmClient& f) { SetField(f, "Name", QStringLiteral("SMITH")); },
         TfrmClientPersonal::LicenceCheckMessage(4)},
        {"licence too short", 2, [](TfrmClient& f) { SetField(f, "Licence No", QStringLiteral("PARKE8531")); },
         TfrmClientPersonal::LicenceCheckMessage(5)},
        {"DVLA test at 15", 1,
         [](TfrmClient& f) {
             SetField(f, "DOB", QVariant::fromValue(EncodeDate(2000, 3, 1)));
             SetField(f, "Date of Test", QVariant::fromValue(EncodeDate(2016, 2, 29)));
         },
         dvla16},
        {"DVLA test on the 16th birthday", 1,
         [](TfrmClient& f) {
             SetField(f, "DOB", QVariant::fromValue(EncodeDate(2000, 3, 1)));
             SetField(f, "Date of Test", QVariant::fromValue(EncodeDate(2016, 3, 1)));
         },
         QString()},
        {"another authority's test at 15", 1,
         [](TfrmClient& f) {
             SetField(f, "Issued By", QStringLiteral("DVA"));
             SetField(f, "DOB", QVariant::fromValue(EncodeDate(2000, 3, 1)));
             SetField(f, "Date of Test", QVariant::fromValue(EncodeDate(2014, 1, 1)));
         },
         QString()},
        {"documents missing", 2, [](TfrmClient&) {},
         QStringLiteral("Ensure you have attached the required documents and that they have not expired.")},
    };
    const QString before = Rows(QStringLiteral(
        "select \"Name\", \"EMail\", DOB, \"Date of Test\" from \"Client\" where \"Client No\" = '#C1001'"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Title);
        EXPECT_EQ(EditAndSave(QStringLiteral("#C1001"), c.Mode, 0, c.Prepare), c.Shown);
        const QString after = Rows(QStringLiteral(
            "select \"Name\", \"EMail\", DOB, \"Date of Test\" from \"Client\" where \"Client No\" = '#C1001'"));
        if (c.Shown.isEmpty()) {
            EXPECT_NE(after, before);
            // A case that saved has changed the shared row, so its dates are put back as stored
            // day numbers. The last case compares with the text read before the loop and would
            // fail otherwise. "Issued By" is not part of that text but has to be reset too,
            // because a leftover "DVA" would switch off the DVLA rule for a case added later.
            Exec(
                QStringLiteral("update \"Client\" set DOB = 31120, \"Date of Test\" = 38504, \"Issued By\" = 'DVLA' "
                               "where \"Client No\" = '#C1001'"));
        } else {
            EXPECT_EQ(after, before);
        }
    }
    // Two of the cases did store the client, and they add no audit note either; this test does not
    // turn on SetClientDetailsTrackChanges.
    EXPECT_EQ(Rows(QStringLiteral("select count(*) from notes_history")), QStringLiteral("0"));
}

// An empty client number in mode 1 opens the window for a new client. Three saves follow: one
// refused by the tag check, one refused for its e-mail address after the check has passed, and one
// that goes through. The row counts after each show how far it got.
TEST_F(ClientWindowsTest, ANewClientIsStoredOnlyWhenItsConsentTagsPass)
{
    const QString count = QStringLiteral("select count(*) from \"Client\"");
    const QString clients = Rows(count);
    // These fields are enough for a new client to be saved, as the last call of the test shows. A
    // field left out could stop the save for a reason this test is not about.
    auto fill = [](TfrmClient& f) {
        SetField(f, "Name", QStringLiteral("NEWMAN"));
        SetField(f, "Name2", QStringLiteral("JO"));
        SetField(f, "DOB", QVariant::fromValue(EncodeDate(1990, 5, 5)));
        SetField(f, "Occupation", QStringLiteral("NURSE"));
        SetField(f, "Contact Telephone No", QStringLiteral("01234 000111"));
        SetField(f, "Post Code", QStringLiteral("NM1 1AA"));
        SetField(f, "Source Abrev", QStringLiteral("src-1"));
    };
    m_tags.Pass = false;
    EXPECT_EQ(EditAndSave(QString(), 1, 0, fill), QStringLiteral("Failed to Create New Client, GDPR checks failed"));
    EXPECT_EQ(Rows(count), clients);
    ASSERT_EQ(m_tags.Calls.size(), 1);
    // The client number in front of the bar is given out by the program, so just the end is
    // compared. The name is put together as "Name2 Name", here "JO NEWMAN".
    EXPECT_TRUE(m_tags.Calls[0].endsWith(QStringLiteral("|JO NEWMAN")));
    m_tags.Pass = true;
    // The answers given at the check are stored with the client row: a stop after the check
    // (an invalid address) stores neither.
    std::vector<std::shared_ptr<TMWClientQuery>> answers;
    // Builds one answer row in a query of its own and adds that query to the batch of the client's
    // save. Nothing is written here: the row reaches the TAG table when the batch is stored, so a
    // save that stops earlier leaves no row behind.
    m_tags.Answers = [&answers](TResolveBatch& ABatch) {
        TQuorvelDataLayer* layer = QuorvelDataLayer();
        std::shared_ptr<TMWClientQuery> tag(layer->CreateRawQuery(true));
        layer->SetTableName(tag.get(), QStringLiteral("TAG"));
        layer->SetKeyFields(tag.get(), QStringLiteral("ID"));
        // The condition "1 = 2" matches no row, so the query opens empty but with the table's
        // columns, ready for Append.
        layer->SetSQL(tag.get(), QStringLiteral("select * from TAG where 1 = 2"));
        layer->OpenQuery(tag.get(), {}, true, rlkFromComment);
        tag->Append();
        // The number of queries kept so far makes the key, "tag-0" for the first and "tag-1" for
        // the next, so repeated attempts do not clash on ID.
        tag->FieldByName(QStringLiteral("ID"))->SetAsString(QStringLiteral("tag-%1").arg(answers.size()));
        tag->FieldByName(QStringLiteral("ENTITY_ID"))->SetAsString(QStringLiteral("new client"));
        tag->FieldByName(QStringLiteral("TAG_SETUP_ID"))->SetAsString(QStringLiteral("consent"));
        tag->FieldByName(QStringLiteral("TAG_VALUE"))->SetAsString(QStringLiteral("YES"));
        tag->Post();
        ABatch.Add(tag.get());
        // The batch was given a plain pointer and is stored after this function has returned.
        // Keeping the shared pointer in the outer vector holds the query alive until then; without
        // it the query would be destroyed at the end of the function.
        answers.push_back(tag);
    };
    const QString tags = QStringLiteral("select count(*) from TAG");
    EXPECT_EQ(EditAndSave(QString(), 1, 0,
                          [&](TfrmClient& f) {
                              fill(f);
                              SetField(f, "EMail", QStringLiteral("jo at example"));
                          }),
              QStringLiteral("The email address is invalid - please correct before saving."));
    EXPECT_EQ(Rows(count), clients);
    EXPECT_EQ(Rows(tags), QStringLiteral("0"));
    // The third attempt saves. One client type "P" and one tag afterwards mean that the attempt
    // refused for its address left nothing that was stored late.
    EXPECT_EQ(EditAndSave(QString(), 1, 0, fill), QString());
    EXPECT_EQ(Rows(QStringLiteral("select \"Client Type\" from \"Client\" where \"Name\" = 'NEWMAN'")),
              QStringLiteral("P"));
    EXPECT_EQ(Rows(tags), QStringLiteral("1"));
}

// A client made from the browsing list leaves the list (and its search) open; a picker hands it back.
TEST_F(ClientWindowsTest, SavingANewClientClosesTheListOnlyWhenTheListIsPicking)
{
    RegisterQuorvelCriteriaUnit();
    // The scope guard takes the criteria unit out again on every way out of the test, including
    // the early return of the ASSERT in the loop.
    const auto unregister = qScopeGuard([] { UnregisterQuorvelCriteriaUnit(); });
    FormAnswers[QStringLiteral("frmClientPersonal")] = [](TForm& AWindow) {
        auto& form = static_cast<TfrmClientPersonal&>(AWindow);
        FillSources(form.ClientModule()->qSource());
        SetField(form, "Name", QStringLiteral("LISTMAN"));
        SetField(form, "Name2", QStringLiteral("AL"));
        SetField(form, "DOB", QVariant::fromValue(EncodeDate(1988, 2, 3)));
        SetField(form, "Occupation", QStringLiteral("NURSE"));
        SetField(form, "Contact Telephone No", QStringLiteral("01234 000222"));
        SetField(form, "Post Code", QStringLiteral("NM1 1AA"));
        SetField(form, "Source Abrev", QStringLiteral("src-1"));
        form.Save();
        return form.ModalResult() == mrOk ? mrOk : mrCancel;
    };
    const struct
    {
        const char* Name;
        bool Picking;
        bool ClosedBySave;
    } cases[] = {{"browsing", false, false}, {"picking", true, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        // Removes the client that the previous case stored. Otherwise the query further down would
        // return two numbers and match neither case.
        Exec(QStringLiteral("delete from \"Client\" where \"Name\" = 'LISTMAN'"));
        TfrmClientList list;
        bool closedBySave = false;
        bool searchShown = false;
        // Acts inside the open list. The result is first set to mrNone, so a different value after
        // the action can only come from the save. Triggering the action opens the private window,
        // whose callback above fills and saves the client before trigger() returns.
        FormAnswers[QStringLiteral("frmClientList")] = [&](TForm&) {
            list.SetModalResult(mrNone);
            list.actNewPrivate->trigger();
            closedBySave = list.ModalResult() != mrNone;
            searchShown = list.actFind->isChecked();
            return mrCancel;
        };
        const QString number = list.ShowList(c.Picking, QString(), QString());
        const QString stored = Rows(QStringLiteral("select \"Client No\" from \"Client\" where \"Name\" = 'LISTMAN'"));
        ASSERT_FALSE(stored.isEmpty());
        EXPECT_EQ(closedBySave, c.ClosedBySave);
        EXPECT_TRUE(searchShown);
        // The new client's number is expected in both cases, although the list's callback answers
        // mrCancel. What separates browsing from picking is whether the save itself closed the
        // list.
        EXPECT_EQ(number, stored);
    }
}

TEST_F(ClientWindowsTest, TheMinimumAgeCountsCalendarYearsAndOnlyAnAllowedOverridePasses)
{
    struct Case
    {
        TDateTime Born;
        TDateTime Now;
        int Years;
    };
    // The pairs catch an age worked out by dividing days by 365.25. From 1 January 1996 to 31
    // December 2016 at 06:00 there are 7670.25 days, exactly 21 times 365.25, yet the client is 20
    // until midnight. From 1 March 1997 to 1 March 2018 there are 7670 days, slightly under 21
    // such years, yet the client is 21 from 00:00.
    const Case cases[] = {
        {EncodeDate(1996, 1, 1), EncodeDateTime(2016, 12, 31, 6, 0, 0, 0), 20},
        {EncodeDate(1996, 1, 1), EncodeDateTime(2016, 12, 31, 23, 59, 0, 0), 20},
        {EncodeDate(1996, 1, 1), EncodeDateTime(2017, 1, 1, 0, 0, 0, 0), 21},
        {EncodeDate(1997, 3, 1), EncodeDateTime(2018, 2, 28, 23, 59, 0, 0), 20},
        {EncodeDate(1997, 3, 1), EncodeDateTime(2018, 3, 1, 0, 0, 0, 0), 21},
        {EncodeDate(1997, 3, 1), EncodeDateTime(2018, 3, 1, 6, 0, 0, 0), 21},
        // 29 February: the birthday of other years is 1 March.
        {EncodeDate(2000, 2, 29), EncodeDateTime(2021, 2, 28, 12, 0, 0, 0), 20},
        {EncodeDate(2000, 2, 29), EncodeDateTime(2021, 3, 1, 0, 0, 0, 0), 21},
        {EncodeDate(2000, 2, 29), EncodeDateTime(2024, 2, 29, 0, 0, 0, 0), 24},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(FormatDateTime(QStringLiteral("dd/mm/yyyy hh:nn"), c.Now).toStdString());
        EXPECT_EQ(TfrmClient::WholeYears(c.Born, c.Now), c.Years);
    }

    // Under age in a booking's check: the override window decides, and it overrides only
    // with BOOKING_ALLOW_MIN_AGE_OVERRIDE.
    m_now = EncodeDateTime(2018, 2, 28, 23, 0, 0, 0);
    // "DVA" does two jobs. It keeps the DVLA rule about being 16 at the driving test out of the
    // way when the birth date moves to 1997, and it is the value read back to see whether the
    // window's changes were stored.
    auto young = [](TfrmClient& f) {
        SetField(f, "Issued By", QStringLiteral("DVA"));
        SetField(f, "DOB", QVariant::fromValue(EncodeDate(1997, 3, 1)));
    };
    // Starts as true so that the EXPECT_FALSE below also proves that the override window was
    // opened. Had it never been shown, the value would still be true.
    bool overrideEnabled = true;
    FormAnswers[QStringLiteral("frmClientOverrideMinimumAge")] = [&](TForm& AForm) {
        overrideEnabled = static_cast<TfrmClientOverrideMinimumAge&>(AForm).btnOverride->isEnabled();
        return mrCancel;
    };
    // Mode 2 asks for the client's documents when attachments are enabled, and this client has
    // none. With the setting on, the save would stop for that reason instead of for the age.
    QuorvelConfigManager()->ClientDetailsSettingsConfigGroup()->SetClientAttachmentsEnabled(false);
    EXPECT_EQ(EditAndSave(QStringLiteral("#C1001"), 2, 21, young), QString());
    EXPECT_FALSE(overrideEnabled);
    // The refused save returned an empty text, the same as a successful one, because the cancelled
    // override shows no message. The unchanged "DVLA" is what tells them apart.
    EXPECT_EQ(Rows(QStringLiteral("select \"Issued By\" from \"Client\" where \"Client No\" = '#C1001'")),
              QStringLiteral("DVLA"));
    QuorvelConfigManager()->BookingConfigGroup()->SetBookingAllowMinAgeOverride(true);
    TfrmClientOverrideMinimumAge form(QStringLiteral("B1"), QStringLiteral("#C1001"), EncodeDate(1997, 3, 1), 21);
    EXPECT_TRUE(form.btnOverride->isEnabled());

    // From midnight of the birthday the same edit is stored. The callback for the override window
    // would still answer mrCancel, so "DVA" in the row shows that the age check passed by itself.
    m_now = EncodeDateTime(2018, 3, 1, 0, 0, 0, 0);
    EXPECT_EQ(EditAndSave(QStringLiteral("#C1001"), 2, 21, young), QString());
    EXPECT_EQ(Rows(QStringLiteral("select \"Issued By\" from \"Client\" where \"Client No\" = '#C1001'")),
              QStringLiteral("DVA"));
}

TEST_F(ClientWindowsTest, TheAgeTextCountsYearsMonthsAndDays)
{
    const TDateTime today = EncodeDate(2025, 6, 1);
    // One is singular, as is nought for months and days, while nought years takes the plural-free
    // "0 year". The word "old" follows just where the days are plural. The last case counts in
    // steps: 27 March 1995 to 27 March 2025 is 30 years, to 27 May 2 months, and from there to 1
    // June 5 days.
    const std::pair<TDateTime, const char*> cases[] = {
        {EncodeDate(1995, 6, 1), "30 years, 0 month and 0 day"},
        {EncodeDate(2024, 6, 1), "1 year, 0 month and 0 day"},
        {EncodeDate(2025, 5, 31), "0 year, 0 month and 1 day"},
        {EncodeDate(2025, 5, 30), "0 year, 0 month and 2 days old"},
        {EncodeDate(1995, 3, 27), "30 years, 2 months and 5 days old"},
    };
    for (const auto& [born, text] : cases)
        EXPECT_EQ(TDateFuncs::GetAgeText(born, today), QString::fromLatin1(text));
    // Born later today still counts as today; a day later has no age.
    EXPECT_EQ(TDateFuncs::GetAgeText(EncodeDateTime(2025, 6, 1, 23, 0, 0, 0), today),
              QStringLiteral("0 year, 0 month and 0 day"));
    for (const TDateTime future : {EncodeDate(2025, 6, 2), EncodeDate(2030, 1, 1)})
        EXPECT_THROW(TDateFuncs::GetAgeText(future, today), Exception);
}

TEST_F(ClientWindowsTest, AnEditedClientLeavesAnAuditNoteListingItsChangedFields)
{
    QuorvelConfigManager()->ClientDetailsSettingsConfigGroup()->SetClientDetailsTrackChanges(true);
    auto dm = NewModule();
    dm->OpenClient(QStringLiteral("#C1001"));
    // The window is built after the client is loaded and before any field is changed. At this
    // point it reports no changes, so the loaded row is what later edits are compared with.
    TfrmClientPersonal form(dm.get());
    EXPECT_FALSE(form.HasTrackedChanges());
    Set(dm->qPersonalClient(), "Contact Town", QStringLiteral("SOUTHAM"));
    Set(dm->qPersonalClient(), "CONTACT_COUNTRY", QStringLiteral("GB"));
    // The occupation is changed along with two address fields but does not appear in the audit
    // text. The test thus separates fields that are tracked from those that are not.
    Set(dm->qPersonalClient(), "Occupation", QStringLiteral("PILOT"));
    EXPECT_TRUE(form.HasTrackedChanges());
    EXPECT_EQ(form.GetChangeAuditText(),
              QStringLiteral("Changed Client Contact Town from \"Northam\" to \"SOUTHAM\"\r\n"
                             "Changed Client Contact Country from \"\" to \"GB\""));
    // Cancel drops the pending edits of the row, the address fields included. With the occupation
    // then changed alone, the window has to report that nothing tracked was touched.
    dm->qPersonalClient()->Cancel();
    Set(dm->qPersonalClient(), "Occupation", QStringLiteral("PILOT"));
    EXPECT_FALSE(form.HasTrackedChanges());
}

TEST_F(ClientWindowsTest, TheLicenceCheckTurnsYellowAfterTheSettingsWeeks)
{
    struct Case
    {
        int Weeks;
        int DaysAgo;
        bool Yellow;
    };
    // The limit is counted in days and includes the last one: 28 weeks are 196 days, so a check
    // made 195 days ago is still good and one made 196 days ago turns yellow. With -1 a check
    // never expires, here not even after 5000 days, while 0 marks a check made this very moment.
    const Case cases[] = {{28, 195, false}, {28, 196, true}, {-1, 5000, false}, {0, 0, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.DaysAgo);
        QuorvelConfigManager()->ClientDetailsSettingsConfigGroup()->SetClientDetailsLicenceCheckLastsForWeeks(c.Weeks);
        // Seventeen significant digits are enough to bring a double back unchanged. With fewer the
        // stored time could shift slightly and fall on the wrong side of the limit.
        Exec(QStringLiteral("update \"Client\" set LICENCE_CHECKED_DT = %1 where \"Client No\" = '#C1001'")
                 .arg(QString::number(m_now.Value() - c.DaysAgo, 'g', 17)));
        // The row was changed by SQL, so a new module reads it again. The window is built new as
        // well, and its label colour is read without showing it.
        auto dm = NewModule();
        dm->OpenClient(QStringLiteral("#C1001"));
        TfrmClientPersonal form(dm.get());
        EXPECT_EQ(GetControlColor(form.lblLicenceChecked) == clYellow, c.Yellow);
    }
}

TEST_F(ClientWindowsTest, TheCompanyWindowTakesTheBaseMandatoryCheckBlanksFailHiddenFieldsDoNot)
{
    auto dm = NewModule();
    QString out;
    const QString name = QStringLiteral("select \"Contact Name\" from \"Client\" where \"Client No\" = '#C1002'");
    const QString before = Rows(name);
    FormAnswers[QStringLiteral("frmCompanyClient")] = [&](TForm& AWindow) {
        auto& form = static_cast<TfrmCompanyClient&>(AWindow);
        FillSources(dm->qSource());
        auto* contact = form.findChild<TDBEdit*>(QStringLiteral("edtContactName"));
        // ASSERT cannot be used here because it returns without a value and this callback must
        // return a modal result. The check is therefore followed by an explicit test for null and
        // an early mrCancel.
        EXPECT_NE(contact, nullptr);
        if (!contact)
            return mrCancel;
        // Yellow is how this field is made mandatory for the check: with it, the blank texts below
        // are refused.
        SetControlColor(contact, clYellow);
        // Spaces alone count as blank, so "   " is refused like an empty text. The last case
        // repeats the empty text with the field hidden and passes, since the user could not fill
        // in a field that is not shown.
        const struct
        {
            const char* Text;
            bool Hidden;
            bool Passes;
        } cases[] = {{"Ann Lee", false, true}, {"", false, false}, {"   ", false, false}, {"", true, true}};
        for (const auto& c : cases) {
            Set(dm->qCompanyClient(), "Contact Name", QString::fromLatin1(c.Text));
            contact->setHidden(c.Hidden);
            EXPECT_EQ(form.CanCloseWithOk(), c.Passes) << '"' << c.Text << '"' << c.Hidden;
        }
        // A refused check stores nothing.
        contact->setHidden(false);
        Set(dm->qCompanyClient(), "Contact Name", QStringLiteral("   "));
        form.Save();
        EXPECT_NE(form.ModalResult(), mrOk);
        return mrCancel;
    };
    dm->EditCompanyClient(QStringLiteral("#C1002"), 1, out);
    // Three messages add up from the callback: one for the empty text, one for the spaces, and one
    // for the refused Save at its end. The visible "Ann Lee" and the hidden empty field add none.
    EXPECT_EQ(Messages().count(QStringLiteral("Check Mandatory Fields")), 3);
    EXPECT_EQ(Rows(name), before);
}

TEST_F(ClientWindowsTest, TheVehicleTransferClientLeavesOnlyCancel)
{
    Exec(QStringLiteral(
        "insert into \"Client\" (\"Client No\", \"Client Type\", \"Name\") values ('#VT1', 'C', 'VEHICLE TRANSFER')"));
    auto dm = NewModule();
    QStringList enabled;
    FormAnswers[QStringLiteral("frmCompanyClient")] = [&](TForm& AWindow) {
        // Gathers the enabled buttons from the whole window instead of checking known names. A
        // button added to the window later and left enabled for this client therefore makes the
        // test fail.
        for (QPushButton* b : AWindow.findChildren<QPushButton*>())
            if (b->isEnabled())
                enabled.append(b->objectName());
        return mrCancel;
    };
    QString out;
    dm->EditCompanyClient(QStringLiteral("#VT1"), 1, out);
    EXPECT_EQ(enabled, QStringList{QStringLiteral("btnCancel")});
}

// Runs the same edit twice on one company, first without and then with the mandatory attribute.
// Three tables are read after each run, because the company row, its contact and the attribute
// value must be stored together or not at all.
TEST_F(ClientWindowsTest, ADemonstrationCompanySavesWithItsContactsOnceItsMandatoryAttributeIsGiven)
{
    const QString phone =
        QStringLiteral("select \"Contact Telephone No\" from \"Client\" where \"Client No\" = '#C1002'");
    const QString before = Rows(phone);
    const QString values = QStringLiteral(
        "select ENTITY_ID, ATTRIBUTE_VALUE from ATTRIBUTE_VALUES where ATTRIBUTE_DEFINITION_ID = "
        "'a77e0000-0000-4000-8000-000000000005'");
    const struct
    {
        const char* Manager;
        const char* Shown;
        bool Stored;
    } cases[] = {
        // The seeded "Account manager" is mandatory: left empty it stops the save before the
        // company, its contact or any value is stored.
        {"", "Please make sure you have filled in the following: \n\nAccount manager\n", false},
        {"PAT LEE", "", true},
    };
    for (const auto& c : cases) {
        const QString saved = EditAndSave(
            QStringLiteral("#C1002"), 1, 0,
            [&](TfrmClient& AForm) {
                auto& form = static_cast<TfrmCompanyClient&>(AForm);
                // The contact row is added first, and CONTACT_NAME is then set on that new row.
                // The test never sets the contact's client number; the stored "#C1002" comes from
                // the program.
                form.AddContact();
                Set(form.ClientModule()->qClientContacts(), "CONTACT_NAME", QStringLiteral("Pat Lee"));
                SetField(form, "Contact Telephone No", QStringLiteral("01234 999000"));
                const TAttributeNodeList& nodes = form.AttributesFrame()->Nodes();
                // Looks the attribute up by its definition key, not by its position, so the order
                // of the nodes does not matter. With an empty manager no value is set at all,
                // which leaves the attribute as the window loaded it.
                for (int i = 0; i < nodes.Count(); ++i)
                    if (nodes.At(i)->DefinitionKey == QLatin1String("a77e0000-0000-4000-8000-000000000005")
                        && *c.Manager)
                        form.AttributesFrame()->SetRowValue(nodes.At(i), QString::fromLatin1(c.Manager));
            },
            QStringLiteral("frmCompanyClient"));
        EXPECT_EQ(saved, QString::fromLatin1(c.Shown)) << c.Manager;
        EXPECT_EQ(Rows(phone), c.Stored ? QStringLiteral("01234 999000") : before) << c.Manager;
        // After the second run exactly one contact is expected, so the contact added in the
        // refused run has not been stored along with the later one.
        EXPECT_EQ(Rows(QStringLiteral("select CONTACT_NAME, CLIENT_NO from BOOKING_CONTACT")),
                  c.Stored ? QStringLiteral("Pat Lee|#C1002") : QString())
            << c.Manager;
        EXPECT_EQ(Rows(values), c.Stored ? QStringLiteral("#C1002|PAT LEE") : QString()) << c.Manager;
    }
}

// Saves one driver window three times. The first save stops at the occupation, the second at the
// documents, and the third goes through once the document check is switched off, with nothing else
// changed in between.
TEST_F(ClientWindowsTest, TheDriversOccupationMustBePickedWhateverTheAgeAndDocumentsCountOnlyWhenValidating)
{
    QuorvelConfigManager()->ClientDetailsSettingsConfigGroup()->SetClientAttachmentsEnabled(true);
    auto dm = NewModule();
    QuorvelDataLayer()->OpenQuery(dm->qAddDriver(), {QStringLiteral("#C1003")}, true, 0);
    // The occupation is checked on a required field, so the flag is set before the window is
    // built. The value 0 set below is a number but counts as not picked.
    dm->qAddDriver()->FieldByName(QStringLiteral("OccupationID"))->SetRequired(true);
    TfrmAddDriver form(dm.get(), false, QStringLiteral("B1"));
    Set(dm->qAddDriver(), "OccupationID", 0);
    form.Save();
    EXPECT_EQ(Messages(), QStringLiteral("Please ensure that you have picked an occupation from the list"));
    EXPECT_EQ(form.ModalResult(), mrNone);

    m_presenter.Messages.clear();
    Set(dm->qAddDriver(), "OccupationID", 2);
    // The first argument is the minimum age, where 0 holds nobody back, and the second turns the
    // document check on.
    form.SetValidation(0, true);
    form.Save();
    EXPECT_EQ(Messages(),
              QStringLiteral("Ensure you have attached the required documents and that they have not expired."));
    // The failed document check also brings the attachments page to the front, so the user lands
    // where the documents are to be added.
    EXPECT_EQ(form.pcDriver->currentWidget(), form.tsAttachments);

    m_presenter.Messages.clear();
    form.SetValidation(0, false);
    form.Save();
    EXPECT_EQ(Messages(), QString());
    EXPECT_EQ(form.ModalResult(), mrOk);
}

TEST_F(ClientWindowsTest, AnUnderAgeDriversOverrideIsForTheDriverNotTheHirer)
{
    auto dm = NewModule();
    // The hirer is opened in the same module as the driver, so two client numbers are at hand.
    // With just the driver loaded, the test could not tell whether the right one was handed to the
    // override window.
    dm->OpenClient(QStringLiteral("#C1001"));
    QuorvelDataLayer()->OpenQuery(dm->qAddDriver(), {QStringLiteral("#C1003")}, true, 0);
    dm->qAddDriver()
        ->FieldByName(QStringLiteral("DOB"))
        ->SetRequired(true); // the age is checked on a required birth date
    TfrmAddDriver form(dm.get(), false, QStringLiteral("B1"));
    // A minimum age of 99 makes the driver too young. The document check is off, so the age is
    // what stops the save.
    form.SetValidation(99, false);
    QString overrideFor;
    FormAnswers[QStringLiteral("frmClientOverrideMinimumAge")] = [&](TForm& AForm) {
        overrideFor = static_cast<TfrmClientOverrideMinimumAge&>(AForm).ClientNo();
        return mrCancel;
    };
    form.Save();
    EXPECT_EQ(overrideFor, QStringLiteral("#C1003"));
    EXPECT_NE(form.ModalResult(), mrOk);
}

TEST_F(ClientWindowsTest, ANewClientsDocumentRowsAreStoredOnlyWithTheClient)
{
    // One placeholder per document type; a client or driver that is never stored leaves none.
    QuorvelConfigManager()->ClientDetailsSettingsConfigGroup()->SetClientAttachmentsEnabled(true);
    const QString documents = QStringLiteral("select count(*) from CLIENT_ATTACHMENT");
    // Counts document rows whose client number has no client. A plain row count would not show a
    // row stored under a number that was given out and then never used.
    const QString orphans = QStringLiteral(
        "select count(*) from CLIENT_ATTACHMENT a where not exists (select 1 from \"Client\" c where c.\"Client No\" = "
        "a.CLIENT_NO)");
    auto fill = [](TfrmClient& f) {
        SetField(f, "Name", QStringLiteral("NEWMAN"));
        SetField(f, "Name2", QStringLiteral("JO"));
        SetField(f, "DOB", QVariant::fromValue(EncodeDate(1990, 5, 5)));
        SetField(f, "Occupation", QStringLiteral("NURSE"));
        SetField(f, "Contact Telephone No", QStringLiteral("01234 000111"));
        SetField(f, "Post Code", QStringLiteral("NM1 1AA"));
        SetField(f, "Source Abrev", QStringLiteral("src-1"));
    };
    const QString before = Rows(documents);
    bool cancel = true;
    // One callback serves both steps through the captured flag. While the window is open, before
    // anything is saved, the number of document rows must be the same as before the test; this is
    // what shows that the placeholders are held back.
    FormAnswers[QStringLiteral("frmClientPersonal")] = [&](TForm& AWindow) {
        auto& form = static_cast<TfrmClientPersonal&>(AWindow);
        FillSources(form.ClientModule()->qSource());
        EXPECT_EQ(Rows(documents), before);
        if (cancel)
            return mrCancel;
        fill(form);
        // An exception is reported as a failure of the test and goes no further, so the data
        // module still gets a modal result and the counts below are checked as well.
        try {
            form.Save();
        } catch (const std::exception& e) {
            ADD_FAILURE() << ExceptionMessage(e).toStdString();
        }
        EXPECT_EQ(Messages(), QString());
        return form.ModalResult() == mrOk ? mrOk : mrCancel;
    };
    struct Step
    {
        const char* Title;
        bool Cancel;
        const char* Stored;
    };
    const Step steps[] = {{"cancelled", true, "0"}, {"saved", false, "1"}};
    for (const Step& step : steps) {
        SCOPED_TRACE(step.Title);
        cancel = step.Cancel;
        auto dm = NewModule();
        QString out;
        dm->EditPersonalClient(QString(), 1, 0, out);
        EXPECT_EQ(Rows(QStringLiteral("select count(*) from \"Client\" where \"Name\" = 'NEWMAN'")),
                  QString::fromLatin1(step.Stored));
        EXPECT_EQ(Rows(orphans), QStringLiteral("0"));
    }
    EXPECT_EQ(Rows(QStringLiteral(
                  "select count(*) from CLIENT_ATTACHMENT a join \"Client\" c on c.\"Client No\" = a.CLIENT_NO "
                  "where c.\"Name\" = 'NEWMAN'")),
              QStringLiteral("1"));

    // A stored client's placeholders are stored at once, as before.
    auto dm = NewModule();
    // No Save is called here: opening the client and building its window is enough to store the
    // placeholder, since its client row already exists.
    dm->OpenClient(QStringLiteral("#C1001"));
    TfrmClientPersonal form(dm.get());
    EXPECT_EQ(Rows(QStringLiteral("select count(*) from CLIENT_ATTACHMENT where CLIENT_NO = '#C1001'")),
              QStringLiteral("1"));

    // A new driver opened and cancelled leaves no rows.
    const QString driverRows = Rows(documents);
    FormAnswers[QStringLiteral("frmAddDriver")] = [](TForm&) { return mrCancel; };
    auto drivers = NewModule();
    drivers->NewBookingDriver(QStringLiteral("B300"), 1, QString());
    EXPECT_EQ(Rows(documents), driverRows);
    EXPECT_EQ(Rows(orphans), QStringLiteral("0"));
}

// Plays the window in which the driver's medical condition is picked. It moves the conditions to
// ID 3 whether or not the choice is then accepted, so Choose alone decides between picking and
// cancelling, and Asked shows whether the window was opened at all.
class TMedicalWindow : public IMedicalConditionsWindow
{
public:
    bool Choose = true;
    int Asked = 0;
    bool PickMedicalCondition(TDataSet* AConditions) override
    {
        ++Asked;
        AConditions->Locate(QStringLiteral("ID"), QStringLiteral("3"));
        return Choose;
    }
};

TEST_F(ClientWindowsTest, TheDriversQuestionsWindowAsksWhatHasATextAndStoresAnswersOnlyWhenAllAreGiven)
{
    TMedicalWindow medical;
    // Declared after the window object it points to, so it is destroyed first and the registration
    // never outlives what it returns.
    const TRegistration medicalConditionsWindowRegistration =
        TUIManagerRegistry::Register<IMedicalConditionsWindow>([&medical] { return &medical; });
    Exec(QStringLiteral(
        "insert into \"Additional Driver\" (\"AddDrv No\", \"Booking No\", \"Client No\", \"FullDetsRequired\", "
        "\"Physical/Mental Defects\", \"Proposals Declined\") values ('#AD1', 'B1', '#C1003', -1, 'Y', 'N')"));
    auto dm = NewModule();
    QuorvelDataLayer()->OpenQuery(dm->qAddDriverDets(), {QStringLiteral("#AD1")}, true, 0);

    // The window's height follows the questions 5 and 6 that have a text.
    struct Height
    {
        const char* Text5;
        const char* Text6;
        int Height;
        const char* Loaded;
    };
    // The answers are a text of six characters, one per question: "Y", "N", or a space for an open
    // question. "NY  NN" reads as declined proposals no, defects yes, accidents and convictions
    // open, and questions 5 and 6 "N" because they have no text. Once question 5 gets a text its
    // place becomes a space, as in "NY   N".
    const Height heights[] = {
        {"", "", 421, "NY  NN"}, {"Question five?", "", 490, "NY   N"}, {"Question five?", "Six?", 562, "NY    "}};
    for (const Height& h : heights) {
        SCOPED_TRACE(h.Height);
        Exec(QStringLiteral(
                 "update Setup set \"Booking Question 5 Text\" = :text5, \"Booking Question 6 Text\" = :text6"),
             {QString::fromLatin1(h.Text5), QString::fromLatin1(h.Text6)});
        // The texts were written by SQL, past the settings object, so it has to read the setup row
        // again before the window is built.
        QuorvelConfigManager()->SetupTableSettingsGroup()->RefreshSetupTable();
        TdmInsuranceQuestions questions;
        questions.SetAnswerDataSet(dm->qAddDriverDets());
        questions.SetClientNo(QStringLiteral("#C1003"));
        TfrmClientInsuranceQuestions form(&questions);
        EXPECT_EQ(form.height(), h.Height);
        // The window is never shown, so isVisible() would be false for all its controls.
        // isVisibleTo() tells whether the group would be seen if the window were.
        EXPECT_EQ(form.rgQuestion5->isVisibleTo(&form), *h.Text5 != 0);
        EXPECT_EQ(form.rgQuestion6->isVisibleTo(&form), *h.Text6 != 0);
        // The loaded defects answer stands; the medical window is not asked on loading.
        EXPECT_EQ(form.Answers().Text(), QString::fromLatin1(h.Loaded));
        EXPECT_EQ(medical.Asked, 0);
    }

    // Through the data module: "Done" answers from the lists, a cancelled medical choice
    // leaves the defects question open, and only a full set is stored.
    Exec(QStringLiteral("update Setup set \"Booking Question 5 Text\" = '', \"Booking Question 6 Text\" = ''"));
    QuorvelConfigManager()->SetupTableSettingsGroup()->RefreshSetupTable();
    // Empties the stored defects answer, so the window starts with that question open and the
    // medical choice decides it.
    Exec(QStringLiteral(
        "update \"Additional Driver\" set \"Physical/Mental Defects\" = null where \"AddDrv No\" = '#AD1'"));
    QuorvelDataLayer()->OpenQuery(dm->qAddDriverDets(), {QStringLiteral("#AD1")}, true, 0);
    QuorvelDataLayer()->OpenQuery(dm->qAddDriver(), {QStringLiteral("#C1003")}, true, 0);
    QStringList steps;
    FormAnswers[QStringLiteral("frmClientInsuranceQuestions")] = [&](TForm& AWindow) {
        auto& form = static_cast<TfrmClientInsuranceQuestions&>(AWindow);
        steps.append(form.windowTitle());
        // The medical choice is cancelled, so answering yes to question 2 leaves its place open:
        // "N   NN".
        medical.Choose = false;
        form.Choose(2, true);
        steps.append(form.Answers().Text());
        // Done(3) answers the accidents question from its list, which is still empty, so its place
        // becomes "N". The button clicked next adds an accident, but the text read after it is
        // still "N N NN": the answer follows the list when Done is called again.
        form.Done(3);
        form.rbAccidentsDone->parentWidget()->findChildren<QPushButton*>().first()->click();
        steps.append(form.Answers().Text());
        // Questions 2 and 4 are still open, so this Ok is refused with the single message expected
        // below, and the window stays usable.
        form.Ok();
        // Now the medical choice is accepted, Done(3) finds the added accident and gives "Y", and
        // Done(4) finds no convictions and gives "N". The full set is "NYYNNN", which the second
        // Ok accepts.
        medical.Choose = true;
        form.Choose(2, true);
        form.Done(3);
        form.Done(4);
        steps.append(form.Answers().Text());
        form.Ok();
        return form.ModalResult() == mrOk ? mrOk : mrCancel;
    };
    dm->AskDriverInsuranceQuestions();
    EXPECT_EQ(steps, (QStringList{QStringLiteral("Insurance Questions for SAM HOLLIS"), QStringLiteral("N   NN"),
                                  QStringLiteral("N N NN"), QStringLiteral("NYYNNN")}));
    EXPECT_EQ(Messages(), QStringLiteral("Please answer all the questions"));
    // The window has put its answers into the open driver row. Posting the row and sending it to
    // the database is done here, after which the columns read in question order, followed by the
    // condition picked, 3.
    dm->qAddDriverDets()->Post();
    QuorvelDataLayer()->ResolveDatasets({dm->qAddDriverDets()});
    EXPECT_EQ(Rows(QStringLiteral("select \"Proposals Declined\", \"Physical/Mental Defects\", \"Accidents/Claims\", "
                                  "\"Previous Convictions\", \"Question 5\", \"Question 6\", \"MedicalConditionID\" "
                                  "from \"Additional Driver\" where \"AddDrv No\" = '#AD1'")),
              QStringLiteral("N|Y|Y|N|N|N|3"));
    EXPECT_EQ(Rows(QStringLiteral("select count(*) from \"Accident Claim\" where \"Client No\" = '#C1003'")),
              QStringLiteral("1"));
}

TEST_F(ClientWindowsTest, WebAccessStoresTheDigestSendsThePasswordOnlyWhenDueAndFollowsTheAccountBox)
{
    const QString user =
        QStringLiteral("select USERNAME, ALLOW_ACCESS, ROLES, PASSWORD from WEB_USER where RELATED_ITEM_ID = '#C1001'");
    auto dm = NewModule();
    dm->OpenClient(QStringLiteral("#C1001"));
    TframeWebAccess frame;
    QStringList sent;
    // Records each mail as "address|subject|password" instead of sending it. The password is cut
    // out between "Your Password is: " and the next carriage return, so a changed mail text would
    // give an empty password and fail the length check.
    frame.SendMail = [&](const QString&, const QString& ATo, const QString& ASubject, const QString& AText, QString&) {
        sent.append(ATo + u'|' + ASubject + u'|'
                    + AText.section(QStringLiteral("Your Password is: "), 1).section(u'\r', 0, 0));
        return true;
    };
    // Reloads the account and web users before binding, so the stages that begin with it start
    // from what is stored. The stage after the reset leaves it out on purpose, because it tests
    // what the frame remembers within one binding.
    auto bind = [&] {
        dm->LoadAccountAndWebUsers(QStringLiteral("#C1001"));
        frame.Bind(dm->WebUsers(), dm->qPersonalClient());
        frame.SetAccountAccessOffered(true);
    };
    bind();
    EXPECT_FALSE(frame.HasChanges());

    // A new user without access: a random password is stored as its digest, nothing is sent.
    frame.edtUsername->setText(QStringLiteral("anna.p"));
    EXPECT_TRUE(frame.HasChanges());
    frame.Save(QString());
    const QStringList stored = Rows(user).split(u'|');
    ASSERT_EQ(stored.size(), 4);
    EXPECT_EQ(stored.mid(0, 3), (QStringList{QStringLiteral("anna.p"), QStringLiteral("0"), QString()}));
    // The password itself is unknown here, as no mail carries it, so just the form of the digest
    // can be checked: 32 characters in lower case.
    EXPECT_EQ(stored[3].size(), 32);
    EXPECT_EQ(stored[3], stored[3].toLower());
    EXPECT_TRUE(sent.isEmpty());

    // Access given and the account box ticked: a new password goes out, the role is added.
    bind();
    frame.chkAllowAccess->setChecked(true);
    frame.chkAllowAccountAccess->setChecked(true);
    frame.Save(QString());
    ASSERT_EQ(sent.size(), 1);
    // Takes the password from the recorded mail. Its MD5 digest must equal the stored column,
    // which proves that the password sent is the one that was stored.
    const QString password = sent[0].section(u'|', 2);
    EXPECT_EQ(password.size(), 6);
    EXPECT_EQ(sent[0].section(u'|', 0, 1), QStringLiteral("anna.parker@example.org|Account Access Details"));
    EXPECT_EQ(Rows(user), QStringLiteral("anna.p|-1|ACCOUNTS|") + MD5Hex(password));

    // Only the name changed: no new password, nothing sent; the box off takes the role away.
    bind();
    frame.edtUsername->setText(QStringLiteral("anna.parker"));
    frame.chkAllowAccountAccess->setChecked(false);
    frame.Save(QString());
    EXPECT_EQ(sent.size(), 1);
    EXPECT_EQ(Rows(user), QStringLiteral("anna.parker|-1||") + MD5Hex(password));

    // After a reset in the same binding a later save with changes sends the reset password again.
    frame.ResetPassword();
    ASSERT_EQ(sent.size(), 2);
    frame.edtUsername->setText(QStringLiteral("anna"));
    frame.Save(QString());
    ASSERT_EQ(sent.size(), 3);
    EXPECT_EQ(sent[2], sent[1]);
    EXPECT_EQ(Messages(), QStringLiteral("Password Reset"));

    // Without an e-mail address a reset refuses and stores nothing.
    const QString before = Rows(user);
    // Clears the address in the loaded client row without storing it, and binds again so that the
    // frame works with the cleared row.
    Set(dm->qPersonalClient(), "EMail", QString());
    bind();
    try {
        frame.ResetPassword();
        ADD_FAILURE() << "a reset without an address went on";
    } catch (const Exception& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("An email address is required to enable Web Access"));
    }
    EXPECT_EQ(Rows(user), before);
    EXPECT_EQ(sent.size(), 3);
}

TEST_F(ClientWindowsTest, AWebAccessRefusalInTheClientSaveStoresNeitherTheClientNorTheWebUser)
{
    // The private window shows the tab for a stored client; a refused user name ends the
    // save before the client row is stored.
    const QString name = QStringLiteral("select \"Name\" from \"Client\" where \"Client No\" = '#C1001'");
    const QString shown = EditAndSave(QStringLiteral("#C1001"), 1, 0, [](TfrmClient& f) {
        SetField(f, "Name", QStringLiteral("PARKES"));
        // ASSERT leaves just this lambda when it fails, not the test. The save in EditAndSave
        // would still run afterwards.
        ASSERT_TRUE(f.WebAccessShown());
        // Allowing access without giving a user name is what makes the frame refuse. The changed
        // surname is there to show whether the client row was stored before that refusal.
        f.WebAccessFrame()->chkAllowAccess->setChecked(true);
    });
    EXPECT_EQ(shown, QStringLiteral("Please provide a unique web username."));
    EXPECT_EQ(Rows(name), QStringLiteral("PARKER"));
    EXPECT_EQ(Rows(QStringLiteral("select count(*) from WEB_USER")), QStringLiteral("0"));

    // With a user name the client row and then its web user are stored.
    const QString saved = EditAndSave(QStringLiteral("#C1001"), 1, 0, [](TfrmClient& f) {
        SetField(f, "Name", QStringLiteral("PARKES"));
        // The frame belongs to the window opened by this call, so its mail function has to be
        // replaced here, before Save uses it.
        f.WebAccessFrame()->SendMail = [](const QString&, const QString&, const QString&, const QString&, QString&) {
            return true;
        };
        f.WebAccessFrame()->edtUsername->setText(QStringLiteral("anna.p"));
    });
    EXPECT_EQ(saved, QString());
    EXPECT_EQ(Rows(name), QStringLiteral("PARKES"));
    EXPECT_EQ(Rows(QStringLiteral("select USERNAME from WEB_USER where RELATED_ITEM_ID = '#C1001'")),
              QStringLiteral("anna.p"));

    // A new client has no web access tab.
    bool newShown = true;
    EditAndSave(QString(), 1, 0, [&](TfrmClient& f) { newShown = f.WebAccessShown(); });
    EXPECT_FALSE(newShown);
}

TEST_F(ClientWindowsTest, ThePortalInvitationSplitsTheContactNameAndStaysOpenOnThePortalsError)
{
    // A single word is taken as the last name. With more words the first two are used and the rest
    // dropped, and repeated spaces count as one: "Ann  Marie Lee" gives "Ann" and "Marie".
    const std::tuple<const char*, const char*, const char*> names[] = {
        {"Hollis", "", "Hollis"}, {"Sam Hollis", "Sam", "Hollis"}, {"Ann  Marie Lee", "Ann", "Marie"}, {"", "", ""}};
    for (const auto& [contact, first, last] : names) {
        QString f, l;
        TfrmRegisterPortalUser::SplitContactName(QString::fromLatin1(contact), f, l);
        EXPECT_EQ(f + u'|' + l, QString::fromLatin1(first) + u'|' + QString::fromLatin1(last)) << contact;
    }

    // The contact name, the last argument, is empty, so the first name starts out blank. This is
    // why the first Invite stops at the mandatory check and the portal is not called.
    TfrmRegisterPortalUser form(QStringLiteral("#C1001"), QStringLiteral("anna.parker@example.org"),
                                QStringLiteral("07700 900123"), QStringLiteral("PARKER"), QString());
    QStringList calls;
    // What the portal answers: a text is its error, an empty string means that the user was
    // created. The callback reads it by reference, so clearing it later changes the next answer.
    QString reply = QStringLiteral("no such company");
    form.CreateUser = [&](const QString& AKey, const QString& AEmail, const QString& AFirst, const QString& ALast,
                          const QString& APhone) {
        calls.append(QStringList{AKey, AEmail, AFirst, ALast, APhone}.join(u'|'));
        return reply;
    };
    form.Invite();
    EXPECT_EQ(Messages(), QStringLiteral("Check Mandatory Fields"));
    EXPECT_TRUE(calls.isEmpty());
    form.edtFirstName->setText(QStringLiteral("ANNA"));
    form.Invite();
    EXPECT_EQ(form.ModalResult(), mrNone);
    // The messages are not cleared between the attempts, so the text of the first refusal is still
    // in front of the portal's error.
    EXPECT_EQ(Messages(), QStringLiteral("Check Mandatory Fields|Failed to create user : no such company"));
    reply.clear();
    form.Invite();
    EXPECT_EQ(form.ModalResult(), mrOk);
    const QString key =
        TWEXPkey::EncodePkeyWithSuffix(QStringLiteral("#C1001"), OnlineServiceSettings().GetCompanyDetailsPkey());
    // Three invitations make two calls, the failed one and the successful one, with the same
    // values. The key is built from the client number and the company's own key, not sent as the
    // bare "#C1001".
    EXPECT_EQ(calls, (QStringList(2, key + QStringLiteral("|anna.parker@example.org|ANNA|PARKER|07700 900123"))));
}

TEST_F(ClientWindowsTest, TheOccupationPickerSearchesByTheStartAndWritesThePickedOccupation)
{
    auto dm = NewModule();
    dm->OpenClient(QStringLiteral("#C1001"));
    TModalResult answer = mrOk;
    FormAnswers[QStringLiteral("frmClientOccuaptionPicker")] = [&](TForm& AForm) {
        auto& form = static_cast<TfrmClientOccuaptionPicker&>(AForm);
        // Setting the text is enough to run the search; "Re" moves to "Retired", and accepting the
        // window writes both the name and its ID into the client.
        form.edtSearch->setText(QStringLiteral("Re"));
        return answer;
    };
    dm->PickOccupation(TdmClient::ckPrivate);
    EXPECT_EQ(dm->qPersonalClient()->FieldByName(QStringLiteral("Occupation"))->AsString(), QStringLiteral("Retired"));
    EXPECT_EQ(dm->qPersonalClient()->FieldByName(QStringLiteral("OccupationID"))->AsInteger(), 4);
    // The second round searches for another occupation and then cancels. The ID must stay 4, so
    // moving through the list alone does not write to the client.
    answer = mrCancel;
    FormAnswers[QStringLiteral("frmClientOccuaptionPicker")] = [&](TForm& AForm) {
        static_cast<TfrmClientOccuaptionPicker&>(AForm).edtSearch->setText(QStringLiteral("Eng"));
        return answer;
    };
    dm->PickOccupation(TdmClient::ckPrivate);
    EXPECT_EQ(dm->qPersonalClient()->FieldByName(QStringLiteral("OccupationID"))->AsInteger(), 4);
}

// A client the server does not send opens no window: the refusal names the client.
TEST_F(ClientWindowsTest, AClientThatDoesNotLoadOpensNoWindow)
{
    auto dm = NewModule();
    // Starts with a leftover value, so the empty text expected at the end shows that the call
    // clears it even when it fails.
    QString out = QStringLiteral("stale");
    // Forgets the windows opened so far, so the list checked below holds just what this call
    // opens.
    m_presenter.Forms.clear();
    try {
        dm->EditPersonalClient(QStringLiteral("#NOBODY"), 0, 0, out);
        FAIL() << "a window was opened";
    } catch (const Exception& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Unable to load Client \"#NOBODY\": no such client"));
    }
    EXPECT_TRUE(m_presenter.Forms.isEmpty()) << m_presenter.Forms.join(u',').toStdString();
    EXPECT_TRUE(out.isEmpty());
}

} // namespace
