/*
 * Drives the delivery and collection window through its own widgets, saves the booking, and reads
 * the vehicle row back with SQL. The cases share one row, so each first resets it and then loads a
 * booking module of its own. What is checked is that the two flags follow the comments, and that
 * the copy button fills the collection side from the delivery side.
 */
#include "BookingModuleFixture.h"

#include "Source/booking/UfrmDelCol.h"
#include "memtable/Field.h"
#include "middleware/mwClientQuery.h"

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

namespace {

using BookingDeliveryCollectionTest = BookingModuleTest;

TEST_F(BookingDeliveryCollectionTest, TheWindowWritesBothAddressesAndTheFlagsFollowTheComments)
{
    struct TCase
    {
        const char* Name;
        const char* Delivery; // comments typed
        const char* Collection;
        bool CopyToCollection;
        // A set flag is stored as -1. "-1|0||" reads as delivery on, collection off, no collection
        // address.
        const char* Stored;        // Delivery, Collection, collection line 1 and postcode as saved
        bool StartFlagged = false; // the row had both, with comments
    };
    const TCase cases[] = {
        {"delivery only", "Leave at gate", "", false, "-1|0||"},
        {"copied to the collection", "Leave at gate", "", true, "-1|-1|1 High St|NR1 1AA"},
        {"blank comments are no delivery", "   ", "Ring first", false, "0|-1||"},
        {"both comments cleared", "", "", false, "0|0||", true},
    };
    for (const TCase& c : cases) {
        Exec(QStringLiteral(
            "update \"BookVehicle\" set \"Delivery\" = 0, \"Collection\" = 0, \"Delivery Comments\" = null, "
            "\"Collection Comments\" = null, COLLECTION_ADDRESS_LINE_1 = null, COLLECTION_ADDRESS_POSTCODE = null"));
        if (c.StartFlagged)
            Exec(QStringLiteral(
                "update \"BookVehicle\" set \"Delivery\" = -1, \"Collection\" = -1, \"Delivery Comments\" = 'Gate', "
                "\"Collection Comments\" = 'Desk'"));
        auto dm = Loaded();
        dm->GotoFirstBookVehicle();
        TfrmDelCol form(dm.get());
        form.memDeliveryComments->setPlainText(QString::fromLatin1(c.Delivery));
        form.edtDelivery[0]->setText(QStringLiteral("1 High St"));
        // The outer blanks are part of the test: the copied case expects "NR1 1AA" without them.
        form.edtDelivery[4]->setText(QStringLiteral(" NR1 1AA "));
        // Either the copy or the typing fills the collection comments, so the copied case shows
        // what the button alone does.
        if (c.CopyToCollection)
            form.btnCopyToCollection->click();
        else
            form.memCollectionComments->setPlainText(QString::fromLatin1(c.Collection));
        form.btnOK->click();
        EXPECT_EQ(form.ModalResult(), mrOk) << c.Name;
        // The result is read from the database, so the window's changes have to be saved first.
        dm->SaveBooking();
        EXPECT_EQ(
            Value(QStringLiteral(
                "select \"Delivery\" || '|' || \"Collection\" || '|' || coalesce(COLLECTION_ADDRESS_LINE_1, '') || '|' "
                "|| coalesce(COLLECTION_ADDRESS_POSTCODE, '') from \"BookVehicle\" where \"BKVeh\" = 'V1'")),
            QString::fromLatin1(c.Stored))
            << c.Name;
    }
}

} // namespace
