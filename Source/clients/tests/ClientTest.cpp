/*
 * Exercises the client module together with its windows, managers and record objects, against
 * seeded clients such as the private #C1001 and the company #C1002. A test puts functions into
 * FormAnswers and queues replies in MessageAnswers, then calls the module; the functions run while
 * a window is open and can change the module's datasets as a user would. Results are then read
 * from the dataset in memory, from the database through Rows, or from the windows and messages the
 * presenter recorded. Answers must therefore be set before the call that needs them.
 */
#include "ClientTestSupport.h"
#include "InProcessAppClient.h"

#include "ClientCommon/uQuorvelAppClientConfigManager.h"
#include "ClientCommon/uQuorvelClientErrorController.h"
#include "Common/qmClasses.h"
#include "Common/uClientDetailsSettingsConfigGroup.h"
#include "Common/uGeneralSettingsConfigGroup.h"
#include "Common/uQVExceptions.h"
#include "Common/uQuorvelConfigManager.h"
#include "Common/uQuorvelDBConfigRepository.h"
#include "Common/uQuorvelDataLayer.h"
#include "Common/uQuorvelEnvironment.h"
#include "Common/uQuorvelNetworkConfigGroup.h"
#include "Source/clients/UdmClient.h"
#include "Source/clients/UfrmClientAccount.h"
#include "Source/clients/UfrmClientAccountType.h"
#include "Source/clients/UfrmClientAdditionalDrivers.h"
#include "Source/clients/UfrmClientListSearch.h"
#include "Source/clients/UfrmConvictionCodesList.h"
#include "Source/clients/UfrmConvictionCodesView.h"
#include "Source/clients/UfrmReferrer.h"
#include "Source/clients/UfrmSourceOfBook.h"
#include "Source/clients/uClient.h"
#include "Source/clients/uClientAdditionalDrivers.h"
#include "Source/clients/uConvictionCodes.h"
#include "Source/clients/uConvictionCodesUIManager.h"
#include "Source/clients/uSource.h"
#include "Source/clients/uWebUser.h"
#include "Source/organisation/UdmPostcodes.h"
#include "Source/setup/UdmSetup.h"
#include "Source/uimanagers/uQuorvelUIManager.h"
#include "memtable/Field.h"
#include "memtable/kbmMemTable.h"
#include "middleware/mwClientQuery.h"
#include "ui/DBCtrls.h"
#include "ui/Dialogs.h"
#include "ui/StdCtrls.h"
#include "vcl/DateTimeFormat.h"

#include <QDir>
#include <QGroupBox>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <map>
#include <set>

inline void PrintTo(const QString& AText, std::ostream* AOut)
{
    *AOut << AText.toStdString();
}

namespace {

// A null date gives an empty text instead of a formatted zero date, so a missing value and a real
// one cannot be confused in a comparison.
QString DateText(TField* AField)
{
    return AField->IsNull() ? QString() : FormatDateTime(QStringLiteral("dd/mm/yyyy"), AField->AsDateTime());
}

class ClientTest : public ClientFixture
{};

// Collects the names into a set so that the cases can ask for single fields without depending on
// the order of the columns.
std::set<QString> RequiredFields(TDataSet* ADataSet)
{
    std::set<QString> names;
    for (int i = 0; i < ADataSet->Fields().Count(); ++i)
        if (ADataSet->Fields()[i]->Required())
            names.insert(ADataSet->Fields()[i]->FieldName());
    return names;
}

// Goes through a table of client kind, mode and settings. For each row it opens a seeded client,
// applies the required fields of the mode and compares the flags on the dataset with the two
// lists.
TEST_F(ClientTest, RequiredFieldsFollowTheModeAndTheSettings)
{
    struct Case
    {
        int Kind; // 0 private, 1 company, 3 driver
        int Mode;
        bool Courtesy;
        bool DriverRisk;
        // The lists are samples, not the full result: a field named in neither is not checked,
        // except in mode 0, where no field at all may stay required.
        std::vector<const char*> Required;
        std::vector<const char*> NotRequired;
    };
    // Neighbouring rows show what one setting changes. For a private client in mode 1, DOB and
    // Post Code are optional while driver risk is off and become required once it is on; Licence
    // No stays optional in both.
    const std::vector<Case> cases = {
        {0, 0, false, true, {}, {"Client No", "Name", "DOB"}},
        {0,
         1,
         false,
         false,
         {"Name", "Name2", "Source Abrev", "Contact Telephone No", "Occupation"},
         {"DOB", "Post Code", "Contact Address1", "Licence No", "EMPLOYMENT_STATUS"}},
        {0, 1, false, true, {"Name", "Post Code", "DOB"}, {"Contact Address1", "Licence No"}},
        {0,
         2,
         false,
         false,
         {"Contact Address1", "Contact Town", "DOB", "Licence No", "Sex", "Issued By", "Expiry Date",
          "Validity Groups"},
         {"EMPLOYMENT_STATUS", "IssueNo", "LicenceType"}},
        {0,
         2,
         true,
         false,
         {"DOB", "Contact Address1", "Contact Post Code"},
         {"Licence No", "Sex", "Issued By", "IssueNo", "Occupation"}},
        {0, 3, false, false, {"EMPLOYMENT_STATUS", "LicenceType", "Licence No"}, {}},
        {1,
         1,
         false,
         false,
         {"Name", "Contact Town", "Contact Name", "Contact Telephone No"},
         {"Employer Address1", "Contact Post Code"}},
        {1, 1, false, true, {"Contact Post Code"}, {"Employer Address1"}},
        {1,
         2,
         false,
         false,
         {"Employer Address1", "Employer Post Code", "Employer Telephone No", "Contact Address1"},
         {}},
        {1, 0, false, true, {}, {"Client No", "Name"}},
        {3, 2, true, false, {"DOB", "Name", "Name2"}, {"Occupation", "Licence No", "EMPLOYMENT_STATUS"}},
        {3, 3, false, false, {"EMPLOYMENT_STATUS", "LicenceType", "Occupation", "Licence No"}, {}},
    };
    for (const Case& c : cases) {
        // Both settings are written in every round, since the values of the round before would
        // otherwise carry over.
        QuorvelConfigManager()->QuorvelNetworkConfigGroup()->SetQuorvelNetworkDriverRiskEnabled(c.DriverRisk);
        QuorvelConfigManager()->GeneralSettingsConfigGroup()->WriteBool(QStringLiteral("GENERAL_COURTESY_SYSTEM"),
                                                                        c.Courtesy);
        // The courtesy case also asks for the occupation through the client's own flag.
        QuorvelConfigManager()->ClientDetailsSettingsConfigGroup()->SetClientDetailsOccupationMandatory(!c.Courtesy);
        auto dm = NewModule();
        // Kind 3 also opens #C1001: only the company kind needs another client.
        TMWClientQuery* ds = dm->DatasetOfKind(c.Kind);
        const QString number = c.Kind == 1 ? QStringLiteral("#C1002") : QStringLiteral("#C1001");
        QuorvelDataLayer()->OpenQuery(ds, {number}, true, 0);
        ASSERT_EQ(ds->RecordCount(), 1);
        if (c.Courtesy)
            Set(ds, "OCCUPATION_REQUIRED", -1);
        // Gives mode 0 a flag to clear. Its rows list Client No among the fields that must not be
        // required.
        ds->FieldByName(QStringLiteral("Client No"))->SetRequired(true);
        // Mode 0 also drops what an earlier mode set.
        if (c.Mode == 0 && c.Kind == 1)
            dm->SetCompanyRequiredFields(2);
        else if (c.Mode == 0)
            dm->SetPersonalRequiredFields(3);
        // In the mode 0 rows the fields of a stricter mode have just been set, mode 2 for a
        // company and mode 3 otherwise. This call must clear them again.
        if (c.Kind == 0)
            dm->SetPersonalRequiredFields(c.Mode);
        else if (c.Kind == 1)
            dm->SetCompanyRequiredFields(c.Mode);
        else
            dm->SetDriverRequiredFields(c.Mode);
        const std::set<QString> required = RequiredFields(ds);
        for (const char* name : c.Required)
            EXPECT_TRUE(required.count(QString::fromLatin1(name)))
                << "kind " << c.Kind << " mode " << c.Mode << " courtesy " << c.Courtesy << " risk " << c.DriverRisk
                << ": " << name;
        for (const char* name : c.NotRequired)
            EXPECT_FALSE(required.count(QString::fromLatin1(name)))
                << "kind " << c.Kind << " mode " << c.Mode << " courtesy " << c.Courtesy << " risk " << c.DriverRisk
                << ": " << name;
        if (c.Mode == 0)
            EXPECT_TRUE(required.empty());
    }
}

// Each case writes a name into the opened client, checks a licence number against it and then
// looks at the returned code and at the sex and birth date taken from the number.
TEST_F(ClientTest, DvlaLicenceNumbersAreTestedAgainstTheHolder)
{
    struct Case
    {
        const char* Surname;
        const char* Forenames;
        const char* Licence;
        // In this table 0 is a match, 1 an empty surname, 4 a surname that differs, 5 a date that
        // cannot be read, 6 a wrong initial and 7 a wrong length.
        int Code;
        const char* Sex; // nullptr: unchanged
        const char* Dob;
    };
    // PARKE851145A99XY splits into PARKE, decade 8, month 51, day 14, year 5 and initial A. Fifty
    // is added to the month for a woman, so this reads as female, born 14/01/1985. Short surnames
    // are filled with 9, as in LEE99, an inner space becomes 9, as in DE9LA, and MAC is shortened
    // to MC. In PARKE853345A99XY the day is 34: the sex is still taken, but the birth date stays
    // as it was.
    const Case cases[] = {
        {"MACDONALD", "JAMES", "MCDON710015J99AB", 0, "MALE", "01/10/1975"},
        {"LEE", "ANN", "LEE99652200A99ZZ", 0, "FEMALE", "20/02/1960"},
        {"DE LA", "MARIA", "DE9LA862125M99QQ", 0, "FEMALE", "12/12/1985"},
        {"PARKER", "ANNA", "parke851145a99xy", 0, "FEMALE", "14/01/1985"},
        {"PARKER", "ANNA", "PARKE812145A99XY", 0, "MALE", "14/12/1985"},
        // Born "15" would make the holder ten: the 1900s; "05" is twenty: the 2000s.
        {"SMITH", "JOHN", "SMITH103045J99AA", 0, "MALE", "04/03/1915"},
        {"SMITH", "JOHN", "SMITH003045J99AA", 0, "MALE", "04/03/2005"},
        {"PARKER", "ANNA", "PERKE853145A99XY", 4, nullptr, "14/03/1985"},
        {"", "ANNA", "PARKE853145A99XY", 1, nullptr, "14/03/1985"},
        {"PARKER", "ANNA", "PARKE8XX145A99XY", 5, nullptr, "14/03/1985"},
        {"PARKER", "ANNA", "PARKE853345A99XY", 5, "FEMALE", "14/03/1985"},
        {"PARKER", "BOB", "PARKE853145A99XY", 6, "FEMALE", "14/03/1985"},
        {"PARKER", "", "PARKE853145A99XY", 0, "FEMALE", "14/03/1985"},
        {"PARKER", "ANNA", "PARKE853145A99X", 7, "FEMALE", "14/03/1985"},
        {"PARKER", "ANNA", "PARKE853145A99XYZ", 7, "FEMALE", "14/03/1985"},
        // Names as people type them: case, apostrophes, hyphens and stray spaces do not count.
        {"Smith", "john", "SMITH710137J99AB", 0, "MALE", "13/10/1977"},
        {"O'NEILL", "JOHN", "ONEIL710137J99AB", 0, "MALE", "13/10/1977"},
        {"MacDonald", "James", "MCDON710015J99AB", 0, "MALE", "01/10/1975"},
        {"Smith-Jones", "Ann", "SMITH652200A99ZZ", 0, "FEMALE", "20/02/1960"},
        {" de la ", "maria", "DE9LA862125M99QQ", 0, "FEMALE", "12/12/1985"},
        {"O'NEILL", "JOHN", "ONEAL710137J99AB", 4, nullptr, "14/03/1985"},
    };
    // A new module for every case reads the stored client again, so what the last case wrote into
    // the dataset is gone.
    for (const Case& c : cases) {
        auto dm = NewModule();
        dm->OpenClient(QStringLiteral("#C1001"));
        TDataSet* ds = dm->qPersonalClient();
        ASSERT_EQ(ds->RecordCount(), 1);
        Set(ds, "Name", QString::fromLatin1(c.Surname));
        Set(ds, "Name2", QString::fromLatin1(c.Forenames));
        // A marker that no licence gives. If it is still there afterwards, the check did not touch
        // the sex.
        Set(ds, "Sex", QStringLiteral("UNSET"));
        EXPECT_EQ(dm->CheckDvlaLicence(QString::fromLatin1(c.Licence), 0), c.Code) << c.Licence;
        EXPECT_EQ(ds->FieldByName(QStringLiteral("Sex"))->AsString(),
                  c.Sex ? QString::fromLatin1(c.Sex) : QStringLiteral("UNSET"))
            << c.Licence;
        // Where the number gives no date, the expected value is the seeded 14/03/1985, which shows
        // that the field was left alone.
        EXPECT_EQ(DateText(ds->FieldByName(QStringLiteral("DOB"))), QString::fromLatin1(c.Dob)) << c.Licence;
    }

    // Another authority's licence is not read at all.
    auto dm = NewModule();
    dm->OpenClient(QStringLiteral("#C1001"));
    Set(dm->qPersonalClient(), "Issued By", QStringLiteral("DVA"));
    Set(dm->qPersonalClient(), "Sex", QStringLiteral("UNSET"));
    // With DVLA as the issuer this number would fail on the surname and on the date. The answer 0
    // therefore shows that it was skipped.
    EXPECT_EQ(dm->CheckDvlaLicence(QStringLiteral("XXXXX999999X99XX"), 0), 0);
    EXPECT_EQ(dm->qPersonalClient()->FieldByName(QStringLiteral("Sex"))->AsString(), QStringLiteral("UNSET"));
    EXPECT_EQ(DateText(dm->qPersonalClient()->FieldByName(QStringLiteral("DOB"))), QStringLiteral("14/03/1985"));
}

TEST_F(ClientTest, TheExpiryFollowsTheDateOfBirthOnlyWhenItDidBefore)
{
    // The seed's expiry is the day before the 70th birthday: a new date of birth moves it.
    auto dm = NewModule();
    dm->OpenClient(QStringLiteral("#C1001"));
    TDataSet* ds = dm->qPersonalClient();
    // The birth date moves from 14/03/1985 to 14/01/1985. The 70th birthday is then 14/01/2055,
    // and the expiry becomes the day before it.
    EXPECT_EQ(dm->CheckDvlaLicence(QStringLiteral("PARKE851145A99XY"), 0), 0);
    EXPECT_EQ(DateText(ds->FieldByName(QStringLiteral("Expiry Date"))), QStringLiteral("13/01/2055"));

    // An expiry of its own stays.
    auto other = NewModule();
    other->OpenClient(QStringLiteral("#C1001"));
    // 01/01/2030 has no relation to the 70th birthday, so the link is broken before the licence is
    // read.
    Set(other->qPersonalClient(), "Expiry Date", QVariant::fromValue(EncodeDate(2030, 1, 1)));
    EXPECT_EQ(other->CheckDvlaLicence(QStringLiteral("PARKE851145A99XY"), 0), 0);
    EXPECT_EQ(DateText(other->qPersonalClient()->FieldByName(QStringLiteral("Expiry Date"))),
              QStringLiteral("01/01/2030"));

    // A driver's new test date puts the expiry on the 70th birthday itself and counts the years held.
    auto driver = NewModule();
    // Filled while the driver window is open and checked afterwards, as the cancelled window
    // leaves nothing in the database to read.
    QString expiry, held;
    FormAnswers[QStringLiteral("TfrmAddDriverDetails")] = [&](TForm&) {
        Set(driver->qAddDriver(), "Date of Test", QVariant::fromValue(EncodeDate(2015, 6, 2)));
        expiry = DateText(driver->qAddDriver()->FieldByName(QStringLiteral("Expiry Date")));
        held = driver->qAddDriver()->FieldByName(QStringLiteral("Held Years"))->AsString();
        return mrCancel;
    };
    driver->EditAdditionalDriver(QStringLiteral("#C1003"), QStringLiteral("B1"), 1, false, QString());
    // One rule for hirer and driver: the day before the 70th birthday, while the expiry follows the birth date.
    EXPECT_EQ(expiry, QStringLiteral("21/07/2060"));
    EXPECT_EQ(held, QStringLiteral("9"));

    // A driver's typed expiry stays when the test date changes.
    auto typed = NewModule();
    FormAnswers[QStringLiteral("TfrmAddDriverDetails")] = [&](TForm&) {
        // The order matters: the typed expiry must already differ from the one derived from the
        // birth date when the new test date arrives.
        Set(typed->qAddDriver(), "Expiry Date", QVariant::fromValue(EncodeDate(2031, 5, 5)));
        Set(typed->qAddDriver(), "Date of Test", QVariant::fromValue(EncodeDate(2015, 6, 2)));
        expiry = DateText(typed->qAddDriver()->FieldByName(QStringLiteral("Expiry Date")));
        return mrCancel;
    };
    typed->EditAdditionalDriver(QStringLiteral("#C1003"), QStringLiteral("B1"), 1, false, QString());
    EXPECT_EQ(expiry, QStringLiteral("05/05/2031"));
}

TEST_F(ClientTest, TheExpiryIsMatchedWithTheDateOfBirthDayForDay)
{
    // Times of day left on either date do not count.
    auto dm = NewModule();
    // The methods under test work on the dataset they are given, so a table in memory with these
    // two columns is enough.
    TkbmMemTable t;
    t.FieldDefs().Add("DOB", ftDateTime);
    t.FieldDefs().Add("Expiry Date", ftDateTime);
    t.Open();
    const TDateTime dob = EncodeDate(1985, 1, 14);
    // A TDateTime holds the day as its whole part and the time as its fraction: 0.65 is 15:36,
    // 0.375 is 09:00 and 0.9 is 21:36. Both the 70th birthday and the day before it count as
    // following the birth date, whatever the time.
    const struct
    {
        const char* Case;
        TDateTime Dob;
        TDateTime Expiry;
        bool Follows;
    } cases[] = {
        {"the day before the 70th birthday", dob, EncodeDate(2055, 1, 13), true},
        {"both with a time of day", TDateTime(dob.Value() + 0.65), TDateTime(EncodeDate(2055, 1, 13).Value() + 0.375),
         true},
        {"the 70th birthday itself, late in the day", dob, TDateTime(EncodeDate(2055, 1, 14).Value() + 0.9), true},
        {"an expiry of its own", TDateTime(dob.Value() + 0.65), EncodeDate(2030, 1, 1), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Case);
        // The row just posted stays the current one, and it is the row the check reads.
        t.Append();
        t.FieldByName(QStringLiteral("DOB"))->SetAsDateTime(c.Dob);
        t.FieldByName(QStringLiteral("Expiry Date"))->SetAsDateTime(c.Expiry);
        t.Post();
        EXPECT_EQ(dm->NoteExpiryMatchesDOB(&t), c.Follows);
    }

    // A fixed current date keeps the result independent of the day the test runs. On 01/06/2024
    // the holder is 39, well under 70.
    dm->Clock = [] { return EncodeDate(2024, 6, 1); };
    t.Append();
    t.FieldByName(QStringLiteral("DOB"))->SetAsDateTime(TDateTime(dob.Value() + 0.65));
    t.Post();
    // An empty expiry counts as following the birth date, so the update below is allowed to fill
    // it.
    ASSERT_TRUE(dm->NoteExpiryMatchesDOB(&t)) << "no expiry yet";
    dm->UpdateExpiryFromDOB(&t);
    // The raw values are compared, not formatted dates, so a fraction of 0.65 carried over from
    // the birth date would make this fail.
    EXPECT_EQ(t.FieldByName(QStringLiteral("Expiry Date"))->AsDateTime().Value(), EncodeDate(2055, 1, 13).Value())
        << "the new expiry falls at the start of its day";
}

// Goes through the ways a check of the hirer can end: skipped, passed, failed with the window
// cancelled, failed with the window confirmed, and refused for an unknown type.
TEST_F(ClientTest, CheckOutChecksOfTheHirer)
{
    auto dm = NewModule();
    bool reload = false;
    // Client not driver: nothing is asked, even of a client that would fail.
    dm->CheckClientForCheckOut(QStringLiteral("B1"), QStringLiteral("#NOSUCH"), QStringLiteral("P"), 2, 21, false, true,
                               reload);
    EXPECT_TRUE(reload);
    EXPECT_TRUE(m_presenter.Forms.isEmpty());
    EXPECT_TRUE(m_presenter.Messages.isEmpty());
    // The skipped check returns before it records the booking number; the checks that are carried
    // out do record it.
    EXPECT_TRUE(dm->CheckBookingNo.isEmpty());

    dm->CheckClientForCheckOut(QStringLiteral("B1"), QStringLiteral("#C1001"), QStringLiteral("P"), 2, 21, false, false,
                               reload);
    // The flag was left true by the call above, so a passed check must write false and not just
    // leave it.
    EXPECT_FALSE(reload);
    EXPECT_EQ(dm->CheckBookingNo, QStringLiteral("B1"));
    EXPECT_TRUE(m_presenter.Forms.isEmpty());

    // Too young for the group: the warning, the window, and its cancel stops the check-out.
    try {
        // The type is empty here and the private client's window still opens, so the kind is found
        // from the client itself. The minimum age of 99 is what fails for a holder born in 1985.
        dm->CheckClientForCheckOut(QStringLiteral("B2"), QStringLiteral("#C1001"), QString(), 2, 99, false, false,
                                   reload);
        ADD_FAILURE() << "no exception";
    } catch (const EQVException& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Failed to validate Client"));
    }
    EXPECT_EQ(m_presenter.Forms, QStringList{QStringLiteral("TfrmClientDetails")});
    EXPECT_TRUE(Messages().contains(QStringLiteral("minimum age of 99")));
    // The window gets the same age limit that the check used.
    EXPECT_EQ(m_windows.LastArgs.value(QStringLiteral("MinimumAge")).toInt(), 99);

    // A company hirer cancelled in mode 3 stops the check-out as in mode 2.
    Exec(QStringLiteral("update \"Client\" set \"Contact Name\" = null where \"Client No\" = '#C1002'"));
    for (int mode : {2, 3}) {
        auto company = NewModule();
        EXPECT_THROW(company->CheckClientForCheckOut(QStringLiteral("B3"), QStringLiteral("#C1002"),
                                                     QStringLiteral("C"), mode, 0, false, false, reload),
                     EQVException)
            << mode;
    }
    // A window confirmed after a failed check asks the caller to read the client again.
    FormAnswers[QStringLiteral("TfrmCompanyDetails")] = [&](TForm&) { return mrOk; };
    auto company = NewModule();
    // The contact name is still missing, so the window opens again. This time it is confirmed: no
    // exception, and reload is true.
    company->CheckClientForCheckOut(QStringLiteral("B3"), QStringLiteral("#C1002"), QStringLiteral("C"), 2, 0, false,
                                    false, reload);
    EXPECT_TRUE(reload);

    try {
        dm->CheckClientForCheckOut(QStringLiteral("B4"), QStringLiteral("#C1001"), QStringLiteral("X"), 2, 0, false,
                                   false, reload);
        ADD_FAILURE() << "no exception";
    } catch (const EQVException& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Invalid Client type"));
    }
}

// An empty type is looked up from the client, and a client that does not exist gives 2. An unknown
// code and an unknown client must both end in the same error.
TEST_F(ClientTest, EditClientRefusesAnUnknownKindBeforeAnyWindow)
{
    auto dm = NewModule();
    EXPECT_EQ(dm->GetClientKind(QStringLiteral("#C1002"), QString()), 1);
    EXPECT_EQ(dm->GetClientKind(QStringLiteral("#NOSUCH"), QString()), 2);
    // X fails although #C1001 exists; the empty type fails because the lookup of #NOSUCH finds no
    // client.
    for (const auto& [number, type] : {std::pair{"#C1001", "X"}, std::pair{"#NOSUCH", ""}}) {
        try {
            dm->EditClient(QString::fromLatin1(number), QString::fromLatin1(type), 1);
            ADD_FAILURE() << number;
        } catch (const EQVException& e) {
            EXPECT_EQ(e.Message(), QStringLiteral("Unknown Client Type"));
        }
    }
    EXPECT_TRUE(m_presenter.Forms.isEmpty());
}

// Two windows are nested: the client window's answer fills in the client and then calls
// EditAccount, which opens the account window. Nothing is read from the database until both are
// confirmed.
TEST_F(ClientTest, ANewPrivateClientIsStoredWithItsDefaultsAndItsPreparedAccount)
{
    QuorvelConfigManager()->ClientDetailsSettingsConfigGroup()->SetClientAutoCreateAccount(true);
    auto dm = NewModule();
    QString accountInWindow;
    FormAnswers[QStringLiteral("TfrmClientDetails")] = [&](TForm&) {
        TDataSet* ds = dm->qPersonalClient();
        for (const auto& [field, value] :
             {std::pair{"Name", "GREEN"}, std::pair{"Name2", "TOM"}, std::pair{"Source Abrev", "src-1"},
              std::pair{"Contact Telephone No", "01234"}, std::pair{"Occupation", "Teacher"},
              std::pair{"Post Code", "NM1 1AA"}})
            Set(ds, field, QString::fromLatin1(value));
        Set(ds, "DOB", QVariant::fromValue(EncodeDate(1990, 1, 1)));
        // Posts the typed values into the row before the account is opened from the same dataset.
        ds->Post();
        dm->EditAccount(ds);
        return mrOk;
    };
    FormAnswers[QStringLiteral("frmClientAccount")] = [&](TForm&) {
        accountInWindow = dm->qAccount()->FieldByName(QStringLiteral("Account No"))->AsString();
        return mrOk;
    };
    QString number;
    dm->NewPersonalClient(number);
    ASSERT_FALSE(number.isEmpty());
    // The account prepared for the new client takes the client's own number.
    EXPECT_EQ(accountInWindow, number);
    // None of these values was typed in the window, so they come from the module. The expected
    // text ends with a bar because GRACE_MINUTES is stored as null.
    EXPECT_EQ(Rows(QStringLiteral("select \"Client Type\", \"Issued By\", RETAIL_CLIENT, \"ClientStatus\", \"Held "
                                  "Years\", \"NoVATClient\", "
                                  "\"Account No\", GRACE_MINUTES from \"Client\" where \"Client No\" = '%1'")
                       .arg(number)),
              QStringLiteral("P|DVLA|-1|0|0|0|%1|").arg(number));
    // The automatic account is stored along with the client and marked as retail with -1, the
    // value these columns use for true.
    EXPECT_EQ(Rows(QStringLiteral("select \"Account No\", \"RetailClient\" from \"Account\" where \"Client No\" = '%1'")
                       .arg(number)),
              QStringLiteral("%1|-1").arg(number));
}

// Follows one account from the questions that offer it, through its creation and a delete that
// fails, to the delete that succeeds. The later steps build on the rows left by the earlier ones.
TEST_F(ClientTest, AnAccountMarksOpenBookingsOnlyAfterBothAnswersAndStoresThemOnlyOnConfirm)
{
    // Two open bookings and one that is checked in. Only B10 and B11 may be marked later.
    for (const char* booking : {"B10|BOOKING", "B11|ON HIRE", "B12|CHECKED IN"}) {
        const QStringList parts = QString::fromLatin1(booking).split(u'|');
        Exec(QStringLiteral(
                 "insert into \"Booking\" (\"Booking No\", \"Client No\", \"Status\") values (:b, '#C1003', :s)"),
             {parts[0], parts[1]});
    }
    const QString marks = QStringLiteral(
        "select \"Booking No\", \"Cust is an Account\" from \"Booking\" where \"Client No\" = '#C1003' order by "
        "\"Booking No\"");
    const QString accounts = QStringLiteral("select count(*) from \"Account\" where \"Client No\" = '#C1003'");
    FormAnswers[QStringLiteral("frmClientAccount")] = [&](TForm&) { return mrCancel; };
    struct Case
    {
        // The replies are used up in order, one for each question. The first No ends the sequence,
        // so the case with mrNo alone expects no second question.
        QList<TModalResult> Answers;
        bool Added;
    };
    for (const Case& c : {Case{{mrNo}, false}, Case{{mrYes, mrNo}, false}, Case{{mrYes, mrYes}, true}}) {
        auto dm = NewModule();
        dm->OpenClient(QStringLiteral("#C1003"));
        MessageAnswers = c.Answers;
        // With two Yes answers the account is added to the dataset and the method returns true,
        // although the account window is cancelled. The checks below show that the database has
        // neither an account nor a marked booking.
        EXPECT_EQ(dm->EditAccount(dm->qPersonalClient()), c.Added);
        EXPECT_EQ(dm->AccountChanged, c.Added);
        EXPECT_EQ(Rows(marks), QStringLiteral("B10|0;B11|0;B12|0"));
        EXPECT_EQ(Rows(accounts), QStringLiteral("0"));
    }

    auto dm = NewModule();
    dm->OpenClient(QStringLiteral("#C1003"));
    // Replaces the cancelling answer: the window now enters an account number and is confirmed,
    // which is what stores the account and the marks.
    FormAnswers[QStringLiteral("frmClientAccount")] = [&](TForm&) {
        Set(dm->qAccount(), "Account No", QStringLiteral("#C1003"));
        dm->qAccount()->Post();
        return mrOk;
    };
    MessageAnswers = {mrYes, mrYes};
    EXPECT_TRUE(dm->EditAccount(dm->qPersonalClient()));
    // B12 is already checked in and keeps 0, while the two open bookings are marked.
    EXPECT_EQ(Rows(marks), QStringLiteral("B10|-1;B11|-1;B12|0"));
    EXPECT_EQ(Rows(accounts), QStringLiteral("1"));
    EXPECT_EQ(dm->qPersonalClient()->FieldByName(QStringLiteral("Account No"))->AsString(), QStringLiteral("#C1003"));
    // EditAccount put the number into the client's dataset; saving the client here makes the
    // stored row carry it, and the checks after the failed delete rely on that.
    dm->SavePersonalClient();

    // The delete refused by the server (a booking went away while the question was open)
    // leaves the account, the other booking and the client alone.
    dm->OpenAccount(QStringLiteral("#C1003"), true);
    // Deletes a marked booking at the moment the question is shown and then agrees, so the rows
    // have changed between the module's reading and its delete.
    m_presenter.OnMessage = [this](const TMessageRequest&) {
        Exec(QStringLiteral("delete from \"Booking\" where \"Booking No\" = 'B11'"));
        return mrYes;
    };
    EXPECT_THROW(dm->DeleteAccount(), EQVException);
    // Puts back the handler that takes replies from the queue. Otherwise each later message would
    // run the delete again and answer Yes.
    m_presenter.OnMessage = [this](const TMessageRequest&) {
        return MessageAnswers.isEmpty() ? mrOk : MessageAnswers.takeFirst();
    };
    EXPECT_EQ(Rows(accounts), QStringLiteral("1"));
    // B11 is missing because the handler above deleted it; B10 still carries its mark.
    EXPECT_EQ(Rows(marks), QStringLiteral("B10|-1;B12|0"));
    EXPECT_EQ(Rows(QStringLiteral("select \"Account No\" from \"Client\" where \"Client No\" = '#C1003'")),
              QStringLiteral("#C1003"));
    // The datasets in memory must agree with the database: after the failed delete both the number
    // and the account row are still there.
    EXPECT_EQ(dm->qPersonalClient()->FieldByName(QStringLiteral("Account No"))->AsString(), QStringLiteral("#C1003"));
    EXPECT_EQ(dm->qAccount()->RecordCount(), 1);

    // Declining the conversion keeps the account bookings while the client loses its account.
    MessageAnswers = {mrNo};
    dm->DeleteAccount();
    EXPECT_EQ(Rows(accounts), QStringLiteral("0"));
    // Answering No leaves B10 marked as an account booking even though the account row is gone.
    EXPECT_EQ(Rows(marks), QStringLiteral("B10|-1;B12|0"));
    EXPECT_EQ(Rows(QStringLiteral("select \"Account No\" from \"Client\" where \"Client No\" = '#C1003'")), QString());
    EXPECT_TRUE(dm->AccountChanged);
}

// The account number contains an apostrophe, which would end a text in SQL too early if it were
// not quoted on its way to the server.
TEST_F(ClientTest, AccountTotalsAskTheServerWithTheQuotedAccountNumber)
{
    Exec(QStringLiteral("update \"Client\" set \"Account No\" = 'O''NEIL' where \"Client No\" = '#C1001'"));
    // The stored total starts at 0. Reading 120 afterwards shows that it was worked out from the
    // booking below and not just read back.
    Exec(QStringLiteral(
        "insert into \"Account\" (\"Client No\", \"Account No\", BOOKED_TOTAL) values ('#C1001', 'O''NEIL', 0)"));
    Exec(QStringLiteral(
        "insert into \"Booking\" (\"Booking No\", \"Client No\", \"Status\", \"Net Total\", \"Cust is an Account\") "
        "values ('B20', '#C1001', 'BOOKING', 120, -1)"));
    auto dm = NewModule();
    dm->OpenClient(QStringLiteral("#C1001"));
    dm->OpenAccount(QStringLiteral("#C1001"), false);
    dm->UpdateAccountTotals();
    EXPECT_EQ(dm->qAccount()->FieldByName(QStringLiteral("BOOKED_TOTAL"))->AsFloat(), 120.0);
}

// Loads each stored value into the window, checks which boxes it ticks, confirms, and checks the
// value written back to the dataset.
TEST_F(ClientTest, TheAccountWindowShowsAndStoresPrintCharges)
{
    struct Case
    {
        QVariant Stored;
        bool System, Pre, Post;
    };
    // Null, 0 and 5 all mean the system setting. The others choose for this account: 1 ticks
    // nothing, 2 pre-hire, 3 post-hire and 4 both.
    const Case cases[] = {
        {QVariant(), true, false, false}, {0, true, false, false}, {5, true, false, false}, {1, false, false, false},
        {2, false, true, false},          {3, false, false, true}, {4, false, true, true}};
    for (const Case& c : cases) {
        Exec(QStringLiteral("update \"Account\" set PRINT_CHARGES = :p where \"Client No\" = '#C1002'"), {c.Stored});
        auto dm = NewModule();
        dm->OpenAccount(QStringLiteral("#C1002"), true);
        dm->OpenAccountTypes();
        TfrmClientAccount form(dm.get(), dm->qAccount());
        const std::string stored = c.Stored.toString().toStdString();
        EXPECT_EQ(form.chkUseSystemSetting->isChecked(), c.System) << stored;
        EXPECT_EQ(form.chkPreHire->isChecked(), c.Pre) << stored;
        EXPECT_EQ(form.chkPostHire->isChecked(), c.Post) << stored;
        // The account's own choices can be changed only while the system setting is off.
        EXPECT_EQ(form.grpAccountSettings->isEnabled(), !c.System);
        form.Confirm();
        EXPECT_EQ(form.ModalResult(), mrOk);
        // The three forms of the system setting are written back as 5, so a stored 0 or null
        // becomes 5, while 2 stays 2.
        EXPECT_EQ(dm->qAccount()->FieldByName(QStringLiteral("PRINT_CHARGES"))->AsInteger(),
                  c.System ? 5 : c.Stored.toInt());
    }
    auto dm = NewModule();
    dm->OpenAccount(QStringLiteral("#C1002"), true);
    TfrmClientAccount form(dm.get(), dm->qAccount());
    form.chkUseSystemSetting->setChecked(false);
    form.chkPreHire->setChecked(true);
    // Returning to the system setting clears the choice made in between, so no hidden tick is left
    // behind the disabled group.
    form.chkUseSystemSetting->setChecked(true);
    EXPECT_FALSE(form.chkPreHire->isChecked());
    EXPECT_FALSE(form.grpAccountSettings->isEnabled());
    // An empty account number keeps the window open.
    form.show();
    Set(dm->qAccount(), "Account No", QVariant());
    form.btnOK->click();
    EXPECT_NE(form.ModalResult(), mrOk);
    EXPECT_TRUE(Messages().contains(QStringLiteral("Check Mandatory Fields")));
}

TEST_F(ClientTest, AccountTypesAreStoredOnOkAndDiscardedOnCancel)
{
    // Cancel runs first. If OK came first, its stored row would be counted in the Cancel round.
    for (bool confirm : {false, true}) {
        auto dm = NewModule();
        FormAnswers[QStringLiteral("frmAccountType")] = [&](TForm& AForm) {
            auto& form = static_cast<TfrmAccountType&>(AForm);
            form.btnNew->click();
            Set(dm->qAccountType(), "ACCOUNTTYPEDESC", QStringLiteral("Fleet"));
            (confirm ? form.btnOK : form.btnCancel)->click();
            return AForm.ModalResult();
        };
        dm->EditAccountTypes();
        EXPECT_EQ(Rows(QStringLiteral("select count(*) from ACCOUNTTYPE where ACCOUNTTYPEDESC = 'Fleet'")),
                  confirm ? QStringLiteral("1") : QStringLiteral("0"));
    }
    // No key was entered in the window, so the stored one was given by the program; it starts with
    // a hash.
    EXPECT_TRUE(
        Rows(QStringLiteral("select ACCOUNTTYPE from ACCOUNTTYPE where ACCOUNTTYPEDESC = 'Fleet'")).startsWith(u'#'));
}

TEST_F(ClientTest, DriversOfABooking)
{
    Exec(
        QStringLiteral("insert into \"Additional Driver\" (\"AddDrv No\", \"Booking No\", \"Client No\", "
                       "\"FullDetsRequired\") values ('#AD1', 'B100', '#C1003', -1)"));
    auto dm = NewModule();
    // The driver already has a row for booking B100, so the call reports this, returns false and
    // adds no second row.
    EXPECT_FALSE(dm->AssignDriverToBooking(QString(), QStringLiteral("B100"), QStringLiteral("#C1003")));
    EXPECT_EQ(Messages(), QStringLiteral("This driver is already assigned to this booking"));
    EXPECT_EQ(Rows(QStringLiteral("select count(*) from \"Additional Driver\" where \"Booking No\" = 'B100'")),
              QStringLiteral("1"));

    // The first driver of a booking is its primary one.
    dm->NextDriverPrimary = true;
    for (const char* driver : {"#C1004", "#C1003"}) {
        ASSERT_TRUE(dm->AssignDriverToBooking(QString(), QStringLiteral("B200"), QString::fromLatin1(driver)));
        dm->SaveAdditionalDriver();
    }
    // Sorted by client number, so the primary driver #C1004 comes second although it was assigned
    // first.
    EXPECT_EQ(Rows(QStringLiteral("select \"Client No\", \"PrimaryDriver\", \"FullDetsRequired\" from \"Additional "
                                  "Driver\" where \"Booking No\" = 'B200' order by \"Client No\"")),
              QStringLiteral("#C1003|0|-1;#C1004|-1|-1"));

    // A new driver: "Sex" left empty is stored as "Unknown", the blank conviction line is not stored.
    QString newNumber;
    FormAnswers[QStringLiteral("TfrmAddDriverDetails")] = [&](TForm&) {
        TDataSet* ds = dm->qAddDriver();
        // The number is already given while the window is open, before the client is stored. It is
        // kept for the checks after the window closes.
        newNumber = ds->FieldByName(QStringLiteral("Client No"))->AsString();
        for (const auto& [field, value] :
             {std::pair{"Name", "BROWN"}, std::pair{"Name2", "AMY"}, std::pair{"Contact Telephone No", "0123"},
              std::pair{"Post Code", "NM9 9ZZ"}})
            Set(ds, field, QString::fromLatin1(value));
        Set(ds, "DOB", QVariant::fromValue(EncodeDate(1992, 2, 2)));
        // Assigned inside the window, so that the driver's place on the booking is stored together
        // with the new client.
        dm->AssignDriverToBooking(QString(), QStringLiteral("B300"), newNumber);
        return mrOk;
    };
    dm->NewBookingDriver(QStringLiteral("B300"), 1, QString());
    ASSERT_FALSE(newNumber.isEmpty());
    EXPECT_EQ(
        Rows(QStringLiteral("select \"Client Type\", \"Sex\", \"Issued By\" from \"Client\" where \"Client No\" = '%1'")
                 .arg(newNumber)),
        QStringLiteral("P|Unknown|DVLA"));
    EXPECT_EQ(Rows(QStringLiteral("select count(*) from \"Client Conviction Code\" where \"Client No\" = '%1'")
                       .arg(newNumber)),
              QStringLiteral("0"));
    EXPECT_EQ(Rows(QStringLiteral("select \"Client No\" from \"Additional Driver\" where \"Booking No\" = 'B300'")),
              newNumber);
}

// The driver of a slot is loaded into its own dataset, so the hirer opened before in the same
// module must still be there while the driver window is shown.
TEST_F(ClientTest, ShowingADriverOfASlotLeavesTheHirerAsItIs)
{
    Exec(
        QStringLiteral("insert into \"Additional Driver\" (\"AddDrv No\", \"Booking No\", \"Client No\", "
                       "\"FullDetsRequired\") values ('#AD5', 'B400', '#C1004', -1)"));
    auto dm = NewModule();
    dm->OpenClient(QStringLiteral("#C1001"));
    QString driverName, hirerName;
    FormAnswers[QStringLiteral("TfrmAddDriverDetails")] = [&](TForm&) {
        // Both names are read while the window is open, the only moment at which both datasets are
        // in use together.
        driverName = dm->qAddDriver()->FieldByName(QStringLiteral("Name"))->AsString();
        hirerName = dm->qPersonalClient()->FieldByName(QStringLiteral("Name"))->AsString();
        return mrCancel;
    };
    EXPECT_FALSE(dm->EditBookingDriver(QStringLiteral("B400"), QStringLiteral("#AD5"), 1));
    EXPECT_EQ(driverName, QStringLiteral("OKAFOR"));
    EXPECT_EQ(hirerName, QStringLiteral("PARKER"));

    // An empty slot goes to the client search; an answer the search does not give is reported.
    Exec(
        QStringLiteral("insert into \"Additional Driver\" (\"AddDrv No\", \"Booking No\", \"FullDetsRequired\") values "
                       "('#AD6', 'B400', -1)"));
    bool driverSearch = false;
    FormAnswers[QStringLiteral("frmClientListSearch")] = [&](TForm& AForm) {
        auto& search = static_cast<TfrmClientListSearch&>(AForm);
        // For a driver slot the search offers a new driver instead of a new private client and
        // starts with private clients selected.
        driverSearch =
            !search.btnNewAddDriver->isHidden() && search.btnNewPersonal->isHidden() && search.rbPrivate->isChecked();
        // Not one of the answers the module expects from the search.
        return 77;
    };
    // The method returns true here too; the problem is reported only through the message.
    EXPECT_TRUE(dm->EditBookingDriver(QStringLiteral("B400"), QStringLiteral("#AD6"), 1));
    EXPECT_TRUE(driverSearch);
    EXPECT_EQ(Messages(), QStringLiteral("Error - Unrecognized Client Instruction"));
}

// Checks the list of drivers kept for a company: choosing another primary driver must take the
// mark from the previous one.
TEST_F(ClientTest, TheStandingDriverListKeepsOnePrimaryDriver)
{
    auto dm = NewModule();
    // Without a current client number there is no list to load, so the call is refused.
    EXPECT_THROW(dm->GetClientAdditionalDrivers(), EdmClient);
    dm->CurrentClientNo = QStringLiteral("#C1002");
    TClientAdditionalDrivers* list = dm->GetClientAdditionalDrivers();
    ASSERT_EQ(list->GetDataset()->RecordCount(), 2);
    // Moves the list to the primary driver, and the getters below then read that row.
    ASSERT_TRUE(TClientAdditionalDriversManager::LocatePrimaryDriver(list));
    EXPECT_EQ(list->GetAddDriverClientID(), QStringLiteral("#C1003"));
    EXPECT_EQ(list->GetFieldAsString(QStringLiteral("Name")), QStringLiteral("HOLLIS"));
    TfrmClientAdditionalDrivers form(list, QStringLiteral("#C1002"));
    // SetPrimary works on the row the list stands on, so the cursor is moved to the new driver
    // first.
    ASSERT_TRUE(list->Locate(QStringLiteral("ADD_DRIVER_CLIENT_ID"), QStringLiteral("#C1004")));
    form.SetPrimary();
    EXPECT_EQ(list->GetAddDriverClientID(), QStringLiteral("#C1004"));
    dm->qCompanyClient()->Close();
    // The company itself has to be open, because the changed list is stored through the save of
    // the company client.
    QuorvelDataLayer()->OpenQuery(dm->qCompanyClient(), {QStringLiteral("#C1002")}, true, 0);
    dm->SaveCompanyClient();
    // The third column shows the exchange: #C1003 now has 0 and #C1004 has -1. Both remain default
    // drivers.
    EXPECT_EQ(
        Rows(QStringLiteral("select ADD_DRIVER_CLIENT_ID, DEFAULT_DRIVER, PRIMARY_DRIVER from "
                            "CLIENT_ADDITIONAL_DRIVERS where CLIENT_ID = '#C1002' order by ADD_DRIVER_CLIENT_ID")),
        QStringLiteral("#C1003|-1|0;#C1004|-1|-1"));
}

// Covers the source proposed for a client's booking, the time a source description is remembered,
// and the lookup of the referrer.
TEST_F(ClientTest, SourcesAndReferrersOfAClientForABooking)
{
    Exec(QStringLiteral(
        "insert into \"Booking\" (\"Booking No\", \"Client No\", \"Status\") values ('B30', '#C1001', 'CHECKED IN')"));
    Exec(QStringLiteral(
        "insert into \"Booking\" (\"Booking No\", \"Client No\", \"Status\") values ('B31', '#C1004', 'ENQUIRY')"));
    TClientDetailsSettingsConfigGroup* settings = QuorvelConfigManager()->ClientDetailsSettingsConfigGroup();
    for (bool previous : {false, true}) {
        // #C1001 has a checked-in booking, so with the setting on it counts as a previous client
        // and gets PREV. #C1004 has only an enquiry and keeps src-1 either way.
        settings->SetClientUsePreviousAsSourceAfterOneHire(previous);
        EXPECT_EQ(TSourceManager::GetClientSourceID(QStringLiteral("#C1001")).toString(),
                  previous ? QStringLiteral("PREV") : QStringLiteral("src-1"));
        EXPECT_EQ(TSourceManager::GetClientSourceID(QStringLiteral("#C1004")).toString(), QStringLiteral("src-1"));
        EXPECT_TRUE(TSourceManager::GetClientSourceID(QStringLiteral("#NOSUCH")).isNull());
    }
    // Each answer names a source the booking's source list holds.
    EXPECT_EQ(Rows(QStringLiteral(
                  "select \"SourcePKey\" from \"Source\" where \"SourcePKey\" in ('PREV', 'src-1') order by 1")),
              QStringLiteral("PREV;src-1"));

    TSourceManager* sources = TSourceManager::GetInstance();
    // The manager takes its time from m_now, so the test can let minutes pass without waiting.
    sources->Clock = [this] { return m_now; };
    QString description;
    // The key is found in any letter case: SRC-2 here, src-2 below.
    sources->GetSourceDescription(QStringLiteral("SRC-2"), description);
    EXPECT_EQ(description, QStringLiteral("TELEPHONE"));
    Exec(QStringLiteral("update \"Source\" set \"Description\" = 'PHONE' where \"SourcePKey\" = 'src-2'"));
    // Four minutes after the first reading the old text is still returned although the row has
    // changed. Two minutes later, six in all, the row is read again.
    m_now = IncMinute(m_now, 4);
    sources->GetSourceDescription(QStringLiteral("src-2"), description);
    EXPECT_EQ(description, QStringLiteral("TELEPHONE"));
    m_now = IncMinute(m_now, 2);
    sources->GetSourceDescription(QStringLiteral("src-2"), description);
    EXPECT_EQ(description, QStringLiteral("PHONE"));
    // An unknown source clears the text passed in, so the description from the call before does
    // not remain.
    sources->GetSourceDescription(QStringLiteral("nosuch"), description);
    EXPECT_TRUE(description.isEmpty());

    auto dm = NewModule();
    QVariant referrer;
    dm->GetClientReferrerID(QStringLiteral("#C1001"), referrer);
    EXPECT_TRUE(referrer.isNull());
    Exec(QStringLiteral("update \"Client\" set REFERRER_ID = 'ref-1' where \"Client No\" = '#C1001'"));
    dm->GetClientReferrerID(QStringLiteral("#C1001"), referrer);
    EXPECT_EQ(referrer.toString(), QStringLiteral("ref-1"));
    // The variant still holds ref-1 from the call above; an unknown client has to reset it to
    // null.
    dm->GetClientReferrerID(QStringLiteral("#NOSUCH"), referrer);
    EXPECT_TRUE(referrer.isNull());
}

// Roles are kept as one text separated by semicolons. Adding a role twice changes nothing, and a
// part of a name such as BOOK does not match BOOKINGS.
TEST_F(ClientTest, WebUserRolesAreWholeNames)
{
    std::unique_ptr<TWebUser> user(TWebUserManager::GetInstance()->NewWebUser());
    user->LoadByRelatedItemID(QStringLiteral("#C1001"));
    user->Append();
    user->SetUserName(QStringLiteral("anna"));
    user->SetRelatedItemID(QStringLiteral("#C1001"));
    user->AddRole(QStringLiteral("ACCOUNTS"));
    EXPECT_EQ(user->GetRoles(), QStringLiteral("ACCOUNTS"));
    user->AddRole(QStringLiteral("ACCOUNTS"));
    EXPECT_EQ(user->GetRoles(), QStringLiteral("ACCOUNTS"));
    user->AddRole(QStringLiteral("BOOKINGS"));
    EXPECT_EQ(user->GetRoles(), QStringLiteral("ACCOUNTS;BOOKINGS"));
    EXPECT_FALSE(user->HasRole(QStringLiteral("ACCOUNT")));
    EXPECT_FALSE(user->HasRole(QStringLiteral("BOOK")));
    EXPECT_TRUE(user->HasRole(QStringLiteral("BOOKINGS")));
    user->SetFieldValue(QStringLiteral("WEB_USER_ID"), QStringLiteral("wu-1"));
    user->Post();
    user->Save();
    // The name is taken for another client, whatever its letter case. The client it belongs to is
    // left out of the search, so its own name does not count as a duplicate.
    EXPECT_TRUE(TWebUserManager::GetInstance()->UserNameExists(QStringLiteral("ANNA"), QStringLiteral("#C1002")));
    EXPECT_FALSE(TWebUserManager::GetInstance()->UserNameExists(QStringLiteral("anna"), QStringLiteral("#C1001")));
}

TEST_F(ClientTest, ReadSideClientObjects)
{
    TClientManager* manager = TClientManager::GetInstance();
    EXPECT_EQ(manager->LoadClient(QStringLiteral("#NOSUCH")), nullptr);
    EXPECT_TRUE(manager->IsConsolidatedInvoicingClient(QStringLiteral("#C1002")));
    EXPECT_FALSE(manager->IsConsolidatedInvoicingClient(QStringLiteral("#C1001")));
    EXPECT_FALSE(manager->IsConsolidatedInvoicingClient(QStringLiteral("#NOSUCH")));
    // Removes the title of one client and gives the company a forename, to see how the display
    // name treats a missing part and a part that does not belong.
    Exec(QStringLiteral("update \"Client\" set \"Title\" = null where \"Client No\" = '#C1003'"));
    Exec(QStringLiteral("update \"Client\" set \"Name2\" = 'SAM' where \"Client No\" = '#C1002'"));
    for (const auto& [number, name] : {std::pair{"#C1001", "MRS ANNA PARKER"}, std::pair{"#C1003", "SAM HOLLIS"},
                                       std::pair{"#C1002", "NORTHAM LOGISTICS LTD"}}) {
        // LoadClient hands over a new object that the caller must delete, or null when the client
        // does not exist.
        std::unique_ptr<TClient> client(manager->LoadClient(QString::fromLatin1(number)));
        ASSERT_TRUE(client) << number;
        // A private client shows title, forenames and surname, and a missing title leaves no space
        // in front: SAM HOLLIS. The company shows its name alone, without SAM.
        EXPECT_EQ(client->GetDisplayName(), QString::fromLatin1(name));
    }
    std::unique_ptr<TClient> anna(manager->LoadClient(QStringLiteral("#C1001")));
    EXPECT_EQ(FormatDateTime(QStringLiteral("dd/mm/yyyy"), anna->GetDOB()), QStringLiteral("14/03/1985"));
    EXPECT_EQ(anna->GetPkey(), QStringLiteral("#C1001"));
    // The codes are compared with their letter case, so p is not P; it gives 4, as the empty text
    // does.
    for (const auto& [code, kind] : {std::pair{"P", 0}, std::pair{"C", 1}, std::pair{"Both", 2},
                                     std::pair{"AdditionalDriver", 3}, std::pair{"p", 4}, std::pair{"", 4}})
        EXPECT_EQ(TClientManager::ClientTypeFromCode(QString::fromLatin1(code)), kind) << code;
}

TEST_F(ClientTest, ConvictionCodeWindows)
{
    const QString count = QStringLiteral("select count(*) from \"Conviction Codes\"");
    const QString before = Rows(count);
    int viewAnswers = 0;
    // The list window opens the same view twice, first for a new code and then for an existing
    // one. The counter tells the two visits apart.
    FormAnswers[QStringLiteral("frmConvictionCodesList")] = [&](TForm& AForm) {
        auto& list = static_cast<TfrmConvictionCodesList&>(AForm);
        list.btnNew->click();
        list.btnEdit->click();
        return mrOk;
    };
    FormAnswers[QStringLiteral("frmConvictionCodesView")] = [&](TForm& AForm) {
        auto& view = static_cast<TfrmConvictionCodesView&>(AForm);
        if (viewAnswers++ == 0)
            view.edtCode->setText(QStringLiteral("TT99"));
        view.btnClose->click();
        return AForm.ModalResult();
    };
    // A single reply is queued, for the question about the new code. The check on the messages
    // below proves that no second question came.
    MessageAnswers = {mrNo};
    TConvictionCodesUIManager::GetInstance()->ShowConvictionCodes();
    // The new code answered No is gone; closing the second time, unchanged, asks nothing.
    EXPECT_EQ(Rows(count), before);
    EXPECT_EQ(Messages(), QStringLiteral("Do you wish to save the Changes?"));
    EXPECT_EQ(viewAnswers, 2);

    std::unique_ptr<TConvictionCode> codes(TConvictionCodeManager::GetInstance()->NewConvictionCode());
    codes->LoadAll();
    codes->Append();
    // 36 characters is the length of a GUID written with its hyphens, and it is there before the
    // code is stored.
    EXPECT_EQ(codes->GetCodePkey().size(), 36);
    codes->SetFieldValue(QStringLiteral("Code"), QStringLiteral("TT98"));
    TfrmConvictionCodesView view(codes.get());
    view.btnSave->click();
    EXPECT_EQ(Rows(QStringLiteral("select \"Code\" from \"Conviction Codes\" where CODE_PKEY = '%1'")
                       .arg(codes->GetCodePkey())),
              QStringLiteral("TT98"));

    // A code already there, in any case, is refused; the row itself may be saved again.
    view.btnSave->click();
    codes->Append();
    codes->SetFieldValue(QStringLiteral("Code"), QStringLiteral("tt98"));
    try {
        // tt98 differs from the stored TT98 only in case and is refused. The message repeats the
        // code as it was typed.
        codes->Save();
        ADD_FAILURE() << "a second TT98 was stored";
    } catch (const EConvictionCodeManager& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("The conviction code tt98 already exists."));
    }
    EXPECT_EQ(Rows(QStringLiteral("select count(*) from \"Conviction Codes\" where upper(\"Code\") = 'TT98'")),
              QStringLiteral("1"));
}

// Both windows refuse to close while the name is empty and accept the same row once it is filled
// in. They differ in when the row is stored.
TEST_F(ClientTest, SetUpWindowsOfReferrersAndSources)
{
    TdmSetup setup;
    QuorvelDataLayer()->OpenQuery(setup.qReferrer(), {}, true, 0);
    setup.qReferrer()->Append();
    TfrmReferrer referrer(&setup);
    referrer.btnSave->click();
    EXPECT_EQ(Messages(), QStringLiteral("Please enter the Referrer Name."));
    EXPECT_NE(referrer.ModalResult(), mrOk);
    setup.qReferrer()->FieldByName(QStringLiteral("REFERRER_NAME"))->SetAsString(QStringLiteral("GARAGE ONE"));
    // The referrer window stores its row itself: the database is read directly after this click.
    referrer.btnSave->click();
    EXPECT_EQ(referrer.ModalResult(), mrOk);
    EXPECT_EQ(Rows(QStringLiteral("select count(*) from REFERRER where REFERRER_NAME = 'GARAGE ONE'")),
              QStringLiteral("1"));

    QuorvelDataLayer()->OpenQuery(setup.qSource(), {}, true, 0);
    setup.qSource()->Append();
    TfrmSourceOfBook source(&setup);
    source.btnOK->click();
    EXPECT_NE(source.ModalResult(), mrOk);
    // Only the end is compared, as the message from the referrer window was shown earlier in the
    // same test.
    EXPECT_TRUE(Messages().endsWith(QStringLiteral("SOURCE DESCRIPTION is mandatory.")));
    setup.qSource()->FieldByName(QStringLiteral("Description"))->SetAsString(QStringLiteral("RADIO"));
    source.btnOK->click();
    EXPECT_EQ(source.ModalResult(), mrOk);
    // The source window only closes with OK. The new source reaches the database with this call.
    setup.SaveSources();
    EXPECT_EQ(Rows(QStringLiteral("select count(*) from \"Source\" where \"Description\" = 'RADIO'")),
              QStringLiteral("1"));
}

TEST_F(ClientTest, BadRiskInsuranceAndLicenceCheckRecords)
{
    Exec(
        QStringLiteral("insert into \"Bad Risk\" (\"Licence No\", \"Surname\", \"Reason\") values ('PARKE853145A99XY', "
                       "'PARKER', 'Damage')"));
    auto dm = NewModule();
    dm->OpenClient(QStringLiteral("#C1001"));
    // The record loaded with the client is not read again.
    Exec(QStringLiteral("update \"Bad Risk\" set \"Reason\" = 'Changed' where \"Licence No\" = 'PARKE853145A99XY'"));
    QString reason;
    QVariant editable;
    // Keeps the reason and the Editable argument as the window received them. The old reason,
    // Damage, shows that the record loaded with the client is the one displayed.
    FormAnswers[QStringLiteral("TfrmBadRisk")] = [&](TForm&) {
        reason = dm->qBadRisk()->FieldByName(QStringLiteral("Reason"))->AsString();
        editable = m_windows.LastArgs.value(QStringLiteral("Editable"));
        return mrCancel;
    };
    // An existing record is shown for reading only, and a cancelled window makes the result false.
    EXPECT_FALSE(dm->CheckBadRisk(0, false));
    EXPECT_EQ(reason, QStringLiteral("Damage"));
    EXPECT_FALSE(editable.toBool());

    // No licence number, no record; a new one is created from the holder and is editable.
    auto other = NewModule();
    other->OpenClient(QStringLiteral("#C1003"));
    Set(other->qPersonalClient(), "Licence No", QVariant());
    EXPECT_FALSE(other->CheckBadRisk(0, false));
    EXPECT_EQ(Messages(), QStringLiteral("Please fill in the licence no before creating a bad risk record!"));
    Set(other->qPersonalClient(), "Licence No", QStringLiteral("HOLLI907220S99AB"));
    FormAnswers[QStringLiteral("TfrmBadRisk")] = [&](TForm&) {
        editable = m_windows.LastArgs.value(QStringLiteral("Editable"));
        return mrOk;
    };
    // Agrees to the question whether a record should be created. The window that follows is
    // answered with mrOk by the function above.
    MessageAnswers = {mrOk};
    EXPECT_TRUE(other->CheckBadRisk(0, false));
    EXPECT_TRUE(editable.toBool());
    // The name, sex and birth date were not entered for the record; they are copied from the
    // client #C1003.
    EXPECT_EQ(Rows(QStringLiteral("select \"Surname\", \"Forenames\", \"Sex\", DOB from \"Bad Risk\" where \"Licence "
                                  "No\" = 'HOLLI907220S99AB'")),
              QStringLiteral("HOLLIS|SAM|MALE|22/07/1990"));

    // Insurance details: added on OK to the question, stored on OK of the window.
    FormAnswers[QStringLiteral("TfrmClientInsurance")] = [&](TForm&) {
        // The time goes in as a time value and is stored as text with leading zeros, 09:05.
        // GetInsuranceStartTime turns it back below.
        other->SetInsuranceStartTime(EncodeTime(9, 5, 0, 0));
        return mrOk;
    };
    MessageAnswers = {mrOk};
    other->EditInsurance(0);
    EXPECT_EQ(Rows(QStringLiteral("select \"CoverNoteRequired\", \"Starting Time\" from \"Client Insurance\" where "
                                  "\"Client No\" = '#C1003'")),
              QStringLiteral("0|09:05"));
    EXPECT_TRUE(other->HasInsurance(QStringLiteral("#C1003")));
    EXPECT_EQ(FormatDateTime(QStringLiteral("hh:nn"), other->GetInsuranceStartTime()), QStringLiteral("09:05"));
    EXPECT_FALSE(other->CheckClientBadRisk(QStringLiteral("#C1002"), false));

    // The licence check is stored at once; another kind is refused.
    dm->RecordLicenceCheck(0, QStringLiteral("USER-7"));
    EXPECT_EQ(Rows(QStringLiteral("select LICENCE_CHECKED_BY from \"Client\" where \"Client No\" = '#C1001'")),
              QStringLiteral("USER-7"));
    EXPECT_THROW(dm->RecordLicenceCheck(1, QStringLiteral("USER-7")), EQVException);

    // The occupation picker writes the chosen occupation.
    FormAnswers[QStringLiteral("TfrmOccupationPicker")] = [&](TForm&) {
        // The first letters are enough to find Engineer.
        dm->LocateOccupation(QStringLiteral("Eng"));
        return mrOk;
    };
    dm->PickOccupation(0);
    EXPECT_EQ(dm->qPersonalClient()->FieldByName(QStringLiteral("Occupation"))->AsString(), QStringLiteral("Engineer"));
    // The picker writes the key together with the text, so the two fields keep naming the same
    // occupation.
    EXPECT_EQ(dm->qPersonalClient()->FieldByName(QStringLiteral("OccupationID"))->AsInteger(), 2);
    EXPECT_THROW(dm->PickOccupation(1), EQVException);
    EXPECT_EQ(dm->GetEmploymentStatuses()->RecordCount(), 5);
}

// The first argument of FindPostcode is the client kind, the second the address block: 0 fills the
// main address and 1 the contact address. Failures come as exceptions and leave the address
// unchanged.
TEST_F(ClientTest, PostcodeLookupFillsTheChosenAddressBlock)
{
    auto dm = NewModule();
    dm->OpenClient(QStringLiteral("#C1001"));
    TDataSet* ds = dm->qPersonalClient();
    // Without a postcode nothing is looked up and the address stays.
    Set(ds, "Post Code", QVariant());
    // The address line holds a text that looks like a postcode. It must not be used in place of
    // the empty postcode field.
    Set(ds, "Address 1", QStringLiteral("NR1 1AA"));
    try {
        dm->FindPostcode(0, 0);
        ADD_FAILURE() << "an empty postcode was looked up";
    } catch (const EPostcodeException& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("!5!Postcode Invalid"));
    }
    EXPECT_EQ(ds->FieldByName(QStringLiteral("Address 1"))->AsString(), QStringLiteral("NR1 1AA"));
    Set(ds, "Post Code", QStringLiteral("NR1 1AA"));
    dm->FindPostcode(0, 0);
    EXPECT_EQ(ds->FieldByName(QStringLiteral("Post Code"))->AsString(), QStringLiteral("NR1 1AA"));
    // The lookup replaces the line entered above and fills the town. The check after these
    // confirms that the contact block is not touched by block 0.
    EXPECT_NE(ds->FieldByName(QStringLiteral("Address 1"))->AsString(), QStringLiteral("NR1 1AA"));
    EXPECT_FALSE(ds->FieldByName(QStringLiteral("Town"))->AsString().isEmpty());
    EXPECT_EQ(ds->FieldByName(QStringLiteral("Contact Address1"))->AsString(), QStringLiteral("12 Mill Lane"));

    Set(ds, "Contact Post Code", QStringLiteral("ZZ9 9ZZ"));
    try {
        dm->FindPostcode(0, 1);
        ADD_FAILURE() << "no exception";
    } catch (const EPostcodeException& e) {
        // The number between the exclamation marks tells the causes apart: 5 was the empty
        // postcode, 6 is this postcode, for which the lookup fails.
        EXPECT_TRUE(e.Message().startsWith(QStringLiteral("!6!"))) << e.Message().toStdString();
    }
    EXPECT_EQ(ds->FieldByName(QStringLiteral("Contact Address1"))->AsString(), QStringLiteral("12 Mill Lane"));
    // Kind 2 and block 3 lie outside what the method accepts. Each is refused with a message that
    // names the wrong argument.
    for (const auto& [kind, block, message] : {std::tuple{2, 0, "TdmClient.FindPostcode, pClientType is invalid"},
                                               std::tuple{0, 3, "TdmClient.FindPostcode, pAddressType is invalid"}}) {
        try {
            dm->FindPostcode(kind, block);
            ADD_FAILURE() << message;
        } catch (const EAssertionFailed& e) {
            EXPECT_EQ(e.Message(), QString::fromLatin1(message));
        }
    }
}

} // namespace
