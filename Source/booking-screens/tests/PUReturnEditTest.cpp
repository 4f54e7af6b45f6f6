/*
 * Drives the dialog for the pick-up and return moments through the presenter's form hook, which
 * plays the user. EditPickupAndReturn takes both moments by reference, fills the controls from
 * them and writes back on an accepted OK. The hook edits the controls, clicks a button and returns
 * the window's modal result.
 */
#include "BookingScreensFixture.h"

#include "Source/booking-screens/UfrmPUReturnEdit.h"
#include "Source/controls/uQuorvelButton.h"
#include "ui/StdCtrls.h"

#include <QTimeEdit>

namespace {

using PUReturnEditTest = BookingScreensTest;

TEST_F(PUReturnEditTest, TheDialogShowsBothMomentsAndHandsBackTheEditedOnesOnlyOnOk)
{
    const struct
    {
        const char* Name;
        bool Ok;
        // Whole days plus a fraction of a day: 46000.375 is 9:00 on day 46000, since 0.375 * 24 =
        // 9. The edits give 45999.25 for 6:00 and 46005.75 for 18:00.
        double Pickup, Return;
    } cases[] = {{"OK", true, 45999.25, 46005.75}, {"Cancel", false, 46000.375, 46004.5}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        m_presenter.OnForm = [&](TForm& AForm) {
            auto& window = static_cast<TfrmPUReturnEdit&>(AForm);
            EXPECT_EQ(window.dtPickupDate->DateValue(), 46000);
            EXPECT_EQ(window.edtPickupTime->time(), QTime(9, 0));
            EXPECT_EQ(window.edtReturnTime->time(), QTime(12, 0));
            // The same edits are made before Cancel too; otherwise unchanged moments would prove
            // nothing.
            window.dtPickupDate->SetDateValue(45999);
            window.edtPickupTime->setTime(QTime(6, 0));
            window.dtReturnDate->SetDateValue(46005);
            window.edtReturnTime->setTime(QTime(18, 0));
            (c.Ok ? window.btnOK : window.btnCancel)->click();
            return window.ModalResult();
        };
        TDateTime pickup(46000.375), back(46004.5);
        EXPECT_EQ(TPUReturnEditDialog::GetInstance()->EditPickupAndReturn(pickup, back), c.Ok);
        EXPECT_DOUBLE_EQ(pickup.Value(), c.Pickup);
        EXPECT_DOUBLE_EQ(back.Value(), c.Return);
    }
}

// A return before the pick-up is refused and the dialog stays open; the caller's moments are
// kept. The same moment for both passes.
TEST_F(PUReturnEditTest, AReturnBeforeThePickupIsRefused)
{
    // The pick-up stays at 9:00 on day 46000, so 8:59 that day is one minute too early and 9:00 is
    // the earliest return accepted.
    const struct
    {
        const char* Name;
        double ReturnDay;
        QTime ReturnTime;
        bool Accepted;
    } cases[] = {{"a day before", 45999, QTime(12, 0), false},
                 {"a minute before", 46000, QTime(8, 59), false},
                 {"the same minute", 46000, QTime(9, 0), true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        m_presenter.Messages.clear();
        m_presenter.OnForm = [&](TForm& AForm) {
            auto& window = static_cast<TfrmPUReturnEdit&>(AForm);
            window.dtReturnDate->SetDateValue(c.ReturnDay);
            window.edtReturnTime->setTime(c.ReturnTime);
            window.btnOK->click();
            // After a refused OK the result is still mrNone, meaning the dialog has not closed.
            // Cancel then ends it, so the call returns false.
            const TModalResult result = window.ModalResult();
            if (result == mrNone)
                window.btnCancel->click();
            return window.ModalResult();
        };
        TDateTime pickup(46000.375), back(46004.5);
        EXPECT_EQ(TPUReturnEditDialog::GetInstance()->EditPickupAndReturn(pickup, back), c.Accepted);
        EXPECT_EQ(m_presenter.Messages.isEmpty(), c.Accepted);
        if (!c.Accepted) {
            EXPECT_EQ(m_presenter.Messages.last().Text,
                      QStringLiteral("Return Date/Time cannot be before the Pickup Date/Time"));
            // Checked for refusals alone, because the accepted row changes the return to
            // 46000.375.
            EXPECT_DOUBLE_EQ(back.Value(), 46004.5);
        }
        EXPECT_DOUBLE_EQ(pickup.Value(), 46000.375);
    }
}

} // namespace
