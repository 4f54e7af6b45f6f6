/*
 * Exercises the organisation records together with the windows and frames that edit them: opening
 * hours, an address, contacts and a site's set-up. A test loads a record set or builds one,
 * changes it through setters or a form's controls, and then checks either the set in memory or the
 * tables themselves, read with Scalar and Sql. Modal windows are driven by a handler put into
 * FormAnswers under the form's name before the call that shows the window. The handler plays the
 * user, and returning mrNone leaves the outcome to what the form itself has set.
 */
#include "OrganisationFixture.h"

#include "Source/organisation/UdmPostcodes.h"
#include "Source/organisation/UfrmContact.h"
#include "Source/organisation/UfrmContactDetails.h"
#include "Source/organisation/fraAddressSevenLine.h"
#include "Source/organisation/fraContacts.h"
#include "Source/organisation/uAddress.h"
#include "Source/organisation/uContact.h"
#include "Source/organisation/uRegion.h"
#include "Source/organisation/uSiteOperatingHours.h"
#include "memtable/DataSource.h"
#include "memtable/Field.h"
#include "memtable/kbmMemTable.h"
#include "ui/DBCtrls.h"
#include "vcl/DateTime.h"
#include "vcl/DateTimeFormat.h"

#include <QCheckBox>
#include <QPushButton>

namespace {

// Tells that a revision row exists, not whether its number has changed, which is why the first
// test reads COLLECTION_REVISION_NO as well. The set-up window test further down uses the same
// query.
const QString Revision =
    QStringLiteral("SELECT COUNT(*) FROM collection_revision WHERE COLLECTION_IDENTIFIER = 'SITE_OPERATING_HOURS'");

// Stores a full week for a site without rows, then provokes a duplicate at another site. The
// revision number is read after the good save, so it can serve as the reference for the failed
// one.
TEST_F(OrganisationTest, OpeningHoursRenewTheirRevisionOnlyAfterAGoodSave)
{
    std::unique_ptr<TSiteOperatingHours> hours = TSiteOperatingHoursManager::GetInstance()->NewSiteOperatingHours();
    hours->LoadSiteOperatingHoursForSite(QStringLiteral("NTH"));
    EXPECT_TRUE(hours->IsEmpty()) << "a site without rows loads none";
    // Seven rows are posted, but day < 7 is false for day 7, so six of them are open.
    for (int day = 1; day <= 7; ++day) {
        hours->Append();
        hours->SetSiteID(QStringLiteral("NTH"));
        hours->SetWeekDay(day);
        hours->SetOpenTime(EncodeTime(8, 30, 0, 0));
        hours->SetCloseTime(EncodeTime(17, 0, 0, 0));
        hours->SetIsOpen(day < 7);
        hours->Post();
    }
    hours->Save();
    // An open day is stored as -1, not 1, so the query has to compare with -1 to find the six.
    EXPECT_EQ(
        Scalar(QStringLiteral("SELECT COUNT(*) FROM SITE_OPERATING_HOURS WHERE SITE_ID = 'NTH' AND IS_OPEN = -1")),
        QStringLiteral("6"));
    EXPECT_EQ(Scalar(Revision), QStringLiteral("1"));
    const QString key = QStringLiteral(
        "SELECT COLLECTION_REVISION_NO FROM collection_revision WHERE COLLECTION_IDENTIFIER = 'SITE_OPERATING_HOURS'");
    const QString first = Scalar(key);

    // This set is loaded for STH but is given a row for HQ, so the existing Monday is not among
    // its own rows. Post accepts the new row and the clash shows only when Save runs.
    std::unique_ptr<TSiteOperatingHours> clash = TSiteOperatingHoursManager::GetInstance()->NewSiteOperatingHours();
    clash->LoadSiteOperatingHoursForSite(QStringLiteral("STH"));
    clash->Append();
    clash->SetSiteID(QStringLiteral("HQ"));
    clash->SetWeekDay(1);
    clash->Post();
    EXPECT_THROW(clash->Save(), Exception) << "HQ already has a Monday";
    EXPECT_EQ(Scalar(key), first) << "a failed save keeps the revision";

    std::unique_ptr<TSiteOperatingHours> head = TSiteOperatingHoursManager::GetInstance()->NewSiteOperatingHours();
    head->LoadSiteOperatingHoursForSite(QStringLiteral("HQ"));
    // The getters read the row the cursor stands on. Without a match the checks below would
    // describe another day, so the test stops here instead.
    ASSERT_TRUE(head->Locate(QStringLiteral("WEEK_DAY"), 6));
    EXPECT_EQ(FormatDateTime(QStringLiteral("hh:nn"), head->GetOpenTime()), QStringLiteral("09:00"));
    EXPECT_TRUE(head->GetIsOpen());

    // No Locate follows the load, so the name comes from whichever row is current after LoadAll.
    std::unique_ptr<TRegion> regions = RegionManager()->NewRegion();
    regions->LoadAll();
    EXPECT_EQ(regions->GetFieldAsString(QStringLiteral("REGION_NAME")), QStringLiteral("North"));
}

// Runs three lookups on one bound address: an unknown postcode, a known one without lines, and one
// typed with a house number in front. Each starts from what the one before left, so their order is
// part of the test.
TEST_F(OrganisationTest, TheAddressFrameWritesWhatTheLookupFinds)
{
    std::unique_ptr<TAddress> address = AddressManager()->NewAddress();
    address->LoadAddress(QStringLiteral("5d0c3a6e-1f2b-4c8d-9e0f-000000000102"));
    // Locals are destroyed in reverse order: the frame goes before the data source it is bound to,
    // and the source before the address whose dataset it points at.
    TDataSource source;
    source.SetDataSet(address->GetDataset());
    TframeAddressSevenLine frame;
    // The seven names go by position. The empty third one leaves its place without a column and
    // cannot be dropped without shifting the names after it.
    frame.Bind(&source, {QStringLiteral("ADDRESS_LINE1"), QStringLiteral("ADDRESS_LINE2"), QString(),
                         QStringLiteral("ADDRESS_LINE3"), QStringLiteral("ADDRESS_LINE4"),
                         QStringLiteral("ADDRESS_LINE5"), QStringLiteral("COUNTRY_PKEY")});
    EXPECT_EQ(frame.edtTown->text(), QStringLiteral("Eastgate"));

    frame.edtPostcode->setText(QStringLiteral("ZZ9 9ZZ"));
    // EXPECT_THROW would check the type alone; catching by hand lets the whole message be
    // compared, its !6! prefix included.
    try {
        frame.LookupPostcode();
        ADD_FAILURE() << "an unknown postcode was taken";
    } catch (const EPostcodeException& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("!6!Postcode Not Found"));
    }
    EXPECT_EQ(address->GetLine1(), QStringLiteral("20 High Street")) << "the editors keep their text";

    // Finding a postcode without lines counts as success, unlike the unknown one. The old street,
    // town and county are overwritten with empty text, so they cannot stay beside the new
    // postcode.
    frame.edtPostcode->setText(QStringLiteral("NR1 0ZZ"));
    frame.LookupPostcode();
    EXPECT_EQ(address->GetLine1(), QString()) << "a postcode without lines blanks them";
    EXPECT_EQ(address->GetLine2(), QString());
    EXPECT_EQ(address->GetTown(), QString());
    EXPECT_EQ(address->GetCounty(), QString());
    EXPECT_EQ(address->GetPostcode(), QStringLiteral("NR1 0ZZ"));
    EXPECT_EQ(address->GetFieldAsString(QStringLiteral("COUNTRY_PKEY")), QStringLiteral("GB")) << "country untouched";

    frame.edtPostcode->setText(QStringLiteral("20SB3 7CC"));
    frame.LookupPostcode();
    EXPECT_EQ(address->GetLine1(), QStringLiteral("20 Quay Street"));
    EXPECT_EQ(address->GetTown(), QStringLiteral("Southby"));
}

// The contact set holds the whole company and the frame narrows it to one address. After the
// filter counts, a contact is added at a site that has none, which shows that a new row takes the
// frame's company and site keys.
TEST_F(OrganisationTest, TheContactsFrameListsOneSiteAndAddsContactsThere)
{
    const QString northam = QStringLiteral("b7c61f4e-2a59-4d0e-8f1a-5e6c7d8e9f02");
    const QString southby = QStringLiteral("b7c61f4e-2a59-4d0e-8f1a-5e6c7d8e9f03");
    std::unique_ptr<TContact> contacts = ContactManager()->NewContact();
    contacts->LoadForCompany(QStringLiteral("QVDEMO-COMPANY-0001"));
    TframeContacts frame;
    frame.SetContact(contacts.get(), QStringLiteral("QVDEMO-COMPANY-0001"));
    frame.SetBasedAtKey(northam);
    EXPECT_EQ(frame.VisibleCount(), 2) << "the inactive contact too";
    frame.chkViewActiveOnly->setChecked(true);
    EXPECT_EQ(frame.VisibleCount(), 1);
    // The filter is switched off again so that the next count of 0 can come from the site key
    // alone.
    frame.chkViewActiveOnly->setChecked(false);
    frame.SetBasedAtKey(southby);
    EXPECT_EQ(frame.VisibleCount(), 0) << "never another site's";

    // The cancelled round runs first and must leave the grid empty; a leftover row would be edited
    // in the second round instead of a new one being added.
    for (const bool ok : {false, true}) {
        FormAnswers[QStringLiteral("frmContactDetails")] = [ok](TForm& AForm) {
            auto& form = static_cast<TfrmContactDetails&>(AForm);
            if (!ok) {
                form.Cancel();
                return mrNone;
            }
            const std::pair<TDBEdit*, QString> typed[] = {{form.edtFirstName, QStringLiteral("Sam")},
                                                          {form.edtLastName, QStringLiteral("Cole")},
                                                          {form.edtPhoneNo, QStringLiteral("01632 960044")}};
            // Qt emits textEdited only for typing, not for setText, so the signal is sent by hand
            // to make the bound edits treat the text as user input.
            for (const auto& [edit, text] : typed) {
                edit->setText(text);
                emit edit->textEdited(text);
            }
            form.OK();
            return mrNone;
        };
        frame.EditContact();
        EXPECT_EQ(frame.VisibleCount(), ok ? 1 : 0) << "an empty grid adds a contact";
    }
    // The frame works on the set given to SetContact, so saving that set stores the new contact.
    // One row at Southby also shows that the cancelled round left nothing.
    contacts->Save();
    const TResultSet row =
        Sql(QStringLiteral(
                "SELECT FIRST_NAME, COMPANY_PKEY, CONTACT_ACTIVE FROM CONTACTS WHERE BASED_AT_ADDRESS_PKEY = '%1'")
                .arg(southby));
    ASSERT_EQ(row.Rows.size(), 1);
    EXPECT_EQ(row.Rows[0].value(0).toString(), QStringLiteral("Sam"));
    // The handler typed only two names and a phone number; the company key and the active flag, -1
    // for true, were filled in without it.
    EXPECT_EQ(row.Rows[0].value(1).toString(), QStringLiteral("QVDEMO-COMPANY-0001"));
    EXPECT_EQ(row.Rows[0].value(2).toInt(), -1);

    // A frame that was given no contact set has nowhere to add a row and must throw.
    TframeContacts empty;
    EXPECT_THROW(empty.NewContact(), Exception);
}

// Edits one in-memory row twice, by Cancel and then by OK. Cancel has to go first: after OK the
// row holds Jo Smith, and the check for Jo Bloggs could not succeed.
TEST_F(OrganisationTest, TheContactDialogsCancelAnswersCancelAndStoresNothing)
{
    TkbmMemTable rows;
    rows.FieldDefs().Add(QStringLiteral("CONTACT_NAME"), ftString, 50);
    rows.FieldDefs().Add(QStringLiteral("CONTACT_EMAIL"), ftString, 50);
    rows.FieldDefs().Add(QStringLiteral("CONTACT_PHONE"), ftString, 30);
    rows.FieldDefs().Add(QStringLiteral("COMPANION_CONTACT"), ftSmallint);
    rows.Open();
    // Values follow the order of the field definitions above, so a new field needs its value at
    // the same place here.
    rows.AppendRecord({QStringLiteral("Jo Bloggs"), QStringLiteral("jo@example.com"), QStringLiteral("0123"), 0});
    for (const char* button : {"btnCancel", "btnOK"}) {
        FormAnswers[QStringLiteral("frmContact")] = [button](TForm& AForm) {
            auto& form = static_cast<TfrmContact&>(AForm);
            form.edtName->setText(QStringLiteral("Jo Smith"));
            emit form.edtName->textEdited(form.edtName->text());
            // Clicking the real button tests its connection to the form as well, which a direct
            // call of OK or Cancel would not. The button is found by its object name.
            form.findChild<QPushButton*>(QString::fromLatin1(button))->click();
            return mrNone;
        };
        const bool ok = QLatin1String(button) == QLatin1String("btnOK");
        EXPECT_EQ(EditContact(&rows), ok ? mrOk : mrCancel) << button;
        EXPECT_EQ(
            rows.FieldByName(QStringLiteral("CONTACT_NAME"))->AsString(),
            QLatin1String(button) == QLatin1String("btnOK") ? QStringLiteral("Jo Smith") : QStringLiteral("Jo Bloggs"))
            << button;
    }
}

} // namespace

#include "Common/qmUtils.h"
#include "Source/organisation/UfrmSetupSiteDetails.h"
#include "Source/organisation/uSite.h"
#include "Source/organisation/uSiteManager.h"

#include <QComboBox>
#include <QTabBar>
#include <QTimeEdit>

namespace {

// Opens the window four times for a site without stored hours. The three cases that must store
// nothing come first; once "save" has written its seven rows, a count of 0 could no longer hold.
// Refusing each of the two writes in turn shows that hours and site row are stored together or not
// at all.
TEST_F(OrganisationTest, SetupWindowFillsMissingHoursFromTheWebBookingDefaults)
{
    // Tuesday alone gets an entry here, and its opening time equals its closing time. Monday is
    // expected to fall back to 00:00 until 23:59.
    Sql(
        QStringLiteral("INSERT INTO configuration (configuration_name, configuration_value) VALUES "
                       "('OperatingHoursTuesdayOpeningTime', '07:30'), ('OperatingHoursTuesdayClosingTime', '07:30')"));
    const QString stored = QStringLiteral("SELECT COUNT(*) FROM SITE_OPERATING_HOURS WHERE SITE_ID = 'NTH'");
    const QString webRate = QStringLiteral("SELECT DEFAULT_WEB_RATE FROM \"Site Details\" WHERE \"Site ID\" = 'NTH'");
    const QString rateBefore = Scalar(webRate);
    // Cancel; the database refusing the hours, then the site row; then a save that stores both.
    const struct
    {
        const char* Title;
        bool Save;
        const char* Refused; // the table whose writes fail
    } cases[] = {{"cancel", false, ""},
                 {"hours refused", true, "SITE_OPERATING_HOURS"},
                 {"site refused", true, "Site Details"},
                 {"save", true, ""}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Title);
        const QString refused = QString::fromLatin1(c.Refused);
        // The trigger makes the database itself reject the write in the middle of the save. The
        // hours are new rows, hence INSERT, while the site row exists already, hence UPDATE; with
        // the other event the trigger would not fire.
        if (!refused.isEmpty())
            Sql(QStringLiteral(
                    "CREATE TRIGGER refused_by_the_test BEFORE %1 ON \"%2\" BEGIN SELECT RAISE(ABORT, 'refused'); END")
                    .arg(refused == QLatin1String("Site Details") ? QStringLiteral("UPDATE") : QStringLiteral("INSERT"),
                         refused));
        std::unique_ptr<TSite> sites = SiteManager()->NewSite();
        sites->LoadAllSites(true);
        // The window works on the row its dataset stands on, so this Locate decides which site is
        // set up.
        ASSERT_TRUE(sites->Locate(QStringLiteral("Site ID"), QStringLiteral("NTH")));
        TfrmSetupSiteDetails form(sites->GetDataset());
        QString raised;
        // Capturing by reference holds because ShowSetup runs the handler while the form, raised
        // and c are still in scope.
        FormAnswers[QStringLiteral("frmSetupSiteDetails")] = [&](TForm&) {
            TSiteOperatingHours* hours = form.OperatingHours();
            EXPECT_EQ(hours->GetDataset()->RecordCount(), 7) << "seven days from the defaults";
            EXPECT_EQ(form.edtOpeningTime->time(), QTime(0, 0)) << "Monday first";
            EXPECT_EQ(form.edtClosingTime->time(), QTime(23, 59));
            EXPECT_TRUE(form.chkSiteOpen->isChecked());
            // All day tabs share one pair of time editors. Monday's 08:15 must be put away when
            // tab 1 is chosen and fetched again on the way back to tab 0.
            form.edtOpeningTime->setTime(QTime(8, 15));
            form.tabDays->setCurrentIndex(1);
            EXPECT_EQ(form.edtOpeningTime->time(), QTime(7, 30));
            EXPECT_FALSE(form.chkSiteOpen->isChecked()) << "equal times: closed";
            form.tabDays->setCurrentIndex(0);
            EXPECT_EQ(form.edtOpeningTime->time(), QTime(8, 15)) << "Monday keeps its edit";
            if (!c.Save)
                return mrCancel;
            // The window is built directly here, not through EditSite, so the test adds the rate
            // itself and then picks the last item.
            form.cbDefaultWebRate->addItem(QStringLiteral("WEEKEND"));
            form.cbDefaultWebRate->setCurrentIndex(form.cbDefaultWebRate->count() - 1);
            // The error is kept as text and does not pass through the modal call; mrCancel then
            // closes the window as a user would after a failed save.
            try {
                form.Save();
            } catch (const std::exception& e) {
                raised = ExceptionMessage(e);
                return mrCancel;
            }
            return mrNone;
        };
        const int result = form.ShowSetup();
        // Left in place, the trigger would go on refusing writes, and creating the next one under
        // the same name would fail.
        if (!refused.isEmpty())
            Sql(QStringLiteral("DROP TRIGGER refused_by_the_test"));
        if (QString::fromLatin1(c.Title) != QLatin1String("save")) {
            EXPECT_EQ(result, mrCancel);
            EXPECT_EQ(Scalar(stored), QStringLiteral("0")) << "no hours stored";
            EXPECT_EQ(Scalar(webRate), rateBefore) << "no site row stored";
            // Both texts are empty for "cancel" and both are filled for the two refusals, so an
            // error must appear exactly when one was set up.
            EXPECT_EQ(raised.isEmpty(), refused.isEmpty()) << raised.toStdString();
            continue;
        }
        EXPECT_EQ(result, mrOk);
        EXPECT_EQ(Scalar(stored), QStringLiteral("7"));
        EXPECT_EQ(
            Scalar(QStringLiteral("SELECT IS_OPEN FROM SITE_OPERATING_HOURS WHERE SITE_ID = 'NTH' AND WEEK_DAY = 2")),
            QStringLiteral("0"));
        EXPECT_EQ(Scalar(webRate), QStringLiteral("WEEKEND")) << "the site row is stored with its hours";
        EXPECT_EQ(Scalar(Revision), QStringLiteral("1"));
    }
}

} // namespace

namespace {

// The set-up window's entry opens the window over the given site's row with the tariff rates
// offered and the site's own chosen; what is chosen is stored with the row.
TEST_F(OrganisationTest, EditSiteOffersTheTariffRatesAndStoresTheChosenOnes)
{
    const QString firstRate = Scalar(QStringLiteral("SELECT MIN(\"Rate\") FROM TARIFF"));
    const QString lastRate = Scalar(QStringLiteral("SELECT MAX(\"Rate\") FROM TARIFF"));
    // The two rates go into different columns below, and a mix-up could not be seen if they were
    // equal.
    ASSERT_NE(firstRate, lastRate) << "the fixture holds two rates";
    Sql(QStringLiteral(
            "UPDATE \"Site Details\" SET DEFAULT_WEB_RATE = '%1', Default_Tar_Rate = 'GONE' WHERE \"Site ID\" = 'NTH'")
            .arg(lastRate));
    QStringList offered;
    FormAnswers[QStringLiteral("frmSetupSiteDetails")] = [&](TForm& AForm) {
        auto& form = static_cast<TfrmSetupSiteDetails&>(AForm);
        // The test can reach the form only inside this handler, so the items are copied out for
        // the comparison after EditSite returns.
        for (int i = 0; i < form.cbDefaultWebRate->count(); ++i)
            offered.append(form.cbDefaultWebRate->itemText(i));
        EXPECT_EQ(form.cbDefaultWebRate->currentText(), lastRate);
        EXPECT_EQ(form.cbDefaultTariffRate->currentIndex(), -1) << "a rate no tariff has is not offered";
        EXPECT_EQ(form.cbDefaultTariffRate->count(), form.cbDefaultWebRate->count());
        form.cbDefaultTariffRate->setCurrentIndex(form.cbDefaultTariffRate->findText(firstRate));
        form.Save();
        return form.ModalResult();
    };
    EXPECT_EQ(TfrmSetupSiteDetails::EditSite(QStringLiteral("NTH")), mrOk);
    // The database builds the expected list from distinct rates in ascending order. A duplicate or
    // a blank entry in the combo would therefore show up as a difference.
    EXPECT_EQ(offered.join(u','),
              Scalar(QStringLiteral("SELECT GROUP_CONCAT(\"Rate\", ',') FROM (SELECT DISTINCT \"Rate\" FROM TARIFF "
                                    "ORDER BY \"Rate\")")));
    EXPECT_EQ(
        Scalar(QStringLiteral(
            "SELECT DEFAULT_WEB_RATE || '/' || Default_Tar_Rate FROM \"Site Details\" WHERE \"Site ID\" = 'NTH'")),
        lastRate + u'/' + firstRate);
    EXPECT_THROW(TfrmSetupSiteDetails::EditSite(QStringLiteral("ZZ")), Exception);
}

} // namespace
