/*
 * Tests the two billing lists, schedules due and last billed up to, and the rule that decides
 * whether a schedule will run. The fixture puts one booking on hire with three billing schedules,
 * chosen so that the lists agree on two and differ on the third. The tests then check the rule
 * alone, the rows and counts after a search, and the reset of selected schedules.
 */
#include "BookingScreensFixture.h"

#include "Source/billing/uSchedule.h"
#include "Source/booking-screens/fBillingScheduleList.h"
#include "Source/booking-screens/uBillingDueListForm.h"
#include "Source/criteria/uQuorvelCriteriaSets.h"
#include "Source/criteria/uQuorvelClientCriteria.h"
#include "memtable/Field.h"
#include "middleware/mwClientQuery.h"
#include "ui/DataGrid.h"

#include <QAction>
#include <QLabel>

namespace {

class BillingDueListsTest : public BookingScreensTest
{
protected:
    // S1 is in range and runs. S2 differs from it only in state 5, on hold. S3 has next date
    // 60040, later than the return on 60030, which matters to the due list but not to the last
    // billed list.
    void SetUp() override
    {
        BookingScreensTest::SetUp();
        RegisterQuorvelCriteriaUnit();
        // The lists take bookings on hire or returned, so without this status the searches would
        // find nothing.
        Exec(QStringLiteral("update \"Booking\" set \"Status\" = 'ON HIRE' where \"Booking No\" = 'B1'"));
        // B1 is due back on day 60030.
        for (const auto& [id, state, due, next] :
             {std::tuple{"S1", 3, 60010, 60020}, std::tuple{"S2", 5, 60010, 60020}, std::tuple{"S3", 3, 60010, 60040}})
            Exec(QStringLiteral(
                     "insert into schedule (SCHEDULE_ID, SCHEDULE_STATE, SCHEDULE_DATE, NEXT_DATE, RELATED_ITEM_ID, "
                     "RELATED_ITEM_TYPE, SCHEDULE_TYPE) values ('%1', %2, %3, %4, 'B1', 'BOOKING', 'BILLING')")
                     .arg(QString::fromLatin1(id))
                     .arg(state)
                     .arg(due)
                     .arg(next));
    }
    void TearDown() override
    {
        // Undoes the registration made in SetUp, before the base fixture is torn down.
        UnregisterQuorvelCriteriaUnit();
        BookingScreensTest::TearDown();
    }
    // Collects the answers by schedule ID, so the comparison does not depend on row order. Leaves
    // the query at its end.
    static QMap<QString, QString> WillRunByID(TBillingDueListForm& AList)
    {
        QMap<QString, QString> result;
        TMWClientQuery* q = AList.Schedules()->GetQuery();
        for (q->First(); !q->Eof(); q->Next())
            result.insert(q->FieldByName(QStringLiteral("SCHEDULE_ID"))->AsString(),
                          q->FieldByName(QStringLiteral("WILL_RUN"))->AsString());
        return result;
    }
};

// Calls the static rule directly with plain dates, without a list or a search. TestNext tells
// whether the next date counts too.
TEST_F(BillingDueListsTest, WillRunRules)
{
    const TDateTime checkIn(60030);
    // The last two cases share state and dates, and 60040 is after the check-in on 60030: the
    // answer is NO with TestNext and YES without. A due date equal to the check-in day still runs,
    // while 60031 does not.
    const struct
    {
        const char* Case;
        int State;
        double Due, Next;
        bool TestNext;
        const char* Expected;
    } cases[] = {
        {"scheduled in range", 3, 60010, 60020, true, "YES"},
        {"on hold", 5, 60010, 60020, true, "NO"},
        {"closed", 6, 60010, 60020, false, "NO"},
        {"event error", 7, 60010, 60020, false, "NO"},
        {"due after the check-in", 3, 60031, 60032, false, "NO"},
        {"due on the check-in day", 4, 60030, 60030, true, "YES"},
        {"next date after the check-in, due list", 3, 60010, 60040, true, "NO"},
        {"next date after the check-in, last billed list", 3, 60010, 60040, false, "YES"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(TBillingDueListForm::WillRun(c.State, TDateTime(c.Due), TDateTime(c.Next), checkIn, c.TestNext),
                  QString::fromLatin1(c.Expected))
            << c.Case;
}

TEST_F(BillingDueListsTest, BothListsShowWillRunAndTheirCounts)
{
    TfrmBillingScheduleList due;
    EXPECT_EQ(due.StatusText(0), QStringLiteral("  Billing Delay Offset: 0 Days"));
    // Before the first search the count already reads zero.
    EXPECT_EQ(due.StatusText(1), QStringLiteral("  0 Bookings Due To Be Billed Found"));
    due.Search();
    // S3 is NO here and YES in the other list, from the same database row.
    EXPECT_EQ(WillRunByID(due), (QMap<QString, QString>{{"S1", "YES"}, {"S2", "NO"}, {"S3", "NO"}}));
    EXPECT_EQ(due.StatusText(1), QStringLiteral("  3 Bookings Due To Be Billed Found"));

    TfrmLastBilledUpToList lastBilled;
    lastBilled.Search();
    EXPECT_EQ(WillRunByID(lastBilled), (QMap<QString, QString>{{"S1", "YES"}, {"S2", "NO"}, {"S3", "YES"}}));
    EXPECT_EQ(lastBilled.StatusText(0), QStringLiteral("  3 Bookings Last Billed Up To Found"));

    // The schedules stay as they are; changing the booking's status alone empties the list on the
    // next search.
    Exec(QStringLiteral("update \"Booking\" set \"Status\" = 'BOOKING' where \"Booking No\" = 'B1'"));
    lastBilled.Search();
    EXPECT_EQ(lastBilled.StatusText(0), QStringLiteral("  0 Bookings Last Billed Up To Found"))
        << "only bookings on hire or returned";
}

TEST_F(BillingDueListsTest, ResetSendsTheSelectedSchedulesQuoted)
{
    TfrmBillingScheduleList due;
    due.Search();
    EXPECT_FALSE(due.actReset->isEnabled()) << "nothing selected";
    due.grdSchedules->SelectAll();
    // Called directly so the action's state is brought up to date with the new selection before it
    // is checked.
    due.UpdateResetAction();
    EXPECT_TRUE(due.actReset->isEnabled());
    // Each ID carries its own quotes. Sorting removes any dependence on the order of selection.
    QStringList ids = due.SelectedScheduleIDs().split(u',');
    ids.sort();
    EXPECT_EQ(ids, (QStringList{QStringLiteral("'S1'"), QStringLiteral("'S2'"), QStringLiteral("'S3'")}));
    // Answers Yes to a message that offers it and OK to others, so Reset runs through without a
    // user.
    m_presenter.OnMessage = [](const TMessageRequest& ARequest) {
        return ARequest.Buttons.Contains(mbYes) ? mrYes : mrOk;
    };
    due.Reset();
    ASSERT_FALSE(m_presenter.Messages.isEmpty());
    EXPECT_EQ(m_presenter.Messages.last().Text, QStringLiteral("Billing Schedules Reset"));
    // All three schedules end in state 2, including S2, which started on hold.
    EXPECT_EQ(Value(QStringLiteral("select count(*) from schedule where SCHEDULE_STATE = 2")), QStringLiteral("3"));
}

} // namespace
