/*
 * Opens the rate selection window on a booking whose tariff is changed per case and clicks Select
 * or Cancel. The modal result and SelectedRate are then compared with the rates query that the
 * booking's data module holds.
 */
#include "BookingModuleFixture.h"

#include "Source/booking-screens/UfrmSelectRate.h"
#include "memtable/Field.h"
#include "middleware/mwClientQuery.h"
#include "ui/DataGrid.h"

#include <QPushButton>

namespace {

class SelectRateTest : public BookingModuleTest
{};

TEST_F(SelectRateTest, SelectClosesWithTheChosenRateOnlyOverARate)
{
    struct TCase
    {
        const char* Name;
        const char* TariffNo;
        bool Cancel;
        TModalResult Result;
        bool RateChosen;
    };
    const TCase cases[] = {
        {"rates of the booking's group", "tf-std-a", false, mrOk, true},
        {"cancelled", "tf-std-a", true, mrCancel, false},
        {"no rates", "no-such-tariff", false, mrNone, false},
    };
    for (const TCase& c : cases) {
        Exec(QStringLiteral("update \"Booking\" set \"Tariff No Used\" = '%1'").arg(QString::fromLatin1(c.TariffNo)));
        auto dm = Loaded();
        TfrmSelectRate window(dm.get());
        TMWClientQuery* rates = dm->qryGroupRates();
        ASSERT_TRUE(rates->Active()) << c.Name;
        // "no rates" is the one case with neither a chosen rate nor a cancel, so it alone expects
        // an empty query.
        EXPECT_EQ(rates->IsEmpty(), !c.RateChosen && !c.Cancel) << c.Name;
        // Starting from mrNone lets the last case show that Select over an empty list leaves the
        // window open.
        window.SetModalResult(mrNone);
        if (c.Cancel) {
            window.btnCancel->click();
        } else {
            // Moves the cursor to the last rate, so the result is tested against the row the user
            // stands on.
            if (!rates->IsEmpty())
                rates->Last();
            window.btnSelect->click();
        }
        EXPECT_EQ(window.ModalResult(), c.Result) << c.Name;
        if (c.RateChosen) {
            EXPECT_EQ(window.SelectedRate(), rates->FieldByName(QStringLiteral("Rate"))->AsString()) << c.Name;
            EXPECT_FALSE(window.SelectedRate().isEmpty()) << c.Name;
        }
    }
}

} // namespace
