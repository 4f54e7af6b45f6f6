/*
 * Sends the check-in and final-invoice calls through the client and compares what the server
 * stored with what the client asked for or kept. Each test first moves the fixture's rows into the
 * state the call needs, then reads the tables directly, so an error in packing or in reading the
 * reply shows up as a wrong row, number or return code.
 */
#include "BookingModuleFixture.h"

#include "Source/booking/uBooking_ServiceHelper.h"
#include "memtable/Field.h"
#include "middleware/mwClientQuery.h"

// The client's booking calls as it packs them, answered by the real server and read back by
// the client.

TEST_F(BookingModuleTest, TheCheckInListsThePackedClientSendsAreTheRowsTheServerChecksIn)
{
    Exec(QStringLiteral("update \"Booking\" set \"Status\" = 'FINALISED' where \"Booking No\" = 'B1'"));
    Exec(QStringLiteral("update \"BookVehicle\" set \"Status\" = 'FINALISED' where \"BKVeh\" = 'V1'"));
    // A quote inside a value must survive the packing.
    Exec(
        QStringLiteral("insert into \"Booking\" (\"Booking No\", \"Status\", \"Client No\", \"InvoiceSite\") values "
                       "('O''B', 'FINALISED', '#C1', 'HQ')"));
    Exec(QStringLiteral(
        "insert into \"BookVehicle\" (\"BKVeh\", \"BookingNo\", \"SeqNo\", \"Status\", \"RegistrationNo\") "
        "values ('VO''B', 'O''B', 1, 'FINALISED', 'DM24 ABC')"));
    // B2 is FINALISED like the others, so only its absence from the lists keeps it from being
    // checked in.
    Exec(
        QStringLiteral("insert into \"Booking\" (\"Booking No\", \"Status\", \"Client No\", \"InvoiceSite\") values "
                       "('B2', 'FINALISED', '#C1', 'HQ')"));

    // The lists carry the plain keys, O'B with a single quote; the doubled quotes in the SQL
    // around this call are only SQL escaping.
    BookingServiceHelper()->CheckInFinaliseBooking({QStringLiteral("B1"), QStringLiteral("O'B")},
                                                   {QStringLiteral("V1"), QStringLiteral("VO'B")});
    TBooking_ServiceHelper::FreeInstance();

    EXPECT_EQ(Value(QStringLiteral("select \"Status\" from \"Booking\" where \"Booking No\" = 'B1'")),
              QStringLiteral("CHECKED IN"));
    EXPECT_EQ(Value(QStringLiteral("select \"Status\" from \"Booking\" where \"Booking No\" = 'O''B'")),
              QStringLiteral("CHECKED IN"));
    EXPECT_EQ(Value(QStringLiteral("select \"Status\" from \"BookVehicle\" where \"BKVeh\" = 'VO''B'")),
              QStringLiteral("CHECKED IN"));
    EXPECT_EQ(Value(QStringLiteral("select \"Status\" from \"Booking\" where \"Booking No\" = 'B2'")),
              QStringLiteral("FINALISED"))
        << "a booking not named stays";
}

TEST_F(BookingModuleTest, TheFinalInvoiceTheServerMakesIsTheNumberTheBookingKeeps)
{
    auto dm = Loaded();
    // The return value is a code, not the number: 0 when the invoice was made, 1 below when there
    // is nothing to invoice. The number itself is read from the booking.
    EXPECT_EQ(dm->CreateFinalBookingInvoice(), 0);
    const QString number = dm->qryBooking()->FieldByName(QStringLiteral("FINAL_INVOICE_NO"))->AsString();
    EXPECT_FALSE(number.isEmpty());
    EXPECT_EQ(Value(QStringLiteral(
                  "select \"InvoiceNo\" from \"Invoice Header\" where \"BookingNo\" = 'B1' and \"Type\" = 3")),
              number);
    EXPECT_EQ(dm->qryBooking()->FieldByName(QStringLiteral("FINALINVOICED"))->AsString(), QStringLiteral("-1"));

    // Lines that sum to nothing: the server's error row is read as the zero sub total it is.
    Exec(QStringLiteral("update CHRGLINE set Net = 0, VAT = 0 where Booking_No = 'B1'"));
    // Undoes the first invoice on the booking, and the next two statements delete its rows, so the
    // second call starts from a booking that has no final invoice.
    Exec(QStringLiteral("update \"Booking\" set FINALINVOICED = 0, FINAL_INVOICE_NO = '' where \"Booking No\" = 'B1'"));
    Exec(QStringLiteral("delete from \"Invoice Item\" where \"BookingNo\" = 'B1'"));
    Exec(QStringLiteral("delete from \"Invoice Header\" where \"BookingNo\" = 'B1'"));
    // A new module is loaded because dm still holds the booking as invoiced.
    auto zero = Loaded();
    EXPECT_EQ(zero->CreateFinalBookingInvoice(), 1);
}
