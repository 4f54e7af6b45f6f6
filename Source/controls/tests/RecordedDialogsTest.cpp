/*
 * Checks the answer and the recorded text of message boxes against a table of button sets and
 * answer modes. Each case builds a recorder in a block of its own, sends two boxes through the
 * global presenter, and then looks at which presenter is in force after the block.
 */
#include "RecordedDialogs.h"

#include "ui/Dialogs.h"

#include <gtest/gtest.h>

namespace {

// Makes the protected Messages readable and takes over the constructor, so a test can hold the
// layer as a plain object.
class TRecorder : public TRecordedDialogs
{
public:
    using TRecordedDialogs::TRecordedDialogs;
    using TRecordedDialogs::Messages;
};

TMessageRequest Box(const QString& AText, TMsgDlgButtons AButtons)
{
    TMessageRequest request;
    request.Text = AText;
    request.Buttons = AButtons;
    return request;
}

// Each box is recorded and answered OK, or Yes where the box offers Yes when so made; the
// presenter is in force only while the fixture lives.
TEST(RecordedDialogsTest, BoxesAreRecordedAndAnsweredAsTheFixtureWasMade)
{
    struct TCase
    {
        const char* Name;
        TRecordedDialogs::TAnswer Answer;
        TMsgDlgButtons Buttons;
        TModalResult Expected;
    };
    const TCase cases[] = {
        {"OK box", TRecordedDialogs::TAnswer::Ok, TMsgDlgButtons{mbOK}, mrOk},
        {"Yes/No box answered OK", TRecordedDialogs::TAnswer::Ok, mbYesNo, mrOk},
        {"Yes/No box answered Yes", TRecordedDialogs::TAnswer::YesWhereOffered, mbYesNo, mrYes},
        {"no Yes offered", TRecordedDialogs::TAnswer::YesWhereOffered, mbOKCancel, mrOk},
    };
    // Compared by address, which tells whether the same presenter object is back in force.
    TDialogPresenter* before = &DialogPresenter();
    for (const TCase& c : cases) {
        {
            TRecorder dialogs(c.Answer);
            EXPECT_NE(&DialogPresenter(), before) << c.Name;
            EXPECT_EQ(DialogPresenter().ShowMessageBox(Box(QStringLiteral("first"), c.Buttons)), c.Expected) << c.Name;
            // A second box shows that texts are appended in order, not replaced.
            DialogPresenter().ShowMessageBox(Box(QStringLiteral("second"), c.Buttons));
            EXPECT_EQ(dialogs.Messages, QStringList({QStringLiteral("first"), QStringLiteral("second")})) << c.Name;
        }
        EXPECT_EQ(&DialogPresenter(), before) << c.Name;
    }
}

} // namespace
