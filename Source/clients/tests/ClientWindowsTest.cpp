#include "ClientTestSupport.h"

#include "ClientCommon/uQuorvelAppClientConfigManager.h"
#include "Common/qmUtils.h"
#include "Common/uBookingConfigGroup.h"
#include "Common/uClientDetailsSettingsConfigGroup.h"
#include "Source/billing/uDateFuncs.h"
#include "Source/clients/IClientNeighbours.h"
#include "Source/clients/UfrmClientAddDriver.h"
#include "Source/clients/UfrmClientPersonal.h"
#include "Source/clients/UfrmCompanyClient.h"
#include "Source/clients/fClientOverrideMinimumAge.h"
#include "Source/clients/uClientAttachment.h"
#include "Source/clients/uClientWindowFactory.h"
#include "Common/uMemTableDefinition.h"
#include "memtable/kbmMemTable.h"
#include "ui/ControlColor.h"
#include "vcl/DateTimeFormat.h"
#include "ui/DBDateTimeEdit.h"
#include "Common/uQuorvelDataLayer.h"
#include "middleware/mwClientQuery.h"

#include <QPushButton>
#include <QTabWidget>

inline void PrintTo(const QString& AText, std::ostream* AOut) { *AOut << AText.toStdString(); }

namespace {

class TTagCheck : public INewClientTagCheck
{
public:
    bool Pass = true;
    QStringList Calls;
    bool CheckNewClientTags(const QString& AClientNo, const QString& AClientName) override
    {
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
        TUIManagerRegistry::Register<IClientWindowFactory>([] { return TClientWindowFactory::GetInstance(); });
        TUIManagerRegistry::Register<INewClientTagCheck>([this] { return &m_tags; });
    }
    void TearDown() override
    {
        TUIManagerRegistry::Unregister<INewClientTagCheck>();
        ClientFixture::TearDown();
    }

    // Opens the client in the mode, lets APrepare change it in the window, presses Save and
    // cancels when the window stays open. The texts shown, joined by "|".
    QString EditAndSave(const QString& AClientNo, int AMode, int AMinimumAge, const std::function<void(TfrmClient&)>& APrepare,
                        const QString& AForm = QStringLiteral("frmClientPersonal"))
    {
        QString raised;
        FormAnswers[AForm] = [&](TForm& AWindow) {
            auto& form = static_cast<TfrmClient&>(AWindow);
            FillSources(form.ClientModule()->qSource());
            APrepare(form);
            try {
                if (auto* p = qobject_cast<TfrmClientPersonal*>(&form))
                    p->Save();
                else if (auto* c = qobject_cast<TfrmCompanyClient*>(&form))
                    c->Save();
            } catch (const std::exception& e) {
                raised = ExceptionMessage(e);
            }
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
            if (e.Message() != QLatin1String("Failed to validate Client"))
                raised = e.Message();
        }
        QStringList texts;
        if (!raised.isEmpty())
            texts.append(raised);
        const QString shown = Messages();
        if (!shown.isEmpty())
            texts.append(shown);
        m_presenter.Messages.clear();
        return texts.join(u'|');
    }

    // The program's source list comes from the lookup cache; the tests give the two seeded sources.
    static void FillSources(TkbmMemTable* ASources)
    {
        if (!ASources->Active()) {
            TMemTableManager tables;
            tables.AddFieldDef(ASources, QStringLiteral("SourcePKey"), 38, ftString);
            tables.AddFieldDef(ASources, QStringLiteral("Description"), 50, ftString);
            ASources->Open();
        }
        for (const char* key : {"src-1", "src-2"}) {
            ASources->Append();
            ASources->FieldByName(QStringLiteral("SourcePKey"))->SetAsString(QString::fromLatin1(key));
            ASources->FieldByName(QStringLiteral("Description"))->SetAsString(QString::fromLatin1(key).toUpper());
            ASources->Post();
        }
    }

    static void SetField(TfrmClient& AForm, const char* AField, const QVariant& AValue)
    {
        Set(AForm.dsClient()->DataSet(), AField, AValue);
    }

    TTagCheck m_tags;
};

TEST_F(ClientWindowsTest, TheSaveStopsAtTheFirstFailedCheckAndStoresNothing)
{
    QuorvelConfigManager()->ClientDetailsSettingsConfigGroup()->SetClientAttachmentsEnabled(true);
    const QString dvla16 = QStringLiteral("The client must have been at least 16 years of age when passing a DVLA driving test! ");
    struct Case
    {
        const char* Title;
        int Mode;
        std::function<void(TfrmClient&)> Prepare;
        QString Shown;   // empty: the save goes through
    };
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
    const QString before = Rows(QStringLiteral("select \"Name\", \"EMail\", DOB, \"Date of Test\" from \"Client\" where \"Client No\" = '#C1001'"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Title);
        EXPECT_EQ(EditAndSave(QStringLiteral("#C1001"), c.Mode, 0, c.Prepare), c.Shown);
        const QString after = Rows(QStringLiteral("select \"Name\", \"EMail\", DOB, \"Date of Test\" from \"Client\" where \"Client No\" = '#C1001'"));
        if (c.Shown.isEmpty()) {
            EXPECT_NE(after, before);
            Exec(QStringLiteral("update \"Client\" set DOB = 31120, \"Date of Test\" = 38504, \"Issued By\" = 'DVLA' where \"Client No\" = '#C1001'"));
        } else {
            EXPECT_EQ(after, before);
        }
    }
    EXPECT_EQ(Rows(QStringLiteral("select count(*) from notes_history")), QStringLiteral("0"));
}

TEST_F(ClientWindowsTest, ANewClientIsStoredOnlyWhenItsConsentTagsPass)
{
    const QString count = QStringLiteral("select count(*) from \"Client\"");
    const QString clients = Rows(count);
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
    EXPECT_TRUE(m_tags.Calls[0].endsWith(QStringLiteral("|JO NEWMAN")));
    m_tags.Pass = true;
    EXPECT_EQ(EditAndSave(QString(), 1, 0, fill), QString());
    EXPECT_EQ(Rows(QStringLiteral("select \"Client Type\" from \"Client\" where \"Name\" = 'NEWMAN'")), QStringLiteral("P"));
}

TEST_F(ClientWindowsTest, TheMinimumAgeCountsYearsOf36525DaysAndOnlyAnAllowedOverridePasses)
{
    struct Case
    {
        TDateTime Born;
        TDateTime Now;
        bool Old;
    };
    const Case cases[] = {
        {EncodeDate(1996, 1, 1), EncodeDateTime(2016, 12, 31, 5, 59, 0, 0), false},
        {EncodeDate(1996, 1, 1), EncodeDateTime(2016, 12, 31, 6, 0, 0, 0), true},
        {EncodeDate(1997, 3, 1), EncodeDateTime(2018, 3, 1, 5, 59, 0, 0), false},
        {EncodeDate(1997, 3, 1), EncodeDateTime(2018, 3, 1, 6, 0, 0, 0), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(FormatDateTime(QStringLiteral("dd/mm/yyyy hh:nn"), c.Now).toStdString());
        EXPECT_EQ(TfrmClient::WholeYears(c.Born, c.Now) >= 21, c.Old);
    }

    // Under age in a booking's check: the override window decides, and it overrides only
    // with BOOKING_ALLOW_MIN_AGE_OVERRIDE.
    m_now = EncodeDateTime(2018, 3, 1, 5, 0, 0, 0);
    auto young = [](TfrmClient& f) {
        SetField(f, "Issued By", QStringLiteral("DVA"));
        SetField(f, "DOB", QVariant::fromValue(EncodeDate(1997, 3, 1)));
    };
    bool overrideEnabled = true;
    FormAnswers[QStringLiteral("frmClientOverrideMinimumAge")] = [&](TForm& AForm) {
        overrideEnabled = static_cast<TfrmClientOverrideMinimumAge&>(AForm).btnOverride->isEnabled();
        return mrCancel;
    };
    QuorvelConfigManager()->ClientDetailsSettingsConfigGroup()->SetClientAttachmentsEnabled(false);
    EXPECT_EQ(EditAndSave(QStringLiteral("#C1001"), 2, 21, young), QString());
    EXPECT_FALSE(overrideEnabled);
    EXPECT_EQ(Rows(QStringLiteral("select \"Issued By\" from \"Client\" where \"Client No\" = '#C1001'")), QStringLiteral("DVLA"));
    QuorvelConfigManager()->BookingConfigGroup()->SetBookingAllowMinAgeOverride(true);
    TfrmClientOverrideMinimumAge form(QStringLiteral("B1"), QStringLiteral("#C1001"), EncodeDate(1997, 3, 1), 21);
    EXPECT_TRUE(form.btnOverride->isEnabled());

    m_now = EncodeDateTime(2018, 3, 1, 6, 0, 0, 0);
    EXPECT_EQ(EditAndSave(QStringLiteral("#C1001"), 2, 21, young), QString());
    EXPECT_EQ(Rows(QStringLiteral("select \"Issued By\" from \"Client\" where \"Client No\" = '#C1001'")), QStringLiteral("DVA"));
}

TEST_F(ClientWindowsTest, TheAgeTextCountsYearsMonthsAndDays)
{
    const TDateTime today = EncodeDate(2025, 6, 1);
    const std::pair<TDateTime, const char*> cases[] = {
        {EncodeDate(1995, 6, 1), "30 years, 0 month and 0 day"},
        {EncodeDate(2024, 6, 1), "1 year, 0 month and 0 day"},
        {EncodeDate(2025, 5, 31), "0 year, 0 month and 1 day"},
        {EncodeDate(2025, 5, 30), "0 year, 0 month and 2 days old"},
        {EncodeDate(1995, 3, 27), "30 years, 2 months and 5 days old"},
    };
    for (const auto& [born, text] : cases)
        EXPECT_EQ(TDateFuncs::GetAgeText(born, today), QString::fromLatin1(text));
}

TEST_F(ClientWindowsTest, AnEditedClientLeavesAnAuditNoteListingItsChangedFields)
{
    QuorvelConfigManager()->ClientDetailsSettingsConfigGroup()->SetClientDetailsTrackChanges(true);
    auto dm = NewModule();
    dm->OpenClient(QStringLiteral("#C1001"));
    TfrmClientPersonal form(dm.get());
    EXPECT_FALSE(form.HasTrackedChanges());
    Set(dm->qPersonalClient(), "Contact Town", QStringLiteral("SOUTHAM"));
    Set(dm->qPersonalClient(), "CONTACT_COUNTRY", QStringLiteral("GB"));
    Set(dm->qPersonalClient(), "Occupation", QStringLiteral("PILOT"));
    EXPECT_TRUE(form.HasTrackedChanges());
    EXPECT_EQ(form.GetChangeAuditText(), QStringLiteral("Changed Client Contact Town from \"Northam\" to \"SOUTHAM\"\r\n"
                                                        "Changed Client Contact Country from \"\" to \"GB\""));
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
    const Case cases[] = {{28, 195, false}, {28, 196, true}, {-1, 5000, false}, {0, 0, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.DaysAgo);
        QuorvelConfigManager()->ClientDetailsSettingsConfigGroup()->SetClientDetailsLicenceCheckLastsForWeeks(c.Weeks);
        Exec(QStringLiteral("update \"Client\" set LICENCE_CHECKED_DT = %1 where \"Client No\" = '#C1001'").arg(QString::number(m_now.Value() - c.DaysAgo, 'g', 17)));
        auto dm = NewModule();
        dm->OpenClient(QStringLiteral("#C1001"));
        TfrmClientPersonal form(dm.get());
        EXPECT_EQ(GetControlColor(form.lblLicenceChecked) == clYellow, c.Yellow);
    }
}

TEST_F(ClientWindowsTest, TheCompanyWindowsOwnMandatoryCheckTakesBlanksAndDatesFromFebruary1982)
{
    auto dm = NewModule();
    QString out;
    FormAnswers[QStringLiteral("frmCompanyClient")] = [&](TForm& AWindow) {
        auto& form = static_cast<TfrmCompanyClient&>(AWindow);
        FillSources(dm->qSource());
        auto* review = form.findChild<TDBDateTimeEdit*>(QStringLiteral("deInternalReview"));
        SetControlColor(review, clYellow);
        const std::pair<TDateTime, bool> dates[] = {{EncodeDate(1982, 2, 17), false}, {EncodeDate(1982, 2, 18), true}};
        for (const auto& [date, passes] : dates) {
            Set(dm->qCompanyClient(), "OL_Internal_ReviewDate", QVariant::fromValue(date));
            EXPECT_EQ(form.CheckCompanyMandatoryFields(), passes);
        }
        Set(dm->qCompanyClient(), "Contact Name", QStringLiteral("   "));
        EXPECT_TRUE(form.CheckCompanyMandatoryFields());
        Set(dm->qCompanyClient(), "Contact Name", QString());
        EXPECT_FALSE(form.CheckCompanyMandatoryFields());
        return mrCancel;
    };
    dm->EditCompanyClient(QStringLiteral("#C1002"), 1, out);
    EXPECT_EQ(Messages(), QStringLiteral("Check Mandatory Fields|Check Mandatory Fields"));
}

TEST_F(ClientWindowsTest, TheVehicleTransferClientLeavesOnlyCancel)
{
    Exec(QStringLiteral("insert into \"Client\" (\"Client No\", \"Client Type\", \"Name\") values ('#VT1', 'C', 'VEHICLE TRANSFER')"));
    auto dm = NewModule();
    QStringList enabled;
    FormAnswers[QStringLiteral("frmCompanyClient")] = [&](TForm& AWindow) {
        for (QPushButton* b : AWindow.findChildren<QPushButton*>())
            if (b->isEnabled())
                enabled.append(b->objectName());
        return mrCancel;
    };
    QString out;
    dm->EditCompanyClient(QStringLiteral("#VT1"), 1, out);
    EXPECT_EQ(enabled, QStringList{QStringLiteral("btnCancel")});
}

TEST_F(ClientWindowsTest, ADemonstrationCompanyOpensAndSavesWithItsContacts)
{
    const QString saved = EditAndSave(QStringLiteral("#C1002"), 1, 0, [](TfrmClient& AForm) {
        auto& form = static_cast<TfrmCompanyClient&>(AForm);
        form.AddContact();
        Set(form.ClientModule()->qClientContacts(), "CONTACT_NAME", QStringLiteral("Pat Lee"));
        SetField(form, "Contact Telephone No", QStringLiteral("01234 999000"));
    }, QStringLiteral("frmCompanyClient"));
    EXPECT_EQ(saved, QString());
    EXPECT_EQ(Rows(QStringLiteral("select \"Contact Telephone No\" from \"Client\" where \"Client No\" = '#C1002'")),
              QStringLiteral("01234 999000"));
    EXPECT_EQ(Rows(QStringLiteral("select CONTACT_NAME, CLIENT_NO from BOOKING_CONTACT")), QStringLiteral("Pat Lee|#C1002"));
}

TEST_F(ClientWindowsTest, TheDriversOccupationMustBePickedWhateverTheAgeAndDocumentsCountOnlyWhenValidating)
{
    QuorvelConfigManager()->ClientDetailsSettingsConfigGroup()->SetClientAttachmentsEnabled(true);
    auto dm = NewModule();
    QuorvelDataLayer()->OpenQuery(dm->qAddDriver(), {QStringLiteral("#C1003")}, true, 0);
    dm->qAddDriver()->FieldByName(QStringLiteral("OccupationID"))->SetRequired(true);
    TfrmAddDriver form(dm.get(), false, QStringLiteral("B1"));
    Set(dm->qAddDriver(), "OccupationID", 0);
    form.Save();
    EXPECT_EQ(Messages(), QStringLiteral("Please ensure that you have picked an occupation from the list"));
    EXPECT_EQ(form.ModalResult(), mrNone);

    m_presenter.Messages.clear();
    Set(dm->qAddDriver(), "OccupationID", 2);
    form.SetValidation(0, true);
    form.Save();
    EXPECT_EQ(Messages(), QStringLiteral("Ensure you have attached the required documents and that they have not expired."));
    EXPECT_EQ(form.pcDriver->currentWidget(), form.tsAttachments);

    m_presenter.Messages.clear();
    form.SetValidation(0, false);
    form.Save();
    EXPECT_EQ(Messages(), QString());
    EXPECT_EQ(form.ModalResult(), mrOk);
}

} // namespace
