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
        double Pickup, Return;
    } cases[] = {{"OK", true, 45999.25, 46005.75}, {"Cancel", false, 46000.375, 46004.5}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        m_presenter.OnForm = [&](TForm& AForm) {
            auto& window = static_cast<TfrmPUReturnEdit&>(AForm);
            EXPECT_EQ(window.dtPickupDate->DateValue(), 46000);
            EXPECT_EQ(window.edtPickupTime->time(), QTime(9, 0));
            EXPECT_EQ(window.edtReturnTime->time(), QTime(12, 0));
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

} // namespace
