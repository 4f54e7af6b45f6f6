/*
 * Runs RejectCResBooking three times on a booking whose stored state starts as CENTRAL/P, while a
 * form handler fills in the rejection window and presses OK. The database keeps its contents
 * between the runs, so the two cases that must change nothing come first and the one that rejects
 * comes last. After each run the test compares the refusal, the last message and the stored
 * status, and the closing queries look at the action row that was written.
 */
#include "BookingScreensFixture.h"
#include "LookupCache.h"

#include "Source/booking-screens/UfrmBookingCResAction.h"
#include "memtable/Field.h"
#include "middleware/mwClientQuery.h"
#include "ui/DBCtrls.h"

namespace {

// B1 offered to this site by central reservations, rejected through the real "Rejection Reasons".
class RejectionReasonsTest : public BookingScreensTest
{
protected:
    void SetUp() override
    {
        BookingScreensTest::SetUp();
        Exec(QStringLiteral(
            "update \"Booking\" set \"Status\" = 'CENTRAL', \"CResAssignStatus\" = 'P', \"CResBooking\" = -1"));
        Exec(QStringLiteral("update \"BookVehicle\" set \"Status\" = 'CENTRAL'"));
        m_cache = std::make_unique<TLookupCache>(&m_app->Client(), QStringLiteral("NTH"));
    }
    void TearDown() override
    {
        // The cache was built on m_app's client, so it goes before the base class tears down.
        m_cache.reset();
        BookingScreensTest::TearDown();
    }
    std::unique_ptr<TLookupCache> m_cache;
};

TEST_F(RejectionReasonsTest, OkNeedsAReasonAndTheUsersPasswordAndStoresWhoRejectedAndWhy)
{
    struct TCase
    {
        const char* Name;
        const char* Reason; // empty: none chosen
        const char* User;   // empty: the password is refused
        const char* Message;
        const char* After;
    };
    const TCase cases[] = {
        {"no reason", "", "U9", "Check Mandatory Fields\r\n\r\nReason", "CENTRAL/P"},
        {"a refused password", "cr-2", "", "Cannot proceed. Password not found", "CENTRAL/P"},
        {"a reason and a password", "cr-2", "U9", "", "CENTRAL/R"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        m_presenter.Messages.clear();
        m_presenter.OnForm = [&](TForm& AForm) {
            auto* window = dynamic_cast<TfrmBookCresAction*>(&AForm);
            // A different form is cancelled, which makes the run fail its expectations instead of
            // using a wrong cast.
            if (!window)
                return mrCancel;
            EXPECT_EQ(window->Caption(), QStringLiteral("Rejection Reasons"));
            EXPECT_EQ(window->dedBookingNo->text(), QStringLiteral("B1"));
            if (*c.Reason)
                window->cbReason->SetKeyValue(QString::fromLatin1(c.Reason));
            // Replaces the password prompt: the returned text is the user who is recorded, so "U9"
            // ends up in ACTIONED_BY.
            window->Authenticate = [&] { return QString::fromLatin1(c.User); };
            // The picture is taken before OK, so it shows the chosen reason. The cases share one
            // path, and the last one's picture remains.
            if (const QString path = qEnvironmentVariable("QUORVEL_REJECTION_SCREENSHOT"); !path.isEmpty()) {
                window->show();
                EXPECT_TRUE(window->grab().save(path));
            }
            window->OK();
            // A refused OK leaves the window open; the user then gives up.
            return window->ModalResult() == mrOk ? mrOk : mrCancel;
        };
        auto dm = Loaded();
        const QString refusal = RefusalOf([&] { dm->RejectCResBooking(); });
        // Both failing cases end in the same refusal because the window is given up; the message
        // tells them apart.
        EXPECT_EQ(refusal, *c.Message ? QStringLiteral("Cancelled rejection") : QString()) << refusal.toStdString();
        EXPECT_EQ(LastMessage().toStdString(), std::string(c.Message));
        EXPECT_EQ(Value(QStringLiteral("select \"Status\" || '/' || \"CResAssignStatus\" from \"Booking\"")),
                  QString::fromLatin1(c.After));
    }
    // One row after three runs also proves that the two refused attempts wrote none.
    EXPECT_EQ(Value(QStringLiteral("select count(*) from BOOK_CRES_ACTION where BOOKING_NO = 'B1'")),
              QStringLiteral("1"));
    EXPECT_EQ(Value(QStringLiteral(
                  "select REPLY_ACTION || ' ' || ACTIONED_BY from BOOK_CRES_ACTION where BOOKING_NO = 'B1'")),
              QStringLiteral("cr-2 U9"));
}

} // namespace
