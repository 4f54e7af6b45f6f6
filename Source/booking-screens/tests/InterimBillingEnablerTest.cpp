/*
 * Exercises the window that enables interim billing, from the search through the selection to the
 * conversion service and back to the list. Search fills the manager's query, the grid selection
 * picks rows from it, and Convert asks for confirmation, sends the booking numbers and reports the
 * outcome. The first test runs the service against the seeded fleet, the second replaces it to see
 * what is sent, and the last checks a text rule by itself. Since a conversion removes a booking
 * from the list, the steps of the first test build on one another and must stay in order.
 */
#include "BookingModuleFixture.h"
#include "TestSecurityManager.h"

#include "AppServer/AppServer.h"
#include "AppServer/ServiceRegistry.h"
#include "Common/qmSecurityManager.h"
#include "Source/booking-screens/fBookingInterimBillingEnabler.h"
#include "Source/booking-screens/uBookingInterimBillingEnablerManager.h"
#include "Source/booking-screens/uBookingInterimBillingEnablerServiceHelper.h"
#include "Source/criteria/uQuorvelClientCriteria.h"
#include "Source/criteria/uQuorvelCriteriaSets.h"
#include "memtable/Field.h"
#include "middleware/mwClientQuery.h"
#include "ui/DataGrid.h"

namespace {

// Adds the demonstration fleet, a test security manager and the search criteria to the booking
// fixture, and answers the window's messages by itself.
class InterimBillingEnablerTest : public BookingModuleTest
{
protected:
    void SetUp() override
    {
        // The base fixture comes first because the seeding needs the server in m_app that it
        // provides.
        BookingModuleTest::SetUp();
        m_app->Server().SeedDemoFleet();
        TTestSecurityManager::Install();
        RegisterQuorvelCriteriaUnit();
        RegisterBookingInterimBillingEnablerCriteria();
        m_presenter.OnMessage = [this](const TMessageRequest& ARequest) {
            Messages << ARequest.Text;
            // A message offering Yes is a question and gets Answer, which a test can switch
            // between calls; the others are plain notices and get OK. Both kinds end up in
            // Messages in the order shown.
            return ARequest.Buttons.Contains(mbYes) ? Answer : mrOk;
        };
    }
    void TearDown() override
    {
        // The helper is a shared instance, so it is freed here rather than carried into the next
        // test. The base fixture is taken down last, the reverse of SetUp.
        TBookingInterimBillingEnablerServiceHelper::FreeInstance();
        UnregisterQuorvelCriteriaUnit();
        FreeSecurityManager();
        BookingModuleTest::TearDown();
    }

    // Keeps just the numbers starting with DL, so other seeded bookings do not disturb the
    // comparisons. The order is that of the query, and the query is left at its end.
    static QStringList Listed(TfrmBookingInterimBillingEnabler& AWindow)
    {
        QStringList numbers;
        TMWClientQuery* q = AWindow.Manager()->Query();
        for (q->First(); !q->Eof(); q->Next())
            if (q->FieldByName(QStringLiteral("Booking No"))->AsString().startsWith(QLatin1String("DL")))
                numbers.append(q->FieldByName(QStringLiteral("Booking No"))->AsString());
        return numbers;
    }
    // Gives the row index that the grid selection and CellText take, or -1 when the booking is not
    // listed. Look it up afresh after a search or conversion, since the rows may have moved.
    int Row(TfrmBookingInterimBillingEnabler& AWindow, const QString& ABookingNo)
    {
        TMWClientQuery* q = AWindow.Manager()->Query();
        for (int i = 0; i < q->RecordCount(); ++i)
            if (q->RowValue(i, q->FieldByName(QStringLiteral("Booking No"))).toString() == ABookingNo)
                return i;
        return -1;
    }
    // The listed bookings' schedules; the demonstration hire DB1001 has one of its own.
    QString Schedules()
    {
        return Value(QStringLiteral(
            "select count(*) from schedule where RELATED_ITEM_TYPE = 'BOOKING' and RELATED_ITEM_ID like 'DL%'"));
    }

    QStringList Messages;
    TModalResult Answer = mrYes;
};

TEST_F(InterimBillingEnablerTest, TheOpenBookingsWithoutAScheduleAreListedAndConverted)
{
    TfrmBookingInterimBillingEnabler window;
    EXPECT_EQ(window.StatusText(), QStringLiteral("  0 Bookings To Be Converted Found"));
    window.Search();
    const QStringList open{QStringLiteral("DL2001"), QStringLiteral("DL2002"), QStringLiteral("DL2003"),
                           QStringLiteral("DL2009"), QStringLiteral("DL2010")};
    EXPECT_EQ(Listed(window), open);
    // The status text counts the whole result, including bookings that Listed filters out, so the
    // number is taken from the query instead of being written as 5.
    const int all = window.Manager()->Query()->RecordCount();
    EXPECT_EQ(window.StatusText(), QStringLiteral("  %1 Bookings To Be Converted Found").arg(all));
    EXPECT_FALSE(window.pnlSearch->isVisible());
    TGridColumn* legacy = window.grdBookings->ColumnForField(QStringLiteral("PartBill"));
    EXPECT_EQ(window.grdBookings->CellText(Row(window, QStringLiteral("DL2002")), legacy), QStringLiteral("Yes"));
    EXPECT_EQ(window.grdBookings->CellText(Row(window, QStringLiteral("DL2001")), legacy), QStringLiteral("No"));

    // Nothing selected: asked, nothing sent, searched again.
    window.grdBookings->SelectRecords({});
    window.Convert();
    EXPECT_EQ(Messages,
              QStringList{QStringLiteral("Are you sure you wish to Enable Interim Billing on these Bookings?")});
    EXPECT_EQ(Schedules(), QStringLiteral("0"));
    EXPECT_EQ(Listed(window), open);

    // No stops; Yes converts the selection and the converted booking leaves the list.
    window.grdBookings->SelectRecords({Row(window, QStringLiteral("DL2002"))});
    // With No the question is still asked but no schedule may appear, so the count stays at 0
    // although a row is selected.
    Answer = mrNo;
    window.Convert();
    EXPECT_EQ(Schedules(), QStringLiteral("0"));
    Answer = mrYes;
    Messages.clear();
    window.grdBookings->SelectRecords({Row(window, QStringLiteral("DL2002"))});
    window.Convert();
    // Message 0 is the question and message 1 the outcome. value(1) gives an empty string if no
    // outcome came, so the comparison fails without reading past the end.
    EXPECT_EQ(Messages.value(1), QStringLiteral("Interim Billing Successfully Enabled"));
    EXPECT_EQ(Schedules(), QStringLiteral("1"));
    EXPECT_EQ(Listed(window), (QStringList{QStringLiteral("DL2001"), QStringLiteral("DL2003"), QStringLiteral("DL2009"),
                                           QStringLiteral("DL2010")}));

    // The search set narrows the list.
    window.Criteria()->SetItemValue(QStringLiteral("AccountNo"), QStringLiteral("#C1002"));
    // DL2001 drops out because of the account, while DL2002 had already gone through its
    // conversion.
    window.Search();
    EXPECT_EQ(Listed(window),
              (QStringList{QStringLiteral("DL2003"), QStringLiteral("DL2009"), QStringLiteral("DL2010")}));
}

// The selection goes as the quoted comma text, '#1','#2'; a false answer says the enabling failed.
TEST_F(InterimBillingEnablerTest, TheListIsSentQuotedAndARefusalIsShown)
{
    QVariantList sent;
    // Stands in for the real service: it keeps the arguments and answers false, so nothing is
    // converted and the failure message can be checked.
    m_app->Server().Services().Replace(
        QStringLiteral("BOOKING_INTERIM_BILLING_ENABLER_SERVICE"), QString(),
        [&sent](TServiceContext&, const QVariantList& AArgs) {
            sent = AArgs;
            return QVariant(QVariantList{false});
        },
        TServiceRight::AnyUser());
    TfrmBookingInterimBillingEnabler window;
    window.Search();
    window.grdBookings->SelectRecords({Row(window, QStringLiteral("DL2001")), Row(window, QStringLiteral("DL2002"))});
    Messages.clear();
    window.Convert();
    // Sorted because the test does not care in which order the selected bookings are sent.
    QStringList list = sent.value(0).toString().split(u',');
    list.sort();
    EXPECT_EQ(list, (QStringList{QStringLiteral("'DL2001'"), QStringLiteral("'DL2002'")}));
    EXPECT_EQ(Messages.value(1), QStringLiteral("Interim Billing could not be enabled for the selected bookings"));
}

TEST(InterimBillingEnablerText, LegacyPartBilledShowsYesOnlyForTrue)
{
    // Just "-1" counts as true; "1" gives No, as do "0" and an empty value.
    const std::pair<const char*, const char*> cases[] = {{"-1", "Yes"}, {"0", "No"}, {"", "No"}, {"1", "No"}};
    for (const auto& [value, text] : cases)
        EXPECT_EQ(TfrmBookingInterimBillingEnabler::LegacyPartBilledText(QString::fromLatin1(value)),
                  QString::fromLatin1(text))
            << value;
}

} // namespace
