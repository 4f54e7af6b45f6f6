/*
 * Exercises the insurance check of a booking, from the XML it sends to the history rows, windows
 * and messages it ends in. The fixture seeds booking B1; Load() opens it and builds a
 * TVISRiskCheck, Complete() fills in what validation asks for, and PerformRiskCheck() then writes
 * a history row, sends the request and puts the answer in the result. With no insurer address
 * configured a built-in insurer answers from the database; VISInsurerDoubleTest configures a local
 * HTTP server instead and inspects what it received. Window tests install a scripted dialog
 * presenter first, whose handlers play the user. Load() replaces the shared check and booking, so
 * a reference from an earlier call ends there.
 */
#include "ClientServerTest.h"
#include "InsuranceScreenshot.h"
#include "LocalHttpServer.h"

#include "AppServer/ServerValues.h"
#include "Common/qmUtils.h"
#include "TestApplication.h"
#include "Common/uQuorvelDataLayer.h"
#include "ClientCommon/uGlobalCC.h"
#include "vcl/Registration.h"
#include "Source/booking/IBookingInsuranceHistory.h"
#include "Source/booking/IBookingVIS.h"
#include "Source/booking/UCSBOOKING.h"
#include "Source/vehicles/IVehicleCatalogue.h"
#include "Source/vehicles/UfrmViewGroup.h"
#include "Source/vehicles/fraVehicleGroups.h"
#include "Source/vehicles/uVehicleGroup.h"
#include "Common/uMemTableDefinition.h"
#include "Source/insurance/IVISBookingNotes.h"
#include "Source/insurance/UfrmVISManualReferral.h"
#include "Source/insurance/UfrmVISRiskCheck.h"
#include "Source/insurance/UfrmVISRiskCheckDrivers.h"
#include "Source/insurance/fVISGreenCardApply.h"
#include "Source/insurance/uVISGreenCardApplicationXML.h"
#include "Source/insurance/fraInsuranceQuestions.h"
#include "Source/insurance/fraInsuranceRequiredClientDetails.h"
#include "Source/insurance/uBookingInsurance.h"
#include "Source/insurance/udmGroupQuestions.h"
#include "Source/insurance/ufrmGroupQuestions.h"
#include "Source/insurance/uInsuranceQuestions.h"
#include "Source/uimanagers/uQuorvelUIManager.h"
#include "memtable/kbmMemTable.h"
#include "ui/ControlColor.h"
#include "ui/DBCtrls.h"
#include "ui/DataGrid.h"
#include "Source/insurance/uInsuranceQuestionsUIManager.h"
#include "Source/insurance/uVISRiskCheck.h"
#include "Source/insurance/uVISRiskManualReferralUpdateRequestXML.h"
#include "Source/insurance/uVISRiskQuoteResponseXML.h"
#include "Source/insurance/uVISRiskQuoteXML.h"
#include "Source/insurance/uVISTerminateInsuranceRequest.h"
#include "Source/insurance/uVISTerminateInsuranceResponse.h"
#include "Source/insurance/uVISUIManager.h"
#include "Source/insurance/uVIS_ServiceHelper.h"
#include "ui/Dialogs.h"
#include "memtable/DataSet.h"
#include "memtable/Field.h"
#include "middleware/mwClientQuery.h"
#include "vcl/Exceptions.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QDomDocument>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QToolButton>
#include <QRegularExpression>
#include <QTextStream>

// GoogleTest finds this by argument-dependent lookup in the namespace of QString, the global one.
// Moved into the unnamed namespace below it would no longer be found, and failed comparisons would
// stop showing the plain text.
inline void PrintTo(const QString& AText, std::ostream* AOut)
{
    *AOut << AText.toStdString();
}

namespace {

// Separator in the joined texts under test. Several expected messages begin with it, because an
// empty first part is joined to the line that follows.
const QString CRLF = QStringLiteral("\r\n");

// Builds a moment in local time. Whole days between two such values matter to the tests: 5 March
// 09:30 to 8 March 09:30 is a hire of three days, and the expected costs are worked out from that.
TDateTime At(int AYear, int AMonth, int ADay, int AHour = 0, int AMinute = 0)
{
    return TDateTime::FromQDateTime(QDateTime(QDate(AYear, AMonth, ADay), QTime(AHour, AMinute)));
}

// The message the operation raises; empty when it raises nothing.
QString RefusalOf(const std::function<void()>& AOperation)
{
    // Only types derived from std::exception count as a refusal; anything else passes through and
    // fails the test. An exception with an empty text looks the same as no exception, so tests for
    // a failure with unknown wording check that the result is not empty.
    try {
        AOperation();
    } catch (const std::exception& e) {
        return ExceptionMessage(e);
    }
    return QString();
}

// The tag names of the children of the root element, in order.
QStringList Children(const QString& AXml, const QString& APath = QString())
{
    QDomDocument doc;
    doc.setContent(AXml);
    QDomElement parent = doc.documentElement();
    // Each step takes the first child of that name, so "Clients/Client" means the first client. A
    // step that is not found gives a null element, whose children are none, and the result is then
    // an empty list and not an error.
    for (const QString& step : APath.split(u'/', Qt::SkipEmptyParts))
        parent = parent.firstChildElement(step);
    QStringList names;
    for (QDomElement e = parent.firstChildElement(); !e.isNull(); e = e.nextSiblingElement())
        names << e.tagName();
    return names;
}

QString XmlValue(const QString& AXml, const QString& APath)
{
    QDomDocument doc;
    doc.setContent(AXml);
    QDomElement e = doc.documentElement();
    for (const QString& step : APath.split(u'/', Qt::SkipEmptyParts))
        e = e.firstChildElement(step);
    return e.isNull() ? QStringLiteral("<none>") : e.text();
}

// Booking B1 on DM24 ABC for ANNA PARKER (#C1001), who drives; the drivers' occupations filled
// in, so a check of the seeded demonstration rows is valid once its questions are answered.
class VISRiskCheckTest : public ClientServerTest
{
protected:
    bool UsesSettingGroups() const override { return true; }
    // The site set here is the one Load() passes to the check and the one expected in the green
    // card's booking note, so the three must stay in step.
    const QMetaObject* ApplicationClass() const override
    {
        return TTestApplication::Class({.SiteID = QStringLiteral("NTH"), .KeyInfix = QStringLiteral("T")});
    }
    void SetUp() override
    {
        ClientServerTest::SetUp();
        // A skip raised in the base SetUp() only leaves that function; this override would
        // otherwise go on to run SQL without a database to run it on.
        if (IsSkipped())
            return;
        // "Client Not Driver" is 0, so the hirer counts as the primary driver without any row in
        // "Additional Driver". Tests of the other case set it to -1 and mark an additional driver
        // as primary.
        Sql(
            QStringLiteral("insert into \"Booking\" (\"Booking No\", \"Status\", \"Client No\", \"Client Not Driver\", "
                           "\"Use_Client_INS\", RIVAL_INSURANCE) values ('B1', 'BOOKING', '#C1001', 0, 0, 2)"));
        // There is no where clause, so the seeded clients all get an occupation. Clients added
        // later through AddClient() bring their own, and a test that wants the missing-occupation
        // message has to clear it again.
        Sql(QStringLiteral("update \"Client\" set INSURANCE_OCCUPATION_PKEY = 'occ-1'"));
    }
    // The check goes first because it was loaded from the query in m_booking. The service helper
    // lives behind static functions, so it is freed here to keep it from outliving the test's
    // application and reaching the next test. After a skipped SetUp() both pointers are null and
    // the resets do nothing.
    void TearDown() override
    {
        m_check.reset();
        m_booking.reset();
        TVIS_ServiceHelper::FreeInstance();
        ClientServerTest::TearDown();
    }

    // Adds a driver to B1. Flags in these tables use -1 for true, so a primary driver is marked
    // with -1; the default 0 makes an ordinary additional driver. The driver number matters too,
    // since additional drivers are listed in its order.
    void AddDriver(const char* AAddDrvNo, const char* AClientNo, int APrimary = 0)
    {
        Sql(QStringLiteral("insert into \"Additional Driver\" (\"AddDrv No\", \"Booking No\", \"Client No\", "
                           "\"PrimaryDriver\") values (?, 'B1', ?, ?)"),
            {QString::fromLatin1(AAddDrvNo), QString::fromLatin1(AClientNo), APrimary});
    }
    // A new client like SAM HOLLIS under another number.
    void AddClient(const char* AClientNo, const char* AName)
    {
        // Dates are day numbers counted from 30 December 1899: 30000 is a birth on 18 February
        // 1982 and 40000 a driving test on 6 July 2009. With an occupation, a licence and a full
        // post code as well, the client has no missing detail until a test removes one.
        Sql(QStringLiteral("insert into \"Client\" (\"Client No\", \"Client Type\", \"Name\", \"Name2\", DOB, "
                           "\"Date of Test\", \"Contact Post Code\", \"LicenceType\", INSURANCE_OCCUPATION_PKEY, "
                           "\"Licence No\") values (?, 'P', ?, 'JO', 30000, 40000, 'NM9 9ZZ', 1, 'occ-2', 'L1')"),
            {QString::fromLatin1(AClientNo), QString::fromLatin1(AName)});
    }
    // Deleting first makes this work whether or not the setting has a row yet, and avoids
    // insert-or-update syntax that differs between the database engines. The insurer address can
    // be changed this way in the middle of a test, and the next call to the helper uses the new
    // value.
    void SetSetting(const char* AName, const QString& AValue)
    {
        Sql(QStringLiteral("delete from configuration where configuration_name = ?"), {QString::fromLatin1(AName)});
        Sql(QStringLiteral("insert into configuration (configuration_name, configuration_value) values (?, ?)"),
            {QString::fromLatin1(AName), AValue});
    }

    // A check of B1 loaded as the booking-stage entries load it.
    TVISRiskCheck& Load(qint16 AQuoteType = 1, const QString& ARegistration = QStringLiteral("DM24 ABC"))
    {
        // The old check is dropped before the query it was loaded from is replaced. This also ends
        // the life of a reference returned by an earlier call, so results needed later must be
        // copied before loading again.
        m_check.reset();
        m_booking.reset(QuorvelDataLayer()->CreateQuery(nullptr, QString()));
        m_booking->SetSQL(QStringLiteral("select * from \"Booking\" where \"Booking No\" = :b"));
        m_booking->SetTableName(QStringLiteral("Booking"));
        m_booking->SetKeyFields(QStringLiteral("Booking No"));
        QuorvelDataLayer()->OpenQuery(m_booking.get(), {QStringLiteral("B1")}, true, 0);
        m_check = std::make_unique<TVISRiskCheck>();
        // The quote type selects the kind of check: 1 for a booking quote, 2 for a check-out, 3
        // for an extension of a running policy. The fixed period is three days exactly, which
        // gives the base cost of 37.5 in the cost tests.
        m_check->Load(nullptr, ARegistration, QStringLiteral("NTH"), m_booking.get(), AQuoteType, At(2026, 3, 5, 9, 30),
                      At(2026, 3, 8, 9, 30));
        return *m_check;
    }
    // What the validation dialog would have the user do: a payment method and every answer no.
    static void Complete(TVISRiskCheck& ACheck, int APaymentMethod = 2)
    {
        // The payment method goes into the details dataset of the check and reaches the next
        // request from there; the "Booking" row is not touched.
        TDataSet* details = ACheck.GetDataset();
        details->Edit();
        details->FieldByName(QStringLiteral("payment_method"))->SetAsInteger(APaymentMethod);
        details->Post();
        // Answers are kept in separate datasets, one for the booking and one for each driver.
        // Leaving one out would keep its "questions not yet answered" line in the validation
        // message and stop the check.
        QList<TDataSet*> answers{ACheck.BookingInsuranceQuestions()->GetDataset(),
                                 ACheck.PrimaryDriver()->QuestionsManager()->Answers()->GetDataset()};
        for (TVISRiskCheckClient* driver : ACheck.AdditionalDrivers())
            answers << driver->QuestionsManager()->Answers()->GetDataset();
        for (TDataSet* rows : answers)
            for (rows->First(); !rows->Eof(); rows->Next()) {
                // Rows are changed through Edit and Post one at a time, as a data-bound control
                // would do it. The answer no is stored as 2, the value seen in the request's
                // QuestionResponse and in the ANSWER column.
                rows->Edit();
                rows->FieldByName(QStringLiteral("ANSWER"))->SetAsInteger(iqatNo);
                rows->Post();
            }
    }
    // Rows of B1 with the columns key, type, outcome, cost and excess at positions 0 to 4. Order
    // is by quote time and then by key; two quotes taken at the same instant are therefore ordered
    // by their generated keys, and a test should not count on which comes first.
    QList<QVariantList> History()
    {
        return SelectRows(
            QStringLiteral("select BOOKING_VIS_HISTORY_PKEY, BOOKING_VIS_HISTORY_TYPE, OUTCOME, "
                           "INSURANCE_COST, EXCESS_COST from BOOKING_VIS_HISTORY where BOOKING_NO = 'B1' "
                           "order by QUOTE_DT, BOOKING_VIS_HISTORY_PKEY"));
    }
    void AddHistory(const char* AKey, int AType, int AOutcome, double AQuoteDay, double ACost = 30,
                    double AExcess = 250)
    {
        // The bound values follow the column order and not the parameter order: the quote day
        // comes before the outcome. The quote day decides which policy is the latest, while the
        // insured period is fixed at day 46000 to 46010 because the tests do not vary it.
        Sql(QStringLiteral("insert into BOOKING_VIS_HISTORY (BOOKING_VIS_HISTORY_PKEY, BOOKING_VIS_HISTORY_TYPE, "
                           "BOOKING_NO, QUOTE_DT, FROM_DT, TO_DT, OUTCOME, INSURANCE_COST, EXCESS_COST) "
                           "values (?, ?, 'B1', ?, 46000, 46010, ?, ?, ?)"),
            {QString::fromLatin1(AKey), AType, AQuoteDay, AOutcome, ACost, AExcess});
    }

    // Declared before m_check so that destruction, which runs in reverse order, removes the check
    // while the query it was loaded from still exists.
    std::unique_ptr<TMWClientQuery> m_booking;
    std::unique_ptr<TVISRiskCheck> m_check;
};

using VISRiskCheckBackendTest = ClientServerBackendTest<VISRiskCheckTest>;

// The insurer at its own address: a loopback double that records each request and answers
// what the test scripts.
class VISInsurerDoubleTest : public VISRiskCheckTest
{
protected:
    // The base fixture comes first, since the address is stored through SQL in the database that
    // it prepares. Once the setting holds an address, requests go to the local server and the
    // built-in insurer no longer answers.
    void SetUp() override
    {
        VISRiskCheckTest::SetUp();
        if (IsSkipped())
            return;
        // Whatever is asked, the server gives the answer last set by Answer(). The lock covers
        // m_answer because the test replaces it between requests while the server may be reading
        // it for a reply.
        m_insurer = std::make_unique<TLocalHttpServer>([this](const TLocalHttpServer::Request&) {
            std::lock_guard lock(m_mutex);
            return m_answer;
        });
        SetSetting("VIS_RISK_QUOTE_ADDRESS", m_insurer->Url(QStringLiteral("vis")));
    }
    // The answer stays in force until it is replaced. A test that performs a check and then
    // completes a referral has to switch from a quote response to the referral's answer in
    // between, and back again before another check.
    void Answer(const QByteArray& ABody, int AStatus = 200)
    {
        std::lock_guard lock(m_mutex);
        m_answer = TLocalHttpServer::Text(ABody, AStatus);
    }
    // The request bodies the insurer received.
    QStringList Requests() const
    {
        // Bodies come in the order of receipt and pile up over the test, so tests either index
        // from the start or compare with a count taken before the step under test.
        QStringList bodies;
        for (const TLocalHttpServer::Request& r : m_insurer->Requests())
            bodies << QString::fromUtf8(r.Body);
        return bodies;
    }
    // Builds a complete quote answer. Missing numbers raise when read, so the Requote element is
    // given even when nothing is requoted. The adjusted cost 45.5 differs from the unadjusted
    // 40.123456 so that a mix-up of the two shows, and the unadjusted one has six decimals to
    // exercise rounding to four: 40.1235.
    static QByteArray Response(int AOutcome, const QByteArray& AErrors = QByteArray(),
                               const QByteArray& ARequote = "<Requote>0</Requote>")
    {
        return "<RiskQuoteResponse><Outcome>" + QByteArray::number(AOutcome) + "</Outcome><BookingNo>B1</BookingNo>"
               "<Insurance><Adjustment>45.5</Adjustment><Unadjusted>40.123456</Unadjusted></Insurance>"
               "<Excess><Adjustment>300</Adjustment><Unadjusted>250</Unadjusted></Excess>"
               + AErrors + ARequote + "</RiskQuoteResponse>";
    }

    std::unique_ptr<TLocalHttpServer> m_insurer;
    std::mutex m_mutex;
    TLocalHttpServer::Reply m_answer;
};

} // namespace

// Pins the exact text of outgoing messages. A section takes its place when it is first touched and
// keeps it: BookingDetails is opened first here, and later setters go on filling it even after
// CompanyDetails was added.
TEST(VISSchemeMessages, ElementsComeInTheOrderTheyAreFirstTouchedAndValuesInTheMessagesForms)
{
    const auto quote = NewRiskQuote();
    EXPECT_EQ(quote->XML(), QStringLiteral("<RiskQuote/>"));
    quote->BookingDetails().SetNumberOfSeats(-3);
    // Ampersand and less-than are escaped while greater-than is written as it is, which XML allows
    // in text. The expected strings depend on that form.
    quote->CompanyDetails().SetCompanyPkey(QStringLiteral("a&b<c>"));
    quote->BookingDetails().SetBookingNo(QStringLiteral("B1"));
    quote->BookingDetails().SetToDT(At(2026, 3, 5));
    quote->BookingDetails().SetCOI(false);
    const VISRiskQuote::TXMLClients clients = quote->Clients();
    // Add() appends and Insert(0) puts a client in front, so the one added second is sent first
    // and Item(1) is the one that was added first.
    clients.Add().SetClientPkey(QStringLiteral("second"));
    clients.Insert(0).SetClientPkey(QStringLiteral("first"));
    EXPECT_EQ(clients.Count(), 2);
    EXPECT_EQ(clients.Item(1).ClientPkey(), QStringLiteral("second"));
    EXPECT_EQ(quote->XML(), QStringLiteral("<RiskQuote><BookingDetails><NumberOfSeats>-3</NumberOfSeats>"
                                           "<BookingNo>B1</BookingNo><ToDT>2026-03-05T00:00:00</ToDT><COI>false</COI>"
                                           "</BookingDetails><CompanyDetails><CompanyPkey>a&amp;b&lt;c></CompanyPkey>"
                                           "</CompanyDetails><Clients><Client><ClientPkey>first</ClientPkey></Client>"
                                           "<Client><ClientPkey>second</ClientPkey></Client></Clients></RiskQuote>"));

    // A ManualReferralRequest lists its elements in the order they were set; its rate keeps the fraction.
    const auto referral = NewManualReferralRequest();
    referral->SetBookingNo(QStringLiteral("B1"));
    referral->SetCompanyPkey(QStringLiteral("co"));
    // The amount is written without padding, as 12.5 and not 12.50 or 12.5000.
    referral->SetRatePerDay(Currency(12.5));
    referral->SetOutcome(235);
    EXPECT_EQ(referral->XML(), QStringLiteral("<ManualReferralRequest><BookingNo>B1</BookingNo><CompanyPkey>co"
                                              "</CompanyPkey><RatePerDay>12.5</RatePerDay><Outcome>235</Outcome>"
                                              "</ManualReferralRequest>"));
    const auto termination = NewTerminateInsuranceRequest();
    termination->SetCompanyPkey(QStringLiteral("co<1>"));
    termination->SetBookingNo(QStringLiteral("B1"));
    // Setting an empty text still creates the element, as an opening and a closing tag. That
    // differs from not calling the setter, which leaves the element out altogether.
    termination->SetPolicyPkey(QString());
    EXPECT_EQ(termination->XML(),
              QStringLiteral("<TerminateInsuranceRequest><CompanyPkey>co&lt;1></CompanyPkey><BookingNo>B1</BookingNo>"
                             "<PolicyPkey></PolicyPkey></TerminateInsuranceRequest>"));
}

// Readers look elements up by name, so their order and unknown extra elements do not matter.
// Numbers are strict: an element that is missing, blank or not numeric raises EConvertError,
// because a silent 0 could not be told from a real outcome 0.
TEST(VISSchemeMessages, ResponsesAreReadByNameAndAMissingNumberIsAConversionError)
{
    // Out of order, with an element the reader does not know.
    const auto termination = GetTerminateInsuranceResponse(TVISXMLDocumentNode::Parse(QStringLiteral(
        "<TerminateInsuranceResponse><Success>true</Success><Extra>x</Extra><ToDT> 2026-03-04T05:06:07 </ToDT>"
        "<FinalInsuranceCost><Unadjusted>9</Unadjusted><Adjustment>10.123456</Adjustment></FinalInsuranceCost>"
        "<PolicyPkey>p1</PolicyPkey></TerminateInsuranceResponse>")));
    EXPECT_TRUE(termination->Success());
    // Currency keeps four decimals, so 10.123456 is read as 10.1235. The element also comes after
    // Unadjusted in the text, which shows that the value is found by its name.
    EXPECT_EQ(termination->FinalInsuranceCost().Adjustment(), Currency(10.1235));
    EXPECT_EQ(termination->PolicyPkey(), QStringLiteral("p1"));
    // Blanks around the date in the message are ignored.
    EXPECT_EQ(termination->ToDT().ToQDateTime(), QDateTime(QDate(2026, 3, 4), QTime(5, 6, 7)));
    // Accepted forms are a bare date, which means midnight, and dates with slashes or without
    // seconds. A fraction of a second and a trailing Z are dropped without converting the time
    // zone: 05:06:07.250Z is read as 05:06:07.
    const struct
    {
        const char* Text;
        QDateTime Moment;
    } moments[] = {
        {"2026-03-04", QDateTime(QDate(2026, 3, 4), QTime(0, 0))},
        {"2026-03-04T14:30:00", QDateTime(QDate(2026, 3, 4), QTime(14, 30))},
        {"2026/03/04 05:06", QDateTime(QDate(2026, 3, 4), QTime(5, 6))},
        {"2026-03-04T05:06:07.250Z", QDateTime(QDate(2026, 3, 4), QTime(5, 6, 7))},
    };
    for (const auto& m : moments)
        EXPECT_EQ(TVISXMLNode::ToDateTime(QString::fromLatin1(m.Text)).ToQDateTime(), m.Moment) << m.Text;

    const auto response = GetRiskQuoteResponse(QStringLiteral(
        "<RiskQuoteResponse><Requote>0</Requote><Errors><Error><ErrorCode>1</ErrorCode><ErrorText>a</ErrorText></Error>"
        "<Error><ErrorText>b &amp; c</ErrorText></Error><Error><ErrorText>d</ErrorText></Error></Errors>"
        "<Outcome>231</Outcome></RiskQuoteResponse>"));
    // The second and third errors have no code, yet their texts are listed in the order received.
    // The entity in "b &amp; c" is decoded on the way.
    EXPECT_EQ(response->ErrorTexts(), (QStringList{QStringLiteral("a"), QStringLiteral("b & c"), QStringLiteral("d")}));
    EXPECT_EQ(response->Outcome(), 231);
    EXPECT_EQ(response->Requote(), 0);
    // The three forms of a bad outcome: no element, text that is no number, and an empty element.
    // Each must raise when the outcome is read, not when the response is parsed.
    for (const char* missing : {"<RiskQuoteResponse/>", "<RiskQuoteResponse><Outcome>x</Outcome></RiskQuoteResponse>",
                                "<RiskQuoteResponse><Outcome></Outcome></RiskQuoteResponse>"})
        EXPECT_THROW(GetRiskQuoteResponse(QString::fromLatin1(missing))->Outcome(), EConvertError) << missing;
    EXPECT_THROW(GetRiskQuoteResponse(QStringLiteral("<RiskQuoteResponse/>"))->Insurance().Adjustment(), EConvertError);
    EXPECT_THROW(TVISXMLDocumentNode::Parse(QStringLiteral("not xml")), EConvertError);
    // These are rejected, where "true" was accepted above. Even "1" does not pass for true, so an
    // unexpected spelling stops the reader and is not taken as a refusal.
    for (const char* text : {"", "yes", "1"})
        EXPECT_THROW(TVISXMLNode::ToBoolean(QString::fromLatin1(text)), EConvertError) << text;
}

// Walks a table of outcomes and asks the predicates about each. Text and predicates are separate
// rules: 0 reads "Unknown" but counts as a referral, 235 lets a check-out proceed without counting
// as accepted, and 236 is a referral that is still good for a green card.
TEST(VISSchemeResults, OutcomesHaveTheirTextsAndThePredicatesReadTheOutcomeAsAByte)
{
    const struct
    {
        int Outcome;
        const char* Text;
        // ProceedOnType2 holds the answer for a check-out quote. The loop then repeats the
        // question with quote type 1, where the answer is no for every row of the table.
        bool Accepted, Referral, ProceedOnType2, GreenCard;
    } cases[] = {
        {0, "Unknown", false, true, false, false},           {1, "Accepted", true, false, true, true},
        {216, "Discounted", true, false, true, true},        {226, "Increased", true, false, true, true},
        {231, "Referral", false, true, false, false},        {234, "Unknown", false, false, false, false},
        {235, "Referral Accept", false, false, true, false}, {236, "Referral", false, true, false, true},
        {246, "Declined", false, false, false, false},       {99, "Unknown", false, false, false, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(TVISInsuranceFunctions::OutcomeText(quint8(c.Outcome)), QString::fromLatin1(c.Text)) << c.Outcome;
        TVISValidateInsuranceResult result(2);
        // The outcome is held in one byte, so the cast keeps the table's int values in the type
        // that the functions take.
        result.Outcome = quint8(c.Outcome);
        result.RegistrationNo = QStringLiteral("DM24 ABC");
        EXPECT_EQ(result.IsAccepted(), c.Accepted) << c.Outcome;
        EXPECT_EQ(result.IsReferral(), c.Referral) << c.Outcome;
        EXPECT_EQ(result.CanProceed(), c.ProceedOnType2) << c.Outcome;
        EXPECT_EQ(result.IsValidForGreenCard(), c.GreenCard) << c.Outcome;
        result.QuoteType = 1;
        EXPECT_FALSE(result.CanProceed()) << c.Outcome;
        // The green card predicate also needs a registration number. Without one it refuses even
        // the outcomes that passed it just before.
        result.RegistrationNo.clear();
        EXPECT_FALSE(result.IsValidForGreenCard()) << c.Outcome;
    }
    TVISValidateInsuranceResult result(3);
    result.Success = result.Requote = true;
    result.InsuranceCost = result.OriginalInsuranceCost = Currency(40);
    result.Excess = result.OriginalExcess = Currency(250);
    EXPECT_TRUE(result.IsRequoteUnchanged());
    // One step of the smallest Currency unit is enough to make a requote count as changed; there
    // is no tolerance in the comparison.
    result.Excess = Currency(250.0001);
    EXPECT_FALSE(result.IsRequoteUnchanged());
    result.Message = result.PolicyNo = result.PolicyPkey = result.BookingNo = QStringLiteral("x");
    result.Outcome = 246;
    result.RegistrationNo = QStringLiteral("R");
    result.RatePerDay = Currency(12.5);
    // Clear() wipes what an answer brought: the texts, the outcome and the current amounts. It
    // leaves the quote type, the two flags, the earlier policy's amounts, the registration and the
    // daily rate, so a reused result keeps them from before.
    result.Clear();
    EXPECT_EQ(result.Message + result.PolicyNo + result.PolicyPkey + result.BookingNo, QString());
    EXPECT_EQ(result.Outcome, 0);
    // Comparing the sum is enough here because the amounts set above are positive and cannot
    // cancel one another out.
    EXPECT_EQ(result.InsuranceCost + result.InsuranceBaseCost + result.Excess + result.ExcessBase, Currency());
    EXPECT_EQ(result.QuoteType, 3);
    EXPECT_TRUE(result.Success && result.Requote);
    EXPECT_EQ(result.OriginalInsuranceCost, Currency(40));
    EXPECT_EQ(result.RegistrationNo, QStringLiteral("R"));
    EXPECT_EQ(result.RatePerDay, Currency(12.5));
}

TEST_P(VISRiskCheckBackendTest, TheRequestCarriesTheBookingItsQuestionsAndEveryDriverPrimaryFirst)
{
    AddDriver("#AD1", "#C1003");
    // Seeded convictions would add their own elements, so they are removed and exactly one is
    // inserted for the additional driver.
    Sql(QStringLiteral("delete from \"Client Conviction Code\""));
    // The forename contains markup characters to show that client data is escaped in the request.
    Sql(QStringLiteral("update \"Client\" set \"Name2\" = 'SAM & <JO>' where \"Client No\" = '#C1003'"));
    Sql(QStringLiteral(
        "insert into \"Client Conviction Code\" (\"Conviction No\", \"Client No\", \"Code\", \"Points\", "
        "CONVICTION_DATE) values ('#V1', '#C1003', 'SP30', '3', 45000)"));
    TVISRiskCheck& check = Load();
    Complete(check);
    // The XML can be built without performing the check, which leaves no history row and sends
    // nothing. The argument 0 asks for a plain quote; 2 is the variant that may name an earlier
    // policy.
    const QString xml = check.BuildRiskQuoteXML(0);
    // No earlier policy: no Requote; the policy key is the one in hand (none before a quote).
    const QString expected =
        QStringLiteral(
            "<RiskQuote><CompanyDetails><CompanyPkey>%2</CompanyPkey><SitePkey></SitePkey></CompanyDetails>"
            "<PolicyPkey></PolicyPkey><BookingDetails><BookingNo>B1</BookingNo>"
            "<FromDT>2026-03-05T09:30:00</FromDT><ToDT>2026-03-08T09:30:00</ToDT><COI>false</COI>"
            "<VehicleType>1</VehicleType><QuoteType>1</QuoteType><PaymentMethod>2</PaymentMethod>"
            "<NumberOfSeats>%1</NumberOfSeats><BookingQuestions><BookingQuestion>"
            "<QuestionID>8d2f6b10-4c3e-4f5a-9e21-7a6b5c4d3e31</QuestionID><QuestionResponse>2"
            "</QuestionResponse></BookingQuestion></BookingQuestions></BookingDetails><Clients>")
            .arg(XmlValue(xml, QStringLiteral("BookingDetails/NumberOfSeats")),
                 XmlValue(xml, QStringLiteral("CompanyDetails/CompanyPkey")));
    // The seat count and the company key are taken from the message itself, so this comparison
    // pins their place and not their value. The two are filled in by a single arg() call with %1
    // and %2 in the order of its arguments, although %2 stands first in the text.
    EXPECT_TRUE(xml.startsWith(expected)) << xml.toStdString();
    EXPECT_EQ(Children(xml, QStringLiteral("Clients")),
              (QStringList{QStringLiteral("Client"), QStringLiteral("Client")}));
    QDomDocument doc;
    doc.setContent(xml);
    const QDomElement primary = doc.documentElement().firstChildElement(QStringLiteral("Clients")).firstChildElement();
    const QDomElement second = primary.nextSiblingElement();
    EXPECT_EQ(primary.firstChildElement(QStringLiteral("ClientPkey")).text(), QStringLiteral("#C1001"));
    QString secondText;
    QTextStream out(&secondText);
    // An indent of -1 makes QDom write the element without added line breaks or blanks, so it can
    // be compared with one continuous string.
    second.save(out, -1);
    // Day number 45000 becomes the conviction date 15 March 2023. The insert above gives no BAN,
    // and the message still carries the element, as 0. Convictions come before Questions and after
    // the eleven plain details of the driver.
    EXPECT_TRUE(secondText.startsWith(QStringLiteral(
        "<Client><ClientPkey>#C1003</ClientPkey><Surname>HOLLIS</Surname><Forename>SAM &amp; &lt;JO></Forename>"
        "<OccupationID>occ-1</OccupationID><DateOfBirth>1990-07-22T00:00:00</DateOfBirth><PostCode>NM2 4CD</PostCode>"
        "<DateOfTest>2010-05-01T00:00:00</DateOfTest><LicenceType>1</LicenceType><LicenceNo>HOLLI907220S99AB"
        "</LicenceNo><LicencingAuthority>DVLA</LicencingAuthority><ValidityGroups>B C1</ValidityGroups>"
        "<Convictions><Conviction><ID>#V1</ID><Code>SP30</Code><ConvictionDate>2023-03-15T00:00:00</ConvictionDate>"
        "<Points>3</Points><Ban>0</Ban></Conviction></Convictions><Questions><Question>")))
        << secondText.toStdString();
    // The primary driver has no convictions: no Convictions element, but its answers.
    EXPECT_EQ(Children(xml, QStringLiteral("Clients/Client")).mid(11), QStringList{QStringLiteral("Questions")});
}

TEST_P(VISRiskCheckBackendTest, DriversComeInOrderAndABookingWithoutOneIsRefused)
{
    // The hirer alone: one Client.
    EXPECT_EQ(Children(Load().BuildRiskQuoteXML(0), QStringLiteral("Clients")), QStringList{QStringLiteral("Client")});
    AddClient("#C2001", "THIRD");
    AddClient("#C2002", "FOURTH");
    // The drivers are inserted in reverse, so the order found below comes from the driver number
    // and not from the order of insertion: #AD1, #AD2, #AD3 give #C1003, #C2001, #C2002.
    AddDriver("#AD3", "#C2002");
    AddDriver("#AD2", "#C2001");
    AddDriver("#AD1", "#C1003");
    TVISRiskCheck& three = Load();
    EXPECT_EQ(three.PrimaryDriver()->ClientNo(), QStringLiteral("#C1001"));
    QStringList order;
    for (TVISRiskCheckClient* driver : three.AdditionalDrivers())
        order << driver->ClientNo();
    EXPECT_EQ(order, (QStringList{QStringLiteral("#C1003"), QStringLiteral("#C2001"), QStringLiteral("#C2002")}));
    Complete(three);
    // Three additional drivers and the hirer make four clients.
    EXPECT_EQ(Children(three.BuildRiskQuoteXML(0), QStringLiteral("Clients")).size(), 4);

    // A hirer who does not drive: the driver marked primary leads.
    Sql(QStringLiteral("update \"Booking\" set \"Client Not Driver\" = -1"));
    Sql(QStringLiteral("update \"Additional Driver\" set \"PrimaryDriver\" = -1 where \"AddDrv No\" = '#AD3'"));
    EXPECT_EQ(Load().PrimaryDriver()->ClientNo(), QStringLiteral("#C2002"));
    // Three additional rows less the one promoted to primary leave two. The hirer, who no longer
    // drives, is not moved into the list of additional drivers.
    EXPECT_EQ(Load().AdditionalDrivers().size(), 2);

    Sql(QStringLiteral("delete from \"Additional Driver\""));
    // With the hirer not driving and no other driver, Load() itself refuses, before there is
    // anything to validate or send.
    EXPECT_EQ(RefusalOf([&] { Load(); }), QStringLiteral("There must be a driver for the booking"));
    // A booking the details do not find has no drivers at all; its check says so plainly.
    Sql(QStringLiteral("update \"Booking\" set \"Client Not Driver\" = 0"));
    TVISRiskCheck& none = Load(1, QStringLiteral("DM24 ABC"));
    Sql(QStringLiteral("delete from \"Booking\""));
    // The reference "none" is this same object, loaded a second time after its booking row was
    // deleted. This Load() returns normally, so the refusal has to come from PerformRiskCheck(),
    // and it comes before a history row is written.
    m_check->Load(nullptr, QStringLiteral("DM24 ABC"), QStringLiteral("NTH"), m_booking.get(), 1, At(2026, 3, 5),
                  At(2026, 3, 6));
    EXPECT_EQ(RefusalOf([&] { none.PerformRiskCheck(0); }), QStringLiteral("There must be a driver for the booking"));
    EXPECT_TRUE(History().isEmpty());
}

// Pins the full validation text, since users read it line by line: first the booking's lines, then
// its open questions, then a heading for each driver who has something missing, followed by that
// driver's own lines.
TEST_P(VISRiskCheckBackendTest, ValidationJoinsBookingQuestionsAndDriversAndKeepsBothBookingLines)
{
    AddDriver("#AD1", "#C1003");
    // Gives the additional driver half a post code and no occupation. Both have a line in the
    // message below, while the licence type set here adds none.
    Sql(
        QStringLiteral("update \"Client\" set \"Contact Post Code\" = 'NM2', \"LicenceType\" = 3, "
                       "INSURANCE_OCCUPATION_PKEY = null where \"Client No\" = '#C1003'"));
    TVISRiskCheck& check = Load();
    TValidationResult result;
    check.Validate(result);
    EXPECT_FALSE(result.Ok);
    EXPECT_EQ(result.Message,
              QStringLiteral("Please select a method of payment") + CRLF + "There are 1 questions unanswered." + CRLF
                  + "Driver ANNA PARKER has not be validated. Please correct before proceeding." + CRLF
                  + "There are 8 questions not yet answered." + CRLF
                  + "Driver SAM HOLLIS has not be validated. Please correct before proceeding." + CRLF
                  + "Required field INSURANCE_OCCUPATION_PKEY is not filled in." + CRLF
                  + "PostCode is not a valid UK Postcode." + CRLF + "There are 8 questions not yet answered.");
    // PerformRiskCheck(0) validates again on its own and raises the same text. Nothing is written
    // for a check that is stopped here, so a caller may skip Validate() without leaving a
    // half-finished quote.
    EXPECT_EQ(RefusalOf([&] { check.PerformRiskCheck(0); }), result.Message);
    EXPECT_TRUE(History().isEmpty());

    // Seats: types 3 and 5 need them, and the seats line stands beside the payment line.
    const struct
    {
        const char* Type;
        bool Seats;
    } types[] = {{"3", true}, {"5", true}, {"2", false}, {"9", false}, {"C", false}};
    for (const auto& t : types) {
        Sql(QStringLiteral(
                "update \"Vehicle\" set \"VehicleType\" = ?, \"No_Passengers\" = 0 where \"Registration No\" "
                "= 'DM24 ABC'"),
            {QString::fromLatin1(t.Type)});
        TVISRiskCheck& typed = Load();
        EXPECT_EQ(typed.RequiresNumberOfSeats(), t.Seats) << t.Type;
        TValidationResult booking;
        // ValidateBooking() reports the payment and seat lines only. The count of open questions
        // that Validate() showed above is not part of it, although the questions are unanswered
        // here too.
        typed.ValidateBooking(booking);
        EXPECT_EQ(booking.Message, t.Seats ? QStringLiteral("Please select a method of payment") + CRLF
                                                 + "Please enter the number of seats."
                                           : QStringLiteral("Please select a method of payment"))
            << t.Type;
    }
    // Type 9 is sent as 2; a letter is no scheme type, and the booking details' type 1 stands.
    EXPECT_EQ(Load().VehicleType(), 1);
    Sql(QStringLiteral("update \"Vehicle\" set \"VehicleType\" = '9' where \"Registration No\" = 'DM24 ABC'"));
    EXPECT_EQ(Load().VehicleType(), 2);
    // A check that was never loaded has no open details dataset, and asking it about seats raises
    // the dataset's own error. Load() is therefore a precondition for this question.
    TVISRiskCheck unloaded;
    EXPECT_EQ(RefusalOf([&] { unloaded.RequiresNumberOfSeats(); }), QStringLiteral("Error : Dataset not active."));
}

TEST_P(VISRiskCheckBackendTest, EachQuoteHasItsOwnHistoryRowAndTheDriversCorrectionsAreSavedTogether)
{
    AddDriver("#AD1", "#C1003");
    Sql(QStringLiteral("delete from \"Client Conviction Code\""));
    TVISRiskCheck& check = Load();
    Complete(check);
    check.GetDataset()->Edit();
    check.GetDataset()->FieldByName(QStringLiteral("number_of_seats"))->SetAsInteger(7);
    check.GetDataset()->Post();
    // The post code is edited but not posted. The check still has to save it, as the query on the
    // "Client" table below confirms, so a user need not leave the field before starting the check.
    check.PrimaryDriver()->ClientDataset()->Edit();
    check.PrimaryDriver()
        ->ClientDataset()
        ->FieldByName(QStringLiteral("Contact Post Code"))
        ->SetAsString(QStringLiteral("NM1 9XY"));
    // Two checks on one loaded object: each takes a new policy key and writes its own row, and
    // PolicyPkey() moves on to the latest. The first key must be copied before the second call.
    check.PerformRiskCheck(0);
    const QString first = check.PolicyPkey();
    check.PerformRiskCheck(0);
    const QString second = check.PolicyPkey();
    EXPECT_NE(first, second);
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}$"))
                    .match(second)
                    .hasMatch());
    const QList<QVariantList> rows = History();
    ASSERT_EQ(rows.size(), 2);
    for (const QVariantList& row : rows) {
        EXPECT_EQ(row.value(1).toInt(), 1);
        EXPECT_EQ(row.value(2).toInt(), 216) << "experienced drivers without convictions";
    }
    // The two quotes may carry the same quote time, in which case the generated keys decide the
    // order. The test therefore asks whether the second key is among the rows and not where it
    // stands.
    EXPECT_EQ(QStringList({rows[0].value(0).toString(), rows[1].value(0).toString()}).contains(second), true);
    EXPECT_EQ(XmlValue(check.BuildRiskQuoteXML(0), QStringLiteral("PolicyPkey")), second);
    EXPECT_EQ(check.ValidationResult()->PolicyPkey, second);
    // Three started days of a car, a tenth off.
    EXPECT_EQ(check.ValidationResult()->InsuranceBaseCost, Currency(37.5));
    // 37.5 is 12.5 for each of the three days, and 33.75 is nine tenths of it. The history row
    // stores the reduced amount and not the base.
    EXPECT_EQ(check.ValidationResult()->InsuranceCost, Currency(33.75));
    EXPECT_EQ(MoneyOf(rows[1].value(3)), Currency(33.75));
    EXPECT_EQ(Value(QStringLiteral("select \"Contact Post Code\" from \"Client\" where \"Client No\" = '#C1001'")),
              QVariant(QStringLiteral("NM1 9XY")));
    EXPECT_EQ(Value(QStringLiteral("select \"No_Passengers\" from \"Vehicle\" where \"Registration No\" = 'DM24 ABC'"))
                  .toInt(),
              7);
    // One booking question and eight questions for each of the two drivers. The second check must
    // not store the answers again, or the count would double to 34.
    EXPECT_EQ(Count(QStringLiteral("select count(*) from INSURANCE_QUESTION_ANSWERS where BOOKING_NO = 'B1' and "
                                   "ANSWER = 2")),
              1 + 8 + 8);
    EXPECT_FALSE(check.GreenCardApplied());
    // A green card application is a history row of type 999. It is added behind the check's back,
    // and GreenCardApplied() notices it without another Load().
    AddHistory("g-card", 999, 0, 46003);
    EXPECT_TRUE(check.GreenCardApplied());
}

// Runs the built-in insurer over six situations, from discount to decline, and then over the
// decline action and an extension. The expected amounts derive from the base of 37.5 for three
// days: a tenth off gives 33.75, half as much again gives 56.25, and the excess of 250 grows by
// the same half to 375.
TEST_P(VISRiskCheckBackendTest, TheBuiltInInsurerReachesEveryOutcomeByItsWrittenRules)
{
    AddDriver("#AD1", "#C1003");
    // Setup is one SQL statement that changes a single fact of the common starting point. Day
    // 45000 is a test passed on 15 March 2023, just under three years before the hire; a birth on
    // day 38000, 14 January 2004, makes the driver 22.
    const struct
    {
        const char* Name;
        const char* Setup;
        qint16 QuoteType;
        int Outcome;
        double Cost;
        double Excess;
    } cases[] = {
        {"experienced, no convictions", "", 1, 216, 33.75, 250},
        {"a recent licence", "update \"Client\" set \"Date of Test\" = 45000 where \"Client No\" = '#C1003'", 1, 1,
         37.5, 250},
        {"under 25", "update \"Client\" set DOB = 38000 where \"Client No\" = '#C1003'", 1, 226, 56.25, 375},
        {"a yes against the desired answer",
         "update INSURANCE_QUESTIONS set QUESTION_SUCCESS_ANSWER = 1 where "
         "INSURANCE_QUESTIONS_PKEY = '8d2f6b10-4c3e-4f5a-9e21-7a6b5c4d3e31'",
         1, 231, 0, 0},
        {"six points",
         "insert into \"Client Conviction Code\" (\"Conviction No\", \"Client No\", \"Code\", \"Points\") "
         "values ('#V1', '#C1003', 'SP30', '6')",
         1, 236, 0, 0},
        {"a ban",
         "insert into \"Client Conviction Code\" (\"Conviction No\", \"Client No\", \"Code\", \"Points\", BAN) "
         "values ('#V1', '#C1003', 'DR10', '0', '12')",
         1, 246, 0, 0},
    };
    for (const auto& c : cases) {
        // The cases are made independent by putting convictions, dates and desired answers back
        // each round. Without this the young driver of one case would still be there in the next.
        Sql(QStringLiteral("delete from \"Client Conviction Code\""));
        Sql(QStringLiteral("update \"Client\" set DOB = 33076, \"Date of Test\" = 38000"));
        // Complete() answers no, stored as 2, which is the desired answer here. The referral case
        // changes the desired answer of the booking question to 1, so the very same no becomes the
        // wrong answer.
        Sql(QStringLiteral("update INSURANCE_QUESTIONS set QUESTION_SUCCESS_ANSWER = 2"));
        // The first case has no statement of its own, and an empty one is not sent to the
        // database.
        if (*c.Setup)
            Sql(QString::fromLatin1(c.Setup));
        TVISRiskCheck& check = Load(c.QuoteType);
        Complete(check);
        check.PerformRiskCheck(0);
        const TVISValidateInsuranceResult* result = check.ValidationResult();
        EXPECT_TRUE(result->Success) << c.Name;
        EXPECT_EQ(result->Outcome, c.Outcome) << c.Name;
        EXPECT_EQ(result->InsuranceCost, Currency(c.Cost)) << c.Name;
        EXPECT_EQ(result->Excess, Currency(c.Excess)) << c.Name;
    }
    // The last case of the table was the ban, and m_check still holds its result. The insurer sent
    // no error text, so the message starts with an empty line before the fixed sentence.
    EXPECT_EQ(m_check->ValidationResult()->Message, CRLF + QStringLiteral("The insurance request has been declined."));

    // The decline action: no validation, its own history row, outcome 246.
    Sql(QStringLiteral("delete from \"Client Conviction Code\""));
    // Loaded but deliberately not completed: payment method and answers are missing, and the
    // decline still goes through because argument 5 skips validation.
    TVISRiskCheck& decline = Load();
    const int before = History().size();
    decline.PerformRiskCheck(5);
    EXPECT_EQ(History().size(), before + 1);
    EXPECT_EQ(decline.ValidationResult()->Outcome, 246);
    EXPECT_EQ(History().last().value(2).toInt(), 246);

    // An extension of the current policy: accepted as a referral accept, without a message, on that row.
    const QString current = History().last().value(0).toString();
    // The row just declined is turned into an accepted policy so that an extension finds something
    // to extend. The high quote date puts it last in History(), so the last row read after the
    // extension is this same one.
    Sql(QStringLiteral(
            "update BOOKING_VIS_HISTORY set OUTCOME = 1, QUOTE_DT = 47000 where BOOKING_VIS_HISTORY_PKEY = ?"),
        {current});
    TVISRiskCheck& extension = Load(3);
    Complete(extension);
    extension.PerformRiskCheck(0);
    // An extension works on the existing policy: the key is the old one and no row is added. A
    // plain quote for the same drivers would give 216; here the outcome becomes 235.
    EXPECT_EQ(extension.PolicyPkey(), current);
    EXPECT_EQ(extension.ValidationResult()->Outcome, 235);
    EXPECT_EQ(extension.ValidationResult()->Message, QString());
    EXPECT_EQ(History().size(), before + 1);
    EXPECT_EQ(History().last().value(2).toInt(), 235);
}

TEST_P(VISRiskCheckBackendTest, ADeclineOfAnExtensionIsRefusedAndWritesNothing)
{
    AddHistory("p-current", 1, 1, 46002);
    TVISRiskCheck& extension = Load(3);
    // The refusal comes before the history is touched: the single row keeps its outcome 1. Only
    // quotes that would start a new policy can be declined by the user.
    EXPECT_EQ(RefusalOf([&] { extension.PerformRiskCheck(5); }),
              QStringLiteral("An extension of running cover cannot be declined"));
    ASSERT_EQ(History().size(), 1);
    EXPECT_EQ(History()[0].value(2).toInt(), 1);
    // Without a current policy an extension cannot be checked at all.
    Sql(QStringLiteral("delete from BOOKING_VIS_HISTORY"));
    TVISRiskCheck& orphan = Load(3);
    // Completed first, so that validation passes and the refusal can come only from the search for
    // the current policy.
    Complete(orphan);
    EXPECT_EQ(RefusalOf([&] { orphan.PerformRiskCheck(0); }),
              QStringLiteral("TVISRiskCheck.LoadBookingVISPolicyToOffHire returned no records"));
}

// Compares three requests of one check-out. The first asks for a requote but has no earlier
// policy, the second has one but asks for a plain quote with 0, and the third asks and finds one.
// Only the third may start with a Requote element.
TEST_F(VISInsurerDoubleTest, TheCheckOutRequoteNamesTheEarlierPolicyOnlyWhenThereIsOne)
{
    Answer(Response(1));
    TVISRiskCheck& check = Load(2);
    Complete(check);
    check.PerformRiskCheck(2);
    check.PerformRiskCheck(0);
    // An answered quote is a policy; a declined one or one never answered is not.
    AddHistory("p-declined", 1, 246, 47001);
    // The declined and the unanswered policy are dated latest, at 47001 and 47002, so a search by
    // date alone would pick one of them. The accepted one at 46000 is older than the quotes just
    // made and must lose to them.
    AddHistory("p-silent", 1, 0, 47002);
    AddHistory("p-earlier", 1, 1, 46000);
    check.PerformRiskCheck(2);
    const QStringList sent = Requests();
    ASSERT_EQ(sent.size(), 3);
    EXPECT_EQ(Children(sent[0]).value(0), QStringLiteral("CompanyDetails"));
    EXPECT_EQ(Children(sent[1]).value(0), QStringLiteral("CompanyDetails"));
    EXPECT_EQ(Children(sent[2]).value(0), QStringLiteral("Requote"));
    // Keys of the first two quotes are generated, so the expected one is looked up. The third
    // check's own row also has outcome 1 by now and is excluded, because a quote cannot be a
    // requote of itself.
    const QString latestAccepted = SelectRows(QStringLiteral("select BOOKING_VIS_HISTORY_PKEY from BOOKING_VIS_HISTORY "
                                                             "where OUTCOME = 1 and BOOKING_VIS_HISTORY_PKEY <> ? "
                                                             "order by QUOTE_DT desc, BOOKING_VIS_HISTORY_PKEY"),
                                              {check.PolicyPkey()})
                                       .value(0)
                                       .value(0)
                                       .toString();
    EXPECT_EQ(XmlValue(sent[2], QStringLiteral("Requote/OriginalPolicyPkey")), latestAccepted);
    EXPECT_NE(latestAccepted, QStringLiteral("p-earlier"));
    EXPECT_EQ(XmlValue(sent[2], QStringLiteral("BookingDetails/QuoteType")), QStringLiteral("2"));
    EXPECT_EQ(XmlValue(sent[2], QStringLiteral("PolicyPkey")), check.PolicyPkey());
    // The request target is the configured address followed by the name of the function called.
    EXPECT_EQ(m_insurer->Requests().value(2).Target, QByteArray("/vis/VISHIRE_SEND_RISK_XML"));
}

// Follows an answer into both places where it is kept, the result object and the history row. A
// reply with an HTTP error gives Success false, but its text still becomes the message and the row
// still exists, with outcome 0.
TEST_F(VISInsurerDoubleTest, TheAnswerBecomesTheResultAndTheHistoryRow)
{
    const QByteArray threeErrors =
        "<Errors><Error><ErrorText>one</ErrorText></Error><Error><ErrorText>two</ErrorText>"
        "</Error><Error><ErrorText>three</ErrorText></Error></Errors>";
    // The message is composed differently in each case. Outcome 0 in a successful reply puts the
    // communication line before the insurer's texts; the same body under status 500 gives the
    // texts alone; a body that is no XML is shown as received; outcome 236 without texts starts
    // with an empty line.
    const struct
    {
        const char* Name;
        QByteArray Body;
        int Status;
        bool Success;
        int Outcome;
        QString Message;
        int StoredOutcome;
    } cases[] = {
        {"three errors", Response(231, threeErrors), 200, true, 231,
         QStringLiteral("one") + CRLF + "two" + CRLF + "three", 231},
        {"outcome 0", Response(0, threeErrors), 200, true, 0,
         QStringLiteral("There is a communication issue.") + CRLF + "one" + CRLF + "two" + CRLF + "three", 0},
        {"referral to contact", Response(236), 200, true, 236,
         CRLF + QStringLiteral("Please contact Pellinor for assistance."), 236},
        {"accepted", Response(1), 200, true, 1, QString(), 1},
        {"refused with errors", Response(0, threeErrors), 500, false, 0,
         QStringLiteral("one") + CRLF + "two" + CRLF + "three", 0},
        {"refused with plain text", "Service Unavailable <b>now</b>", 503, false, 0,
         QStringLiteral("Service Unavailable <b>now</b>"), 0},
    };
    for (const auto& c : cases) {
        Answer(c.Body, c.Status);
        // A new check for each case gives a new policy key, so the row read below belongs to this
        // case alone.
        TVISRiskCheck& check = Load();
        Complete(check);
        check.PerformRiskCheck(0);
        const TVISValidateInsuranceResult* result = check.ValidationResult();
        EXPECT_EQ(result->Success, c.Success) << c.Name;
        EXPECT_EQ(result->Outcome, c.Outcome) << c.Name;
        EXPECT_EQ(result->Message, c.Message) << c.Name;
        EXPECT_EQ(result->PolicyPkey, check.PolicyPkey()) << c.Name;
        const QList<QVariantList> row =
            SelectRows(QStringLiteral("select OUTCOME, INSURANCE_COST, EXCESS_COST from BOOKING_VIS_HISTORY where "
                                      "BOOKING_VIS_HISTORY_PKEY = ?"),
                       {check.PolicyPkey()});
        // Written once even when the insurer refused, which is what lets a failed attempt be
        // traced in the history.
        ASSERT_EQ(row.size(), 1) << c.Name;
        EXPECT_EQ(row[0].value(0).toInt(), c.StoredOutcome) << c.Name;
        // A failed reply carries no amounts, so these hold for successful ones only. The base cost
        // comes from the unadjusted figure, rounded from 40.123456 to 40.1235, while the row
        // stores the adjusted cost and excess.
        if (c.Success) {
            EXPECT_EQ(result->InsuranceBaseCost, Currency(40.1235)) << c.Name;
            EXPECT_EQ(MoneyOf(row[0].value(1)), Currency(45.5)) << c.Name;
            EXPECT_EQ(MoneyOf(row[0].value(2)), Currency(300)) << c.Name;
            EXPECT_EQ(result->BookingNo, QStringLiteral("B1")) << c.Name;
            EXPECT_EQ(result->RegistrationNo, QStringLiteral("DM24 ABC")) << c.Name;
            EXPECT_FALSE(result->Requote) << c.Name;
        }
    }

    // A requote answer carries the earlier figures.
    Answer(Response(1, {},
                    "<Requote>1</Requote><OriginalInsurance><InsuranceCost><Adjustment>45.5</Adjustment><Unadjusted>1"
                    "</Unadjusted></InsuranceCost><Excess><Adjustment>300</Adjustment><Unadjusted>1</Unadjusted>"
                    "</Excess></OriginalInsurance>"));
    TVISRiskCheck& requote = Load(2);
    Complete(requote);
    requote.PerformRiskCheck(2);
    EXPECT_TRUE(requote.ValidationResult()->Requote);
    EXPECT_EQ(requote.ValidationResult()->OriginalInsuranceCost, Currency(45.5));
    // The original adjusted amounts, 45.5 and 300, equal the new ones in Response(). The
    // unadjusted originals are both 1 and differ from the new figures, so the comparison evidently
    // leaves them out.
    EXPECT_TRUE(requote.ValidationResult()->IsRequoteUnchanged());

    // An answer without its outcome fails the check; its history row keeps outcome 0.
    Answer("<RiskQuoteResponse><Requote>0</Requote></RiskQuoteResponse>");
    TVISRiskCheck& broken = Load();
    Complete(broken);
    // Reading the missing outcome raises a conversion error out of PerformRiskCheck(). The wording
    // is not fixed here, only that there is one. The policy key was assigned before that point and
    // still leads to the row.
    EXPECT_FALSE(RefusalOf([&] { broken.PerformRiskCheck(0); }).isEmpty());
    EXPECT_EQ(Value(QStringLiteral("select OUTCOME from BOOKING_VIS_HISTORY where BOOKING_VIS_HISTORY_PKEY = ?"),
                    {broken.PolicyPkey()})
                  .toInt(),
              0);
}

// The answer offers a cost of 45.5 with outcome 246. Since a decline must not spoil running cover,
// neither figure may reach the row of the current policy, which keeps outcome 1 and cost 30; the
// user sees the decline in the result object only.
TEST_F(VISInsurerDoubleTest, ADeclinedExtensionLeavesTheCurrentPolicyAsItWas)
{
    AddHistory("p-current", 1, 1, 46002, 30, 250);
    Answer(Response(246));
    TVISRiskCheck& extension = Load(3);
    Complete(extension);
    extension.PerformRiskCheck(0);
    EXPECT_EQ(extension.ValidationResult()->Outcome, 246);
    const QList<QVariantList> rows = History();
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows[0].value(2).toInt(), 1);
    EXPECT_EQ(MoneyOf(rows[0].value(3)), Currency(30));
    ASSERT_EQ(Requests().size(), 1);
    // Extensions have their own function at the insurer, and the request names the running policy
    // instead of a new key.
    EXPECT_EQ(m_insurer->Requests()[0].Target, QByteArray("/vis/CONST_VISHIRE_SEND_EXTEND_INSURANCE_INSTRUCTION_XML"));
    EXPECT_EQ(XmlValue(Requests()[0], QStringLiteral("PolicyPkey")), QStringLiteral("p-current"));
    EXPECT_EQ(XmlValue(Requests()[0], QStringLiteral("BookingDetails/QuoteType")), QStringLiteral("3"));
}

// Calls the helper directly, without a risk check. A reply is a list of two values, whether it
// succeeded and the text, and no failure of the insurer or of the address is raised as an
// exception.
TEST_F(VISInsurerDoubleTest, EveryFunctionGoesToTheInsurersAddressAndOnlyOverHttpsBeyondThisMachine)
{
    Answer("<Answer/>");
    TVIS_ServiceHelper* helper = VIS_ServiceHelper();
    EXPECT_EQ(helper->SendGreenCardData(QStringLiteral("<GreenCardApplication/>")).toList(),
              (QVariantList{true, QStringLiteral("<Answer/>")}));
    EXPECT_EQ(helper
                  ->SendReferralResult(QStringLiteral("<RiskQuote/>"), QStringLiteral("<ManualReferralRequest/>"),
                                       QStringLiteral("p1"))
                  .toList()
                  .value(0),
              QVariant(true));
    // The back-dated variant is a separate function with the same parameters. It accepts an empty
    // referral document.
    EXPECT_EQ(
        helper->SendReferralBackDatedCheckoutResult(QStringLiteral("<RiskQuote/>"), QString(), QStringLiteral("p2"))
            .toList()
            .value(0),
        QVariant(true));
    EXPECT_EQ(helper->SendTerminationInstructionXML(QStringLiteral("<TerminateInsuranceRequest/>")).toList().value(0),
              QVariant(true));
    const QList<TLocalHttpServer::Request> sent = m_insurer->Requests();
    ASSERT_EQ(sent.size(), 4);
    EXPECT_EQ(sent[0].Target, QByteArray("/vis/VISHIRE_SEND_GREENCARD_DATA"));
    EXPECT_EQ(sent[1].Target, QByteArray("/vis/CONST_VISHIRE_SEND_REFERRAL_RESULT"));
    // The two documents travel in one wrapper, headed by the policy key, because neither of them
    // has to name the policy itself.
    EXPECT_EQ(sent[1].Body, QByteArray("<ReferralResult><PolicyPkey>p1</PolicyPkey><RiskQuote/><ManualReferralRequest/>"
                                       "</ReferralResult>"));
    EXPECT_EQ(sent[2].Target, QByteArray("/vis/CONST_VISHIRE_SEND_REFERRAL_BACK_DATED_CHECKOUT_RESULT"));
    EXPECT_EQ(sent[3].Target, QByteArray("/vis/CONST_VISHIRE_SEND_TERMINATION_INSURANCE_INSTRUCTION_XML"));

    // The claim documents go to their own address, as a form.
    SetSetting("VIS_CLAIM_DOCS_ADDRESS", m_insurer->Url(QStringLiteral("claims")));
    // Sent as form fields and not as XML. Values are percent-encoded: the blank in the
    // registration becomes %20 and the ampersand in the agreement number %26, which would
    // otherwise start a new field.
    EXPECT_EQ(helper
                  ->SendClaimDocuments(QStringLiteral("B1"), QStringLiteral("BV1"), QStringLiteral("ra.pdf"),
                                       QStringLiteral("DM24 ABC"), QStringLiteral("R&1"), QStringLiteral("C1"), 2, 1)
                  .toList()
                  .value(0),
              QVariant(true));
    const TLocalHttpServer::Request claim = m_insurer->Requests().last();
    EXPECT_EQ(claim.Target, QByteArray("/claims/VISHIRE_SEND_CLAIM_DOCUMENTS"));
    EXPECT_EQ(claim.Body, QByteArray("BookingNo=B1&BookingVehicleId=BV1&RentalAgreementFileName=ra.pdf&RegistrationNo="
                                     "DM24%20ABC&RentalAgreementNo=R%261&ClaimReference=C1&AdditionalDrivers=2&"
                                     "VehicleChanges=1"));

    // An insurer that refuses or never answers is a failed reply with the reason.
    Answer("", 502);
    // With an empty body there is no text from the insurer to pass on, so the reply names the HTTP
    // status. A refusal that has a body is reported with that body instead.
    EXPECT_EQ(helper->SendGreenCardData(QStringLiteral("<x/>")).toList(),
              (QVariantList{false, QStringLiteral("The insurance scheme refused the request (HTTP 502)")}));
    // Remembered to show that a refused address causes no request at all; the rule is applied
    // before anything is sent.
    const int before = int(m_insurer->Requests().size());
    // Plain HTTP to another host, another protocol even on this machine, and text that is no
    // address are all turned down alike. Plain HTTP to the loopback address is accepted, or the
    // server of this fixture could not be used.
    for (const char* address : {"http://insurer.example/vis", "ftp://127.0.0.1/vis", "not an address"}) {
        SetSetting("VIS_RISK_QUOTE_ADDRESS", QString::fromLatin1(address));
        EXPECT_EQ(helper->SendGreenCardData(QStringLiteral("<x/>")).toList(),
                  (QVariantList{false, QStringLiteral("The insurance scheme's address is not an HTTPS address")}))
            << address;
    }
    EXPECT_EQ(m_insurer->Requests().size(), before);
    // The address passes the rule, being on this machine, but nothing is expected to listen on
    // port 1. The reason in brackets comes from the network layer and varies, so only the start of
    // the text is compared.
    SetSetting("VIS_RISK_QUOTE_ADDRESS", QStringLiteral("http://127.0.0.1:1/vis"));
    const QVariantList unreachable = helper->SendRiskXML(QStringLiteral("<RiskQuote/>")).toList();
    EXPECT_EQ(unreachable.value(0), QVariant(false));
    EXPECT_TRUE(unreachable.value(1).toString().startsWith(QStringLiteral("The insurance scheme did not answer (")))
        << unreachable.value(1).toString().toStdString();
}

// Shows two kinds of refusal by the built-in insurer. A document it cannot read gives a failed
// reply, while a readable quote for an unknown policy succeeds as a call and carries outcome 0
// with an error text. Callers must look at both the flag and the outcome.
TEST_P(VISRiskCheckBackendTest, TheBuiltInInsurerRefusesWhatItCannotReadAndUnknownPolicies)
{
    TVIS_ServiceHelper* helper = VIS_ServiceHelper();
    const QVariantList unreadable = helper->SendRiskXML(QStringLiteral("<Other/>")).toList();
    EXPECT_EQ(unreadable.value(0), QVariant(false));
    EXPECT_EQ(GetRiskQuoteResponse(unreadable.value(1).toString())->ErrorTexts(),
              QStringList{QStringLiteral("The insurance scheme could not read the risk quote")});
    const QVariantList unknown =
        helper
            ->SendRiskXML(QStringLiteral("<RiskQuote><PolicyPkey>nope</PolicyPkey><BookingDetails><BookingNo>B1"
                                         "</BookingNo></BookingDetails><Clients><Client/></Clients></RiskQuote>"))
            .toList();
    EXPECT_EQ(unknown.value(0), QVariant(true));
    const auto answer = GetRiskQuoteResponse(unknown.value(1).toString());
    EXPECT_EQ(answer->Outcome(), 0);
    EXPECT_EQ(answer->ErrorTexts(), QStringList{QStringLiteral("Unknown policy nope")});
    EXPECT_EQ(helper
                  ->SendReferralResult(QStringLiteral("<RiskQuote/>"),
                                       QStringLiteral("<ManualReferralRequest><BookingNo>B1</BookingNo>"
                                                      "</ManualReferralRequest>"),
                                       QStringLiteral("nope"))
                  .toList()
                  .value(0),
              QVariant(false));
    // The referral for "nope" failed above; the same call succeeds once a history row with the key
    // exists. The built-in insurer thus takes the history table as its list of policies.
    AddHistory("p1", 1, 231, 46000);
    EXPECT_EQ(helper
                  ->SendReferralResult(QStringLiteral("<RiskQuote/>"),
                                       QStringLiteral("<ManualReferralRequest><BookingNo>B1</BookingNo>"
                                                      "</ManualReferralRequest>"),
                                       QStringLiteral("p1"))
                  .toList()
                  .value(0),
              QVariant(true));
    EXPECT_EQ(helper
                  ->SendGreenCardData(QStringLiteral("<GreenCardApplication><Rental><BookingNo>B1</BookingNo></Rental>"
                                                     "</GreenCardApplication>"))
                  .toList()
                  .value(0),
              QVariant(true));
    // Booking B9 does not exist, so its card is refused, where the same message for B1 was taken
    // just before.
    EXPECT_EQ(helper
                  ->SendGreenCardData(QStringLiteral("<GreenCardApplication><Rental><BookingNo>B9</BookingNo></Rental>"
                                                     "</GreenCardApplication>"))
                  .toList()
                  .value(0),
              QVariant(false));
}

namespace {

// B1 as the scheme accepts it: a card on the booking, every standard answer given, no scheme
// question open and no conviction.
void MakeAcceptable(VISRiskCheckTest& ATest, const std::function<void(const QString&)>& ASql)
{
    (void)ATest;
    // The caller hands in its own Sql() as a function, and the statements run in the database of
    // the running test. After them a Load() can be checked at once, without Complete().
    ASql(QStringLiteral("delete from \"Client Conviction Code\""));
    // The card supplies the method of payment: a check loaded afterwards already has
    // payment_method 2, and the line asking for one no longer appears.
    ASql(QStringLiteral("insert into CREDIT_CARD (CREDIT_CARD_ID, BOOKING_NO, CARD_TYPE) values ('CC1', 'B1', 'VISA')"));
    ASql(QStringLiteral("update \"Booking\" set \"Client Physical/Mental Defects\" = 'N', \"Client Previous "
                        "Convictions\" = 'N', \"Client Proposals Declined\" = 'N', \"Client Accidents/Claims\" = 'N', "
                        "\"Question 5\" = 'N', \"Question 6\" = 'N'"));
    // With these question types inactive, no driver or booking question is left open. Answers
    // stored earlier are removed as well, so nothing from the seed data counts as answered.
    ASql(QStringLiteral("update INSURANCE_QUESTIONS set QUESTION_IS_ACTIVE = 0 where QUESTION_TYPE in (2, 3, 4)"));
    ASql(QStringLiteral("delete from INSURANCE_QUESTION_ANSWERS"));
}

// Waits, with the event loop running, until the condition holds; false after five seconds.
bool WaitFor(const std::function<bool()>& ACondition)
{
    QElapsedTimer clock;
    clock.start();
    // The condition is tested before the clock, so one that already holds returns without handling
    // events, and one that comes true during the last round still counts. The 20 milliseconds
    // limit a round of event handling, which is what lets timers and network replies arrive.
    while (!ACondition()) {
        if (clock.elapsed() > 5000)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    return true;
}

// The green card's booking notes, as the composition root's would store them.
class TRecordedNotes : public IVISBookingNotes
{
public:
    void InsertNote(const QString& AText, const QString& AEntityKey, const QString& AEntityKindText,
                    const QString& ASiteTakenAt, const QString& ANoteTypeID) override
    {
        // The five values are joined into one text, so a single comparison covers them and also
        // shows a value passed in the wrong place.
        Notes << QStringList{AText, AEntityKey, AEntityKindText, ASiteTakenAt, ANoteTypeID}.join(u'|');
    }
    QStringList Notes;
};

} // namespace

// Leads B1 through four situations in a row: a booking quote in the window, a check-out that
// passes silently, one whose price changed, and one with a driver detail missing. The history
// grows from step to step, and the later steps rely on the policies left by the earlier ones.
TEST_P(VISRiskCheckBackendTest, TheBookingQuoteAndTheCheckOutUseTheWindowOnlyWhenTheyMust)
{
    MakeAcceptable(*this, [this](const QString& ASql) { Sql(ASql); });
    TScriptedDialogPresenter presenter;
    TDialogPresenterScope scope(presenter);
    QStringList messages;
    // Questions are answered no and their texts collected, so an unexpected message box shows up
    // in the list and does not block the test.
    presenter.OnMessage = [&messages](const TMessageRequest& ARequest) {
        messages << ARequest.Text;
        return mrNo;
    };
    QString shownResult;
    // Whether the window opens on the quiet check's result, and whether the user then checks.
    bool quiet = false;
    bool check = true;
    // Plays the user in the risk check window. The flags quiet and check are captured by reference
    // and switched between the steps, so one handler serves them all. It clicks a button and
    // returns mrNone, leaving the window's own result to decide.
    presenter.OnForm = [&](TForm& AForm) {
        auto* dialog = qobject_cast<TfrmVISRiskCheck*>(&AForm);
        if (!dialog)
            return mrCancel;
        // In a check-out the result of the automatic check appears after the window has opened, so
        // the handler has to wait for it before it reads or clicks anything.
        if (quiet)
            EXPECT_TRUE(WaitFor([&] { return !dialog->edtResult->text().isEmpty(); }));
        shownResult = dialog->edtResult->text();
        if (check) {
            dialog->btnPerformRiskCheck->click();
            if (!quiet)
                shownResult = dialog->edtResult->text();
        }
        // At no time should the user be able both to proceed and to check again; the two buttons
        // exclude each other.
        EXPECT_FALSE(dialog->btnProceed->isEnabled() && dialog->btnPerformRiskCheck->isEnabled());
        dialog->btnBackToBooking->click();
        return mrNone;
    };
    // Run for its side effect: it opens m_booking, which is handed to the window code below. The
    // check it builds is not used.
    Load();
    // The booking quote runs in the window; going back to the booking never stops the confirmation.
    TVISUIManager::CheckBookingInsurance(nullptr, m_booking.get(), QStringLiteral("DM24 ABC"), At(2026, 3, 5, 9, 30),
                                         At(2026, 3, 8, 9, 30));
    EXPECT_EQ(presenter.Forms, QStringList{QStringLiteral("frmVISRiskCheck")});
    EXPECT_EQ(shownResult, QStringLiteral("Discounted"));
    QList<QVariantList> rows = History();
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows[0].value(1).toInt(), 1);
    EXPECT_EQ(rows[0].value(2).toInt(), 216);

    // An unchanged requote passes the check-out without a window and names its own new policy.
    Load(2);
    QString policy;
    TVISUIManager::CheckCheckOutInsurance(nullptr, m_booking.get(), QStringLiteral("DM24 ABC"), At(2026, 3, 5, 9, 30),
                                          At(2026, 3, 8, 9, 30), policy);
    // Still one, the window of the booking quote. An unchanged price lets the check-out pass
    // without showing anything.
    EXPECT_EQ(presenter.Forms.size(), 1);
    rows = History();
    ASSERT_EQ(rows.size(), 2);
    EXPECT_EQ(policy, rows[1].value(0).toString());

    // A longer hire costs more than the policy it requotes: the window opens with that result,
    // and going back stops the check-out.
    quiet = true;
    check = false;
    Load(2);
    // Returning on 9 March makes it four days: 4 times 12.5 is 50, and a tenth off leaves 45
    // against 33.75 for the earlier policy. The outcome is still a discount, so it is the changed
    // price alone that opens the window.
    EXPECT_EQ(RefusalOf([&] {
                  TVISUIManager::CheckCheckOutInsurance(nullptr, m_booking.get(), QStringLiteral("DM24 ABC"),
                                                        At(2026, 3, 5, 9, 30), At(2026, 3, 9, 9, 30), policy);
              }),
              QStringLiteral("Cannot continue  - insurance cannot be completed."));
    EXPECT_EQ(presenter.Forms.size(), 2);
    EXPECT_EQ(shownResult, QStringLiteral("Discounted"));

    // A missing driver detail: the window opens without a result; Perform Risk Check names it.
    Sql(QStringLiteral("update \"Client\" set DOB = null where \"Client No\" = '#C1001'"));
    Load(2);
    messages.clear();
    check = true;
    EXPECT_EQ(RefusalOf([&] {
                  TVISUIManager::CheckCheckOutInsurance(nullptr, m_booking.get(), QStringLiteral("DM24 ABC"),
                                                        At(2026, 3, 5, 9, 30), At(2026, 3, 8, 9, 30), policy);
              }),
              QStringLiteral("Cannot continue  - insurance cannot be completed."));
    // Read before the click, because quiet is still set: validation failed in the background and
    // the result is blank, which displays as the text of outcome 0. The click then brings up the
    // message that names the missing field.
    EXPECT_EQ(shownResult, QStringLiteral("Unknown")) << "a blank result";
    ASSERT_EQ(messages.size(), 1);
    EXPECT_TRUE(messages[0].contains(QStringLiteral("Required field DOB is not filled in."))) << messages[0].toStdString();
}

// The refusal arrives with status 500 and must not be lost behind the final "Cannot continue"
// text. The window opens on it and shows the insurer's own words in the error box; going back is
// what raises the exception.
TEST_F(VISInsurerDoubleTest, ARefusedCheckOutShowsTheSchemesTextsAndGoingBackStopsIt)
{
    MakeAcceptable(*this, [this](const QString& ASql) { Sql(ASql); });
    Answer("<RiskQuoteResponse><Errors><Error><ErrorText>Vehicle not covered</ErrorText></Error></Errors>"
           "</RiskQuoteResponse>",
           500);
    TScriptedDialogPresenter presenter;
    TDialogPresenterScope scope(presenter);
    QString errors;
    presenter.OnForm = [&](TForm& AForm) {
        auto* dialog = qobject_cast<TfrmVISRiskCheck*>(&AForm);
        // The check runs after the window has appeared, so the error box is empty at first.
        EXPECT_TRUE(WaitFor([&] { return !dialog->memErrors->toPlainText().isEmpty(); }));
        errors = dialog->memErrors->toPlainText();
        dialog->btnBackToBooking->click();
        return mrNone;
    };
    Load(2);
    QString policy;
    EXPECT_EQ(RefusalOf([&] {
                  TVISUIManager::CheckCheckOutInsurance(nullptr, m_booking.get(), QStringLiteral("DM24 ABC"),
                                                        At(2026, 3, 5, 9, 30), At(2026, 3, 8, 9, 30), policy);
              }),
              QStringLiteral("Cannot continue  - insurance cannot be completed."));
    EXPECT_EQ(errors, QStringLiteral("Vehicle not covered"));
}

// Opens the window on three drivers, one of them without a post code, and steps from it into the
// driver window. Afterwards it sets outcomes by hand and calls ShowResult(), which shows the
// colour and the referral question for results that this booking would not produce by itself.
TEST_P(VISRiskCheckBackendTest, TheValidationWindowListsTheDriversAndOffersWhatTheResultAllows)
{
    MakeAcceptable(*this, [this](const QString& ASql) { Sql(ASql); });
    AddClient("#C2001", "ZED");
    AddDriver("#AD1", "#C1003");
    AddDriver("#AD2", "#C2001");
    // The second additional driver has no post code.
    Sql(QStringLiteral("update \"Client\" set \"Contact Post Code\" = null where \"Client No\" = '#C2001'"));
    TScriptedDialogPresenter presenter;
    TDialogPresenterScope scope(presenter);
    QStringList messages;
    presenter.OnMessage = [&messages](const TMessageRequest& ARequest) {
        messages << ARequest.Text;
        return mrNo;
    };
    TVISRiskCheck& check = Load();
    TfrmVISRiskCheck dialog(&check);
    QList<TColor> tabs;
    QList<int> opened;
    // Serves two nested windows. The outer validation window comes first and opens the driver
    // window through ShowDriverDetails(), which enters this handler again and takes the first
    // branch.
    presenter.OnForm = [&](TForm& AForm) {
        if (auto* drivers = qobject_cast<TfrmVISRiskCheckDrivers*>(&AForm)) {
            for (int i = 0; i < drivers->pcDrivers->count(); ++i)
                tabs << drivers->TabColor(i);
            // The driver window should open on the tab of the driver asked for. That is #C2001,
            // the third in order, hence index 2.
            opened << drivers->pcDrivers->currentIndex();
            Grab(*drivers, QStringLiteral("vis-driver-validation"));
            // OK with a driver still invalid says why and stays.
            drivers->Ok();
            // The message list is cleared afterwards because the outer window and the loop below
            // collect into the same list.
            EXPECT_NE(drivers->ModalResult(), mrOk);
            EXPECT_TRUE(messages.value(0).contains(QStringLiteral(
                "Driver JO ZED has not be validated. Please correct before proceeding.\r\nRequired field Contact Post "
                "Code is not filled in.")))
                << messages.value(0).toStdString();
            messages.clear();
            return mrCancel;
        }
        auto* shown = qobject_cast<TfrmVISRiskCheck*>(&AForm);
        TDataGrid* grid = shown->grdDrivers;
        EXPECT_EQ(grid->DisplayRowCount(), 3);
        // The driver type is looked up by field and not by position, so the test holds when
        // columns are rearranged.
        TGridColumn* type = grid->ColumnForField(QStringLiteral("VIS_DRIVER_TYPE"));
        EXPECT_EQ(grid->CellText(grid->DisplayRowRecord(0), type), QStringLiteral("Primary"));
        EXPECT_EQ(grid->CellText(grid->DisplayRowRecord(1), type), QStringLiteral("Additional"));
        shown->ShowDriverDetails(QStringLiteral("#C2001"));
        Grab(*shown, QStringLiteral("vis-insurance-validation"));
        return mrCancel;
    };
    EXPECT_EQ(dialog.ShowDialog(false), mrCancel);
    EXPECT_EQ(opened, QList<int>{2});
    // Green tabs belong to drivers whose details are complete, the yellow one to the driver
    // without a post code.
    EXPECT_EQ(tabs, (QList<TColor>{clMoneyGreen, clMoneyGreen, clYellow}));
    EXPECT_TRUE(dialog.windowTitle().startsWith(QStringLiteral("Tarnway Insurance Validation")));
    // Here the check button has a menu with the decline action. An extension's window has no such
    // menu.
    EXPECT_TRUE(dialog.actDeclineRiskCheck->parent() && dialog.btnPerformRiskCheck->menu());

    // Referral outcomes and a communication failure offer the referral; No leaves all as it was.
    TVISValidateInsuranceResult* result = check.ValidationResult();
    // Each entry holds the outcome, whether the referral is offered, and the colour of the result.
    // A decline is as red as a referral but offers nothing, and outcome 0 is offered for referral
    // in the neutral button colour.
    for (const auto& [outcome, asked, colour] : {std::tuple{231, true, clRed}, {236, true, clRed}, {0, true, clBtnFace},
                                                 {1, false, clLime}, {246, false, clRed}}) {
        messages.clear();
        // The result belongs to the check and is changed in place, so the window shows the outcome
        // without another request.
        result->Outcome = quint8(outcome);
        dialog.ShowResult(result, false);
        EXPECT_EQ(messages, asked ? QStringList{QStringLiteral("Would you like to refer this Risk Check")}
                                  : QStringList())
            << outcome;
        EXPECT_EQ(dialog.ResultColor(), colour) << outcome;
        EXPECT_EQ(presenter.Forms.size(), 2) << "no referral window after No";
    }
    // A decline without contingency cover shows only the red "Declined".
    EXPECT_EQ(dialog.edtResult->text(), QStringLiteral("Declined"));

    // A method of payment chosen here goes into the next request, not into the booking.
    dialog.cbPaymentMethod->SetKeyValue(3);
    EXPECT_EQ(XmlValue(check.BuildRiskQuoteXML(0), QStringLiteral("BookingDetails/PaymentMethod")),
              QStringLiteral("3"));
    TVISRiskCheck& again = Load();
    EXPECT_EQ(again.GetFieldAsInteger(QStringLiteral("payment_method")), 2);
}

// An extension opens the window without a decline menu and changes the policy that is running. The
// row goes from outcome 216 to 235 and stays the only one. Leaving the window by any way but OK
// raises and so stops the extension.
TEST_P(VISRiskCheckBackendTest, AnExtensionAdjustsTheRunningPolicyInTheWindowAndOffersNoDecline)
{
    MakeAcceptable(*this, [this](const QString& ASql) { Sql(ASql); });
    AddHistory("p-current", 1, 216, 46001);
    TScriptedDialogPresenter presenter;
    TDialogPresenterScope scope(presenter);
    presenter.OnMessage = [](const TMessageRequest&) { return mrOk; };
    bool declineOffered = true;
    presenter.OnForm = [&declineOffered](TForm& AForm) {
        auto* dialog = qobject_cast<TfrmVISRiskCheck*>(&AForm);
        declineOffered = dialog->btnPerformRiskCheck->menu() != nullptr;
        // No other button is pressed. A successful extension reports itself and lets the caller go
        // on.
        dialog->btnPerformRiskCheck->click();
        return mrNone;
    };
    Load(3);
    TVISUIManager::CheckExtensionInsurance(nullptr, m_booking.get(), QStringLiteral("DM24 ABC"), At(2026, 3, 5, 9, 30),
                                           At(2026, 3, 9, 9, 30));
    EXPECT_FALSE(declineOffered);
    ASSERT_EQ(presenter.Messages.size(), 1);
    EXPECT_EQ(presenter.Messages[0].Text, QStringLiteral("The insurance policy has been successfully adjusted."));
    const QList<QVariantList> rows = History();
    ASSERT_EQ(rows.size(), 1) << "the running policy is adjusted, no new one";
    EXPECT_EQ(rows[0].value(2).toInt(), 235);
    // Left without OK, the extension stops.
    presenter.OnForm = [](TForm&) { return mrCancel; };
    Load(3);
    EXPECT_EQ(RefusalOf([&] {
                  TVISUIManager::CheckExtensionInsurance(nullptr, m_booking.get(), QStringLiteral("DM24 ABC"),
                                                         At(2026, 3, 5, 9, 30), At(2026, 3, 10, 9, 30));
              }),
              QStringLiteral("Cannot continue  - insurance cannot be completed."));
}

// Checks the day count alone, without a database row for the booking. The table holds the limits:
// up to an hour over is free, two hours over is another day, and a period of an hour counts no day
// at all.
TEST_F(VISInsurerDoubleTest, ThePeriodCountsWholeDaysAndADayForTwoHoursOrMoreBeyond)
{
    // Minutes is the length of the hire and Days the expected count. 24 hours 59 minutes and 25
    // hours both give 1, while 26 hours give 2; likewise 48 hours give 2 and 50 hours give 3.
    const struct
    {
        int Minutes;
        int Days;
    } cases[] = {{24 * 60 + 59, 1}, {25 * 60, 1}, {26 * 60, 2}, {48 * 60, 2}, {50 * 60, 3}, {60, 0}, {0, 0}};
    for (const auto& c : cases) {
        TVISRiskCheck check;
        TkbmMemTable booking;
        // These two fields are as much of a booking as Load() gets here. It fails soon afterwards
        // for want of the rest, and the exception is swallowed because the period has been taken
        // by then.
        booking.FieldDefs().Add("Booking No", ftString, 10);
        booking.FieldDefs().Add("Use_Client_INS", ftInteger);
        booking.Open();
        const TDateTime from = At(2026, 3, 5, 9, 30);
        const TDateTime to(from.Value() + c.Minutes / 1440.0);
        // Load fails past the booking row; the period is taken first.
        try {
            check.Load(nullptr, QString(), QString(), &booking, 1, to, from);
        } catch (const std::exception&) {
        }
        EXPECT_EQ(check.GetNumberOfDays(), c.Days) << c.Minutes;
    }
}

// Completes a referral in three settings. A booking quote keeps the matter local with outcome 234;
// a check-out sends it to the insurer and gets outcome 235 and history type 2; a refusal by the
// insurer raises and leaves the row alone. The local change therefore has to follow the insurer's
// answer.
TEST_F(VISInsurerDoubleTest, AReferralIsToldToTheSchemeExceptForABookingQuote)
{
    MakeAcceptable(*this, [this](const QString& ASql) { Sql(ASql); });
    Answer(Response(231));
    TVISRiskCheck& quote = Load(1);
    quote.PerformRiskCheck(0);
    // Taken after the quote itself was sent, so the next comparison counts requests of the
    // referral only.
    const int sent = Requests().size();
    // A booking quote's referral sends nothing, keeps type 1 and the quote's cost.
    quote.CompleteReferral(QString(), true, Currency());
    EXPECT_EQ(Requests().size(), sent);
    EXPECT_EQ(quote.ValidationResult()->Outcome, 234);
    EXPECT_EQ(TVISInsuranceFunctions::OutcomeText(quote.ValidationResult()->Outcome), QStringLiteral("Unknown"));
    QList<QVariantList> rows = History();
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows[0].value(1).toInt(), 1);
    EXPECT_EQ(rows[0].value(2).toInt(), 234);
    EXPECT_EQ(MoneyOf(rows[0].value(3)), Currency(45.5));

    // A check-out quote's referral goes to the scheme and makes its row type 2; rate 0 keeps the cost.
    TVISRiskCheck& checkOut = Load(2);
    checkOut.PerformRiskCheck(0);
    Answer("<ok/>");
    // The flag true selects the back-dated function, seen in the target below. A rate of zero
    // means that no daily rate was agreed, and the cost of the quote, 45.5, stays.
    checkOut.CompleteReferral(QStringLiteral("POL123"), true, Currency());
    // Two more requests: the check-out quote and its referral. The booking quote's referral added
    // none.
    ASSERT_EQ(Requests().size(), sent + 2);
    const QString referral = Requests().last();
    EXPECT_TRUE(referral.contains(QStringLiteral("<PolicyNo>POL123</PolicyNo>"))) << referral.toStdString();
    EXPECT_TRUE(referral.contains(QStringLiteral("<Outcome>235</Outcome>")));
    EXPECT_TRUE(m_insurer->Requests().last().Target.contains("BACK_DATED"));
    rows = SelectRows(QStringLiteral("select BOOKING_VIS_HISTORY_TYPE, OUTCOME, INSURANCE_COST, POLICY_NO from "
                                     "BOOKING_VIS_HISTORY where BOOKING_VIS_HISTORY_PKEY = ?"),
                      {checkOut.PolicyPkey()});
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows[0].value(0).toInt(), 2);
    EXPECT_EQ(rows[0].value(1).toInt(), 235);
    EXPECT_EQ(MoneyOf(rows[0].value(2)), Currency(45.5));
    EXPECT_EQ(rows[0].value(3).toString(), QStringLiteral("POL123"));

    // A refusal raises the scheme's text and writes nothing.
    TVISRiskCheck& refused = Load(2);
    // The answer was left at the referral's "<ok/>" above, which is no quote response, so the
    // double is set back before the next check.
    Answer(Response(231));
    refused.PerformRiskCheck(0);
    Answer("no such policy", 404);
    EXPECT_EQ(RefusalOf([&] { refused.CompleteReferral(QStringLiteral("P9"), false, Currency(10)); }),
              QStringLiteral("no such policy"));
    // The row of a check-out quote starts as type 1 and becomes 2 when its referral is completed.
    // Finding 1 shows that the refused referral has not changed it.
    EXPECT_EQ(Value(QStringLiteral("select BOOKING_VIS_HISTORY_TYPE from BOOKING_VIS_HISTORY where "
                                   "BOOKING_VIS_HISTORY_PKEY = ?"),
                    {refused.PolicyPkey()})
                  .toInt(),
              1);
}

// The window's OK step asks for the policy number before it sends anything and stays open without
// one. For this check-out the daily rate is not shown and the referral goes out as back-dated.
TEST_F(VISInsurerDoubleTest, TheReferralWindowCompletesBackDatedWithoutARateAndAsksForThePolicyNumber)
{
    MakeAcceptable(*this, [this](const QString& ASql) { Sql(ASql); });
    Answer(Response(231));
    TVISRiskCheck& check = Load(2);
    check.PerformRiskCheck(0);
    Answer("<ok/>");
    TScriptedDialogPresenter presenter;
    TDialogPresenterScope scope(presenter);
    QStringList messages;
    presenter.OnMessage = [&messages](const TMessageRequest& ARequest) {
        messages << ARequest.Text;
        return mrOk;
    };
    TfrmVISManualReferral referral(&check);
    // Policy numbers are limited in the field itself, so a longer one cannot be typed.
    EXPECT_EQ(referral.edtPolicyNo->maxLength(), 12);
    Grab(referral, QStringLiteral("vis-referral"));
    EXPECT_TRUE(referral.edtRatePerDay->isHidden());
    // Called with the policy number still empty. The window reports the missing field and its
    // modal result is not OK.
    referral.CompleteReferral();
    EXPECT_EQ(messages, QStringList{QStringLiteral("Please fill in Policy No.")});
    EXPECT_NE(referral.ModalResult(), mrOk);
    referral.edtPolicyNo->setText(QStringLiteral("POL9"));
    referral.CompleteReferral();
    EXPECT_EQ(referral.ModalResult(), mrOk);
    EXPECT_TRUE(m_insurer->Requests().last().Target.contains("BACK_DATED"));
}

// Walks a green card application from the form to the message, the booking note and the history.
// The insurance must be accepted first, hence the check before it; after that the form is filled
// twice, because a second application has to be recorded as well.
TEST_F(VISInsurerDoubleTest, AGreenCardGoesWithEveryDriverAndCountryLineAndIsRecordedEachTime)
{
    MakeAcceptable(*this, [this](const QString& ASql) { Sql(ASql); });
    AddClient("#C2001", "ZED");
    AddDriver("#AD1", "#C1003");
    AddDriver("#AD2", "#C2001");
    // A van: the scheme's type 2, whose GVW is not shown but still sent.
    Sql(QStringLiteral("update \"Vehicle\" set GVW = 3500, VEHICLE_YEAR = null, \"VehicleType\" = '2' where "
                       "\"Registration No\" = 'DM24 ABC'"));
    TRecordedNotes notes;
    // The registration lasts as long as this object. The notes are declared before it, so the
    // lambda's reference stays valid until the registration has ended.
    const TRegistration registration = TUIManagerRegistry::Register<IVISBookingNotes>([&notes] { return &notes; });
    // Supplies the lookup tables from which the form takes the country names and the licence
    // description.
    TGlobalCC cache(nullptr, &m_app->Client());
    cache.LoadLookupTables();
    TVISRiskCheck& check = Load();
    Complete(check);
    Answer(Response(1));
    check.PerformRiskCheck(0);
    // The double now answers for the green card function; the quote response was needed for the
    // check alone.
    Answer("<ok/>");
    TScriptedDialogPresenter presenter;
    TDialogPresenterScope scope(presenter);
    QStringList messages;
    presenter.OnMessage = [&messages](const TMessageRequest& ARequest) {
        messages << ARequest.Text;
        return mrOk;
    };
    // The handler runs for both applications. The first round also tries to apply with the year
    // and the countries missing, which brings up the error text and keeps the form open.
    int round = 0;
    presenter.OnForm = [&](TForm& AForm) {
        auto* form = qobject_cast<TfrmVISGreenCardApply*>(&AForm);
        EXPECT_TRUE(form->edtGVW->isHidden()) << "a van is no scheme type 1, 4 or 6";
        // The countries by name, the licence by its description.
        QStringList countries;
        for (int i = 0; i < form->cbCountry->count(); ++i)
            countries << form->cbCountry->itemText(i);
        EXPECT_FALSE(countries.isEmpty());
        QStringList sorted = countries;
        sorted.sort(Qt::CaseInsensitive);
        EXPECT_EQ(countries, sorted);
        EXPECT_EQ(form->grdDrivers->CellText(0, form->grdDrivers->ColumnForField(QStringLiteral("licence_type"))),
                  QStringLiteral("Full (UK)"));
        if (round++ == 0) {
            form->btnApply->click();
            EXPECT_EQ(messages.value(0), QStringLiteral("Please correct these errors.\n\rPlease fill in the year of "
                                                        "manufacture.\r\nPlease fill in the countries to visit."));
        }
        // The year is set through the dataset behind the form, as the bound field would do it, and
        // posted so that the next click on Apply sees it.
        TDataSet* vehicle = form->VehicleDetails();
        vehicle->Edit();
        vehicle->FieldByName(QStringLiteral("yr"))->SetAsInteger(2021);
        vehicle->Post();
        // The text ends in a line break on purpose. Adding a country starts a new line of its own,
        // so an empty line stays between the two names and is sent as a destination too.
        form->memCountries->setPlainText(QStringLiteral("France\n"));
        form->cbCountry->setCurrentIndex(form->cbCountry->findText(QStringLiteral("Spain")));
        form->btnAdd->click();
        EXPECT_EQ(form->memCountries->toPlainText(), QStringLiteral("France\n\nSpain"));
        Grab(*form, QStringLiteral("vis-green-card"));
        form->btnApply->click();
        return mrNone;
    };
    const int before = Requests().size();
    check.ApplyForGreenCard();
    // Apply was clicked twice in the form but one request arrived: the first click was stopped by
    // the missing values.
    ASSERT_EQ(Requests().size(), before + 1);
    const QString xml = Requests().last();
    // Each driver is a Hirers element and each line of the countries box a Destinations element.
    // Three lines, France, an empty one and Spain, make three of them.
    EXPECT_EQ(Children(xml), (QStringList{"Source", "Rental", "Vehicles", "Hirers", "Hirers", "Hirers", "Destinations",
                                          "Destinations", "Destinations"}));
    EXPECT_EQ(XmlValue(xml, QStringLiteral("Hirers/Name")), QStringLiteral("ANNA PARKER"));
    EXPECT_EQ(XmlValue(xml, QStringLiteral("Hirers/PurposeOfJourney")), QStringLiteral("Private"));
    // The gross weight was hidden in the form, yet the value of the vehicle row goes out.
    EXPECT_EQ(XmlValue(xml, QStringLiteral("Vehicles/GVW")), QStringLiteral("3500"));
    EXPECT_EQ(XmlValue(xml, QStringLiteral("Vehicles/YearOfRegistration")), QStringLiteral("2021"));
    EXPECT_EQ(XmlValue(xml, QStringLiteral("Rental/BookingNo")), QStringLiteral("B1"));
    EXPECT_FALSE(xml.contains(QStringLiteral("PolicyNo")));
    QDomDocument doc;
    doc.setContent(xml);
    const QDomNodeList destinations = doc.documentElement().elementsByTagName(QStringLiteral("Destinations"));
    EXPECT_EQ(destinations.at(1).toElement().text(), QString());
    EXPECT_EQ(destinations.at(2).toElement().text(), QStringLiteral("Spain"));
    EXPECT_TRUE(messages.contains(QStringLiteral("You have successfully applied for a green card.")));
    // One note after one application, with its text, the booking, the kind of entity, the site and
    // the note type in that order.
    EXPECT_EQ(notes.Notes, QStringList{QStringLiteral("Green Card applied for with Tarnway|B1|Booking|NTH|SYSTEM")});

    // Applying again records a second application.
    check.ApplyForGreenCard();
    EXPECT_EQ(Count(QStringLiteral("select count(*) from BOOKING_VIS_HISTORY where BOOKING_NO = 'B1' and "
                                   "BOOKING_VIS_HISTORY_TYPE = 999")),
              2);
    EXPECT_TRUE(check.GreenCardApplied());
}

// Works on two memory tables that hold only the fields used, so LockBookingForGreenCard() needs no
// database. The lock flag and the comment are separate: the flag is set again whenever it was
// cleared, while the text is put in front of the comments only if it is not there yet.
TEST(VISGreenCard, TheBookingIsLockedToItsVehicleAndCommentedOnce)
{
    TkbmMemTable vehicle, booking;
    vehicle.FieldDefs().Add("Lock Allocated Reg No", ftSmallint);
    booking.FieldDefs().Add("Comments", ftString, 200);
    vehicle.Open();
    booking.Open();
    vehicle.AppendRecord({0});
    booking.AppendRecord({QStringLiteral("Late pickup")});
    LockBookingForGreenCard(&vehicle, &booking);
    // True is stored as -1 in this field.
    EXPECT_EQ(vehicle.FieldByName(QStringLiteral("Lock Allocated Reg No"))->AsInteger(), -1);
    EXPECT_EQ(booking.FieldByName(QStringLiteral("Comments"))->AsString(),
              QStringLiteral("Applied for Green Card\r\nLate pickup"));
    // Applying again: the vehicle is locked, the comments stay.
    LockBookingForGreenCard(&vehicle, &booking);
    EXPECT_EQ(booking.FieldByName(QStringLiteral("Comments"))->AsString(),
              QStringLiteral("Applied for Green Card\r\nLate pickup"));
    // Unlocked again by hand, with the text already there: locked, commented once.
    vehicle.Edit();
    vehicle.FieldByName(QStringLiteral("Lock Allocated Reg No"))->SetAsInteger(0);
    vehicle.Post();
    LockBookingForGreenCard(&vehicle, &booking);
    EXPECT_EQ(booking.FieldByName(QStringLiteral("Comments"))->AsString().count(QStringLiteral("Applied for Green Card")),
              1);
}

TEST_P(VISRiskCheckBackendTest, AGreenCardNeedsValidInsurance)
{
    // Loaded but not checked, so the result has no accepted outcome yet. The application is
    // refused before a form opens or a message is sent.
    TVISRiskCheck& check = Load();
    EXPECT_EQ(RefusalOf([&] { check.ApplyForGreenCard(); }),
              QStringLiteral("The insurance must be valid before a green card can be applied for."));
}

// Edits the questions of one vehicle group. Linked questions and the pool of others are two
// datasets, and a question moves from one to the other instead of being copied. Done() saves both
// with permanent keys, after which the check-out asks exactly what is linked and the same question
// can serve a second group.
TEST_P(VISRiskCheckBackendTest, GroupQuestionsMoveBetweenTheListsAndAreSavedWithNewKeys)
{
    TScriptedDialogPresenter presenter;
    TDialogPresenterScope scope(presenter);
    {
        // Done without a change closes: there is nothing to store.
        TdmGroupQuestions untouched;
        untouched.LoadGroup(QStringLiteral("grp-lwb"));
        TfrmGroupQuestions window(&untouched);
        window.Done();
        EXPECT_EQ(window.ModalResult(), mrOk);
        EXPECT_TRUE(presenter.Messages.isEmpty());
    }
    TGlobalCC cache(nullptr, &m_app->Client());
    cache.LoadLookupTables();
    TdmGroupQuestions module;
    module.LoadGroup(QStringLiteral("grp-lwb"));
    TfrmGroupQuestions window(&module);
    window.show();
    EXPECT_EQ(module.qQuestionsLink()->RecordCount(), 1);
    // The seeded question is linked to this group, so the pool must not offer it a second time.
    EXPECT_FALSE(module.qQuestions()->Locate(QStringLiteral("GROUP_QUESTIONS_PKEY"), QStringLiteral("gq-1")));
    EXPECT_EQ(window.lblLinked->text(),
              QStringLiteral("Questions for Group grp-lwb. These questions will be asked at Check Out."));
    EXPECT_FALSE(window.btnLink->isEnabled()) << "the pool's one question is linked";
    TGridColumn* linkedText = window.grdLinked->Column(0);
    EXPECT_EQ(window.grdLinked->CellText(0, linkedText),
              QStringLiteral("Has the driver held a full licence for three years?"));

    // A new question, typed and linked, shows its text among the linked ones at once.
    window.NewQuestion();
    // The text is set but not posted. Link() has to take it over as it stands, or the question
    // would arrive in the other list without its words.
    module.qQuestions()->FieldByName(QStringLiteral("QUESTION"))->SetAsString(QStringLiteral("Is the tow bar fitted?"));
    window.Link();
    EXPECT_EQ(module.qQuestionsLink()->RecordCount(), 2);
    QStringList texts;
    // Only the presence of the text is checked below, because the order of the linked questions is
    // not part of the rule.
    for (int i = 0; i < 2; ++i)
        texts << window.grdLinked->CellText(i, linkedText);
    EXPECT_TRUE(texts.contains(QStringLiteral("Is the tow bar fitted?"))) << texts.join(u'|').toStdString();
    // Both questions are linked now and the pool is empty.
    EXPECT_EQ(module.qQuestions()->RecordCount(), 0);
    Grab(window, QStringLiteral("group-questions"));

    // Unlinked, the seeded question is available again.
    module.qQuestionsLink()->Locate(QStringLiteral("GROUP_QUESTIONS_PKEY"), QStringLiteral("gq-1"));
    // The row to unlink is the current one of the linked dataset, which the Locate before this
    // call has chosen.
    window.Unlink();
    EXPECT_TRUE(module.qQuestions()->Locate(QStringLiteral("GROUP_QUESTIONS_PKEY"), QStringLiteral("gq-1")));
    EXPECT_TRUE(window.btnLink->isEnabled());
    window.Done();
    EXPECT_EQ(window.ModalResult(), mrOk);
    const QList<QVariantList> links = SelectRows(QStringLiteral(
        "select l.GROUP_QUESTIONS_LINK_PKEY, q.GROUP_QUESTIONS_PKEY, q.QUESTION from GROUP_QUESTIONS_LINK l join "
        "GROUP_QUESTIONS q on q.GROUP_QUESTIONS_PKEY = l.GROUP_QUESTIONS_PKEY where l.GROUP_PKEY = 'grp-lwb'"));
    // The link of the seeded question is gone from the database and only the new one is left.
    ASSERT_EQ(links.size(), 1);
    // Permanent keys begin with '#', for the link as well as for the question. The seeded key
    // "gq-1" does not, which helps to tell new rows from old.
    EXPECT_TRUE(links[0].value(0).toString().startsWith(u'#'));
    EXPECT_TRUE(links[0].value(1).toString().startsWith(u'#'));
    EXPECT_EQ(links[0].value(2).toString(), QStringLiteral("Is the tow bar fitted?"));
    // The next check-out of the group asks what was saved.
    QStringList asked;
    presenter.OnMessage = [&asked](const TMessageRequest& ARequest) {
        asked << ARequest.Text;
        return mrYes;
    };
    // The cache was filled before this question existed. That the new text is asked, and the
    // unlinked one is not, shows that the earlier state is not what the check-out uses.
    cache.CheckGroupQuestions(QStringLiteral("grp-lwb"));
    EXPECT_EQ(asked, QStringList{QStringLiteral("Is the tow bar fitted?")});

    // One question in two groups: a link row each.
    TdmGroupQuestions other;
    other.LoadGroup(QStringLiteral("grp-car"));
    other.qQuestions()->Locate(QStringLiteral("GROUP_QUESTIONS_PKEY"), links[0].value(1));
    // Acts on the pool's current row, so the Locate before it decides which question is added.
    // Nothing is stored until SaveChanges().
    other.AddQuestionToGroup();
    other.SaveChanges();
    EXPECT_EQ(Count(QStringLiteral("select count(*) from GROUP_QUESTIONS_LINK where GROUP_QUESTIONS_PKEY = ?"),
                    {links[0].value(1)}),
              2);
}

// The insurance log is written entry by entry and has no way to change one. Two entries for the
// same booking get separate keys, and their texts are stored as given, even with a line break at
// the end.
TEST_P(VISRiskCheckBackendTest, TheInsuranceLogOnlyGrowsOneRowPerEntry)
{
    BookingInsuranceManager()->AddInsuranceHistory(QStringLiteral("B1"), QStringLiteral("Cover is refused.\r\n"),
                                                   QStringLiteral("Validate"), At(2026, 3, 5, 9, 30));
    // A minute later than the first entry, which makes the order by time in the query below
    // certain.
    BookingInsuranceManager()->AddInsuranceHistory(QStringLiteral("B1"), QStringLiteral("Damage Excess : 250.00"),
                                                   QStringLiteral("Validate : R1"), At(2026, 3, 5, 9, 31));
    const QList<QVariantList> rows =
        SelectRows(QStringLiteral("select BOOKING_INSURANCE_HISTORY_PKEY, INSURANCE_ACTION, COMMENTS from "
                                  "BOOKING_INSURANCE_HISTORY where BOOKING_NO = 'B1' order by INSURANCE_ACTION_DT"));
    ASSERT_EQ(rows.size(), 2);
    EXPECT_NE(rows[0].value(0), rows[1].value(0));
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}$"))
                    .match(rows[1].value(0).toString())
                    .hasMatch());
    EXPECT_EQ(rows[0].value(1).toString(), QStringLiteral("Validate"));
    EXPECT_EQ(rows[0].value(2).toString(), QStringLiteral("Cover is refused.\r\n"));
    // The log is listed for the booking, but a row is never changed.
    const std::unique_ptr<TBookingInsuranceHistory> history = BookingInsuranceManager()->NewHistory();
    history->LoadSingleBooking(QStringLiteral("B1"), true);
    EXPECT_EQ(history->GetDataset()->RecordCount(), 2);
    // The change can be made and posted in the loaded copy; it is Save() that refuses it. The
    // count afterwards confirms that nothing reached the table.
    history->SetComments(QStringLiteral("changed"));
    history->GetDataset()->Post();
    EXPECT_FALSE(RefusalOf([&] { history->Save(); }).isEmpty());
    EXPECT_EQ(Count(QStringLiteral("select count(*) from BOOKING_INSURANCE_HISTORY where COMMENTS = 'changed'")), 0);
    // There is one manager already, behind BookingInsuranceManager(). Constructing another raises
    // at once.
    EXPECT_EQ(RefusalOf([] { TBookingInsuranceManager second; }),
              QStringLiteral("Singleton violation for TBookingInsuranceManager"));
}

// Feeds the driver detail frame from memory tables. What counts as complete follows the Required
// flag of the fields and not a fixed list: the birth date and licence stay empty to the end, and
// the frame is complete as soon as the post code is there.
TEST_P(VISRiskCheckBackendTest, TheInsuredDriversDetailsAreCompleteOnlyWhenBoundWithTheRequiredFieldsFilled)
{
    TkbmMemTable driver, licences, occupations;
    TMemTableManager tables;
    for (const char* name : {"Name", "Contact Post Code", "INSURANCE_OCCUPATION_PKEY", "Validity Groups"})
        tables.AddFieldDef(&driver, QString::fromLatin1(name), 40, ftString);
    tables.AddFieldDef(&driver, QStringLiteral("LicenceType"), 0, ftInteger);
    tables.AddFieldDef(&driver, QStringLiteral("DOB"), 0, ftDateTime);
    tables.AddFieldDef(&driver, QStringLiteral("Date of Test"), 0, ftDateTime);
    tables.AddFieldDef(&licences, QStringLiteral("ID"), 0, ftInteger);
    tables.AddFieldDef(&licences, QStringLiteral("DESCRIPTION"), 40, ftString);
    tables.AddFieldDef(&occupations, QStringLiteral("INSURANCE_OCCUPATION_PKEY"), 40, ftString);
    tables.AddFieldDef(&occupations, QStringLiteral("OCCUPATION"), 40, ftString);
    for (TkbmMemTable* t : {&driver, &licences, &occupations})
        t->Open();
    driver.Append();
    driver.FieldByName(QStringLiteral("Name"))->SetAsString(QStringLiteral("SAM HOLLIS"));
    driver.Post();
    // Set after the row was posted with the name alone, so the table holds a row whose required
    // field is still empty. This is the state that the frame has to mark.
    driver.FieldByName(QStringLiteral("Contact Post Code"))->SetRequired(true);

    TInsuranceQuestionsUIManager manager(nullptr, ietAdditionalDriver, QStringLiteral("B1"), QStringLiteral("#C1003"),
                                         false, nullptr);
    TframeInsuranceRequiredClientDetails frame;
    frame.show();
    // An unbound frame has nothing to judge and must not report itself complete.
    EXPECT_FALSE(frame.IsComplete());
    frame.Bind(&driver, &licences, &occupations, &manager);
    // Yellow marks a required field that is empty. The validity groups are just as empty but not
    // required, and keep their normal colour.
    EXPECT_EQ(GetControlColor(frame.edtPostCode), clYellow);
    EXPECT_NE(GetControlColor(frame.edtValidityGroups), clYellow);
    EXPECT_FALSE(frame.IsComplete());
    driver.Edit();
    driver.FieldByName(QStringLiteral("Contact Post Code"))->SetAsString(QStringLiteral("NM2 4CD"));
    driver.Post();
    EXPECT_TRUE(frame.IsComplete());
    EXPECT_EQ(frame.frameQuestions->Manager(), &manager);
}

// Starts from the booking object and not from the check, and so covers the wiring between them:
// the booking finds the insurance check and the log manager through the interfaces registered
// here.
TEST_P(VISRiskCheckBackendTest, AConfirmationUnderTheSchemeQuotesInTheWindowAndTheBookingKeepsItsLog)
{
    MakeAcceptable(*this, [this](const QString& ASql) { Sql(ASql); });
    SetSetting("VIS_TYPE", QStringLiteral("2"));
    Sql(QStringLiteral("update \"Booking\" set \"Required CO Date\" = ?, \"Required CI Date\" = ?"),
        {At(2026, 3, 5).Value(), At(2026, 3, 8).Value()});
    // The vehicle row keeps days and times of day in separate columns. Together they describe the
    // same period that Load() uses, 5 March 09:30 to 8 March 09:30.
    Sql(QStringLiteral("insert into \"BookVehicle\" (\"BKVeh\", \"BookingNo\", \"RegistrationNo\", \"SeqNo\", "
                       "\"PUDate\", \"PUTime\", \"ReturnDate\", \"ReturnTime\") values ('#BV1', 'B1', 'DM24 ABC', 1, ?, "
                       "'09:30', ?, '09:30')"),
        {At(2026, 3, 5).Value(), At(2026, 3, 8).Value()});
    // Both objects are declared before the list of registrations. Destruction runs in reverse, so
    // the registrations end while the objects their lambdas refer to still exist.
    TVISBookingChecks scheme;
    TBookingInsuranceHistories manager;
    TRegistrationList registrations;
    registrations.Add(TUIManagerRegistry::Register<IBookingVIS>([&scheme] { return &scheme; }));
    registrations.Add(TUIManagerRegistry::Register<IBookingInsuranceManager>([&manager] { return &manager; }));
    TScriptedDialogPresenter presenter;
    TDialogPresenterScope scope(presenter);
    presenter.OnForm = [](TForm& AForm) {
        auto* dialog = qobject_cast<TfrmVISRiskCheck*>(&AForm);
        dialog->btnPerformRiskCheck->click();
        dialog->btnBackToBooking->click();
        return mrNone;
    };
    TCSBOOKING booking(nullptr, &m_app->Client());
    booking.getBkRecs(QStringLiteral("B1"));
    // Returns without raising although the handler goes back to the booking: a booking quote does
    // not stop the confirmation, and its history row is kept.
    booking.CheckVISInsurance(1);
    EXPECT_EQ(presenter.Forms, QStringList{QStringLiteral("frmVISRiskCheck")});
    const QList<QVariantList> rows = History();
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows[0].value(1).toInt(), 1);

    // The booking's insurance log opens through the registered manager.
    BookingInsuranceManager()->AddInsuranceHistory(QStringLiteral("B1"), QStringLiteral("ok"), QStringLiteral("Validate"),
                                                   Now());
    IBookingInsuranceHistory* log = booking.GetInsuranceHistory();
    ASSERT_NE(log, nullptr);
    // The interface does not show the dataset here, so the test casts to the class that the
    // registered manager creates. With another manager registered this cast would not be valid.
    EXPECT_EQ(static_cast<TBookingInsuranceHistory*>(log)->GetDataset()->RecordCount(), 1);
}

// Reaches the question editor from two places, the vehicle group window and the group page of the
// setup window. Both must hand over the key of the current group, "grp-lwb", and not its name
// "LWB"; the editor's label shows which of them it received.
TEST_P(VISRiskCheckBackendTest, GroupQuestionsOfTheVehicleGroupWindowOpenTheEditorOnTheGroupsKey)
{
    TGroupQuestionsEditor questions;
    const TRegistration registration =
        TUIManagerRegistry::Register<IGroupInsuranceQuestions>([&questions] { return &questions; });
    TScriptedDialogPresenter presenter;
    TDialogPresenterScope scope(presenter);
    QString label;
    presenter.OnForm = [&label](TForm& AForm) {
        if (auto* window = qobject_cast<TfrmGroupQuestions*>(&AForm))
            label = window->lblLinked->text();
        return mrCancel;
    };
    std::unique_ptr<TVehicleGroup> groups(TVehicleGroupManager::GetInstance()->NewVehicleGroup());
    groups->LoadAllVehicleGroups(true);
    // Makes LWB the current row of the shared dataset. The window and the page both take the group
    // from there, so this choice has to come before they are built.
    ASSERT_TRUE(groups->GetDataset()->Locate(QStringLiteral("Group"), QStringLiteral("LWB")));
    TfrmViewGroup form(groups.get(), nullptr, nullptr);
    ASSERT_TRUE(form.btnGroupQuestions->isEnabled());
    form.btnGroupQuestions->click();
    EXPECT_EQ(presenter.Forms, QStringList{QStringLiteral("frmGroupQuestions")});
    EXPECT_EQ(label, QStringLiteral("Questions for Group grp-lwb. These questions will be asked at Check Out."));

    // The setup window's group page reaches the same editor.
    TframeVehicleGroups page;
    page.Init(groups.get(), nullptr, nullptr);
    ASSERT_FALSE(page.btnGroupQuestions->isHidden());
    // Cleared so that the text found after the second click can only come from the second window.
    label.clear();
    page.btnGroupQuestions->click();
    EXPECT_EQ(presenter.Forms.size(), 2);
    EXPECT_EQ(label, QStringLiteral("Questions for Group grp-lwb. These questions will be asked at Check Out."));
}


// Sends a referral, a termination and a green card to the built-in insurer and reads back the
// messages it has kept. The steps depend on one another: the termination needs the policy that the
// check-out quote and its referral have put in force.
TEST_P(VISRiskCheckBackendTest, TheBuiltInInsurerTakesReferralsTerminationsAndGreenCardsAndKeepsThem)
{
    MakeAcceptable(*this, [this](const QString& ASql) { Sql(ASql); });
    TVISRiskCheck& check = Load(2);
    check.PerformRiskCheck(0);
    check.CompleteReferral(QStringLiteral("POL1"), true, Currency());
    TVISRiskCheck ending;
    // The ending check was not loaded; the booking number is enough for it to find the policy. The
    // final cost is the 33.75 of the quote, which the referral kept because its rate was zero.
    EXPECT_EQ(ending.TerminateInsurance(QStringLiteral("B1")), Currency(33.75));
    const auto application = NewGreenCardApplication();
    application->Rental().SetBookingNo(QStringLiteral("B1"));
    EXPECT_EQ(VIS_ServiceHelper()->SendGreenCardData(application->XML()).toList().value(0), QVariant(true));
    const QList<QVariantList> kept = SelectRows(QStringLiteral(
        "select FUNCTION_NAME, BOOKING_NO, POLICY_PKEY from VIS_INSURER_MESSAGES order by RECEIVED_DT, FUNCTION_NAME"));
    QStringList functions;
    for (const QVariantList& row : kept) {
        functions << row.value(0).toString();
        EXPECT_EQ(row.value(1).toString(), QStringLiteral("B1"));
    }
    // Messages received at the same moment could come in either order, so the names are sorted
    // before they are compared. The quote itself is not in the list; three functions are kept
    // here.
    functions.sort();
    EXPECT_EQ(functions, (QStringList{"CONST_VISHIRE_SEND_REFERRAL_BACK_DATED_CHECKOUT_RESULT",
                                      "CONST_VISHIRE_SEND_TERMINATION_INSURANCE_INSTRUCTION_XML",
                                      "VISHIRE_SEND_GREENCARD_DATA"}));
    // Ended as the scheme answered: type 4, the referral's policy number kept.
    const QList<QVariantList> policy = SelectRows(
        QStringLiteral("select BOOKING_VIS_HISTORY_TYPE, POLICY_NO from BOOKING_VIS_HISTORY where "
                       "BOOKING_VIS_HISTORY_PKEY = ?"),
        {check.PolicyPkey()});
    ASSERT_EQ(policy.size(), 1);
    EXPECT_EQ(policy[0].value(0).toInt(), 4);
    EXPECT_EQ(policy[0].value(1).toString(), QStringLiteral("POL1"));
}

// Runs every VISRiskCheckBackendTest once on SQLite and once on PostgreSQL, so the SQL in those
// tests has to suit both. Tests of VISInsurerDoubleTest are plain fixtures and are not repeated
// per database.
INSTANTIATE_TEST_SUITE_P(Backends, VISRiskCheckBackendTest,
                         testing::Values(TSqlBackend::SQLite, TSqlBackend::PostgreSQL), BackendName);
