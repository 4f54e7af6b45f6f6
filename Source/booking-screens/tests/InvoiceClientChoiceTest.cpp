/*
 * Follows the choice of an invoice client through the booking data module to the saved row. A
 * picker double returns the client number set for each case, SelectInvoiceClient takes it over,
 * and the getters must then describe that client. The cases share one loaded booking and build on
 * each other, so their order matters.
 */
#include "BookingModuleFixture.h"

#include "BookingClientsDouble.h"
#include "Source/uimanagers/uQuorvelUIManager.h"

#include <QScopeGuard>

namespace {

class InvoiceClientChoiceTest : public BookingModuleTest
{};

TEST_F(InvoiceClientChoiceTest, TheChosenClientIsInvoicedAndNamedUntilAnotherIsChosen)
{
    Exec(QStringLiteral(
        "insert into \"Client\" (\"Client No\", \"Name\", \"Client Type\") values ('#C2', 'Fleet Payer Ltd', 'C')"));
    Exec(QStringLiteral(
        "insert into \"Client\" (\"Client No\", \"Name\", \"Client Type\") values ('#C3', 'Bo Payer', 'P')"));
    // Declared before the registration and therefore destroyed after it, so the registry does not
    // hold a factory returning a picker that is gone.
    TBookingClientsDouble picker;
    const TRegistration bookingClientsRegistration =
        TUIManagerRegistry::Register<IBookingClients>([&] { return &picker; });
    auto dm = Loaded();
    struct TCase
    {
        const char* Name;
        QString Chosen;
        bool Changed;
        QString InvoiceClient, InvoiceName, InvoiceType;
    };
    // An empty choice returns false and leaves the key empty, while name and type fall back to the
    // hirer. " #C2 " is stored trimmed, as "#C2".
    const TCase cases[] = {
        {"none chosen: the hirer", QString(), false, QString(), QStringLiteral("Ada Hirer"), QStringLiteral("P")},
        {"another client", QStringLiteral(" #C2 "), true, QStringLiteral("#C2"), QStringLiteral("Fleet Payer Ltd"),
         QStringLiteral("C")},
        // The name read for the earlier choice is not kept for the new one.
        {"a third client", QStringLiteral("#C3"), true, QStringLiteral("#C3"), QStringLiteral("Bo Payer"),
         QStringLiteral("P")},
    };
    for (const TCase& c : cases) {
        picker.Chosen = c.Chosen;
        EXPECT_EQ(dm->SelectInvoiceClient(), c.Changed) << c.Name;
        EXPECT_EQ(dm->GetInvoiceClientPkey(), c.InvoiceClient) << c.Name;
        EXPECT_EQ(dm->GetInvoiceClientName(), c.InvoiceName) << c.Name;
        EXPECT_EQ(dm->GetInvoiceClientType(), c.InvoiceType) << c.Name;
    }
    ASSERT_TRUE(dm->SaveBooking());
    // The last case chose #C3, so that is the key the save must write.
    EXPECT_EQ(Value(QStringLiteral("select invoice_client_pkey from \"Booking\" where \"Booking No\" = 'B1'")),
              QStringLiteral("#C3"));
}

} // namespace
