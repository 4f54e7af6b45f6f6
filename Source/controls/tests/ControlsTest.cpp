/*
 * Tests the secured controls, message dialogs, feedback counter and menu bar with GoogleTest.
 * Rights checks go to a test security manager: a test sets Allow to choose its answer and reads
 * Asked to see which items were asked about. Dialogs go to a scripted presenter while a
 * TDialogPresenterScope is alive; it records messages and hands each form to OnForm, which can
 * press buttons and returns a modal result. Both are installed state, so fixtures and scopes put
 * them in place and remove them around each test.
 */
#include "TestSecurityManager.h"

#include "Common/qmSecurityAction.h"
#include "Source/controls/UfrmCustomDialog.h"
#include "Source/controls/UfrmExtendedInformationDlg.h"
#include "Source/controls/UfrmYesNoMessage.h"
#include "Source/controls/qmMenuBar.h"
#include "Source/controls/uFeedback.h"
#include "Source/controls/uQuorvelButton.h"
#include "Source/controls/uQuorvelCheckBox.h"
#include "Source/controls/uQuorvelMessage.h"
#include "Source/controls/uQuorvelRadioButton.h"
#include "ui/Dialogs.h"
#include "ui/Forms.h"

#include <QMenuBar>
#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

namespace {

// A window with a security identity whose record the test changes.
class TBookingWindow : public TForm, public ISecuredControl
{
public:
    QString TopicId;
    QObject* GetOwnerForm() override { return nullptr; }
    QString GetItemName() override { return QStringLiteral("frmBooking"); }
    QString GetCaption() override { return QStringLiteral("Booking"); }
    // Differs from the button's own default of 1, so IdentityFollowsTheRecordOfItsWindow can tell
    // which number it gets.
    int GetFormNumber() override { return 3; }
    QString GetFullCaption() override { return QStringLiteral("Booking"); }
    QString GetFormCaption() override { return QString(); }
    QString GetFormName() override { return QString(); }
    QString GetReference() override { return QString(); }
    QString GetTopicId() override { return TopicId; }
    QString GetTopic() override { return QStringLiteral("Booking"); }
    bool GetForceSecurity() override { return false; }
    void SetForceSecurity(bool) override {}
    bool GetForceNote() override { return false; }
    void SetForceNote(bool) override {}
    bool GetForceAudit() override { return false; }
    void SetForceAudit(bool) override {}
};

// Gives each test a newly installed security manager and a window to put controls on. The window
// is a member, so it and its child controls are destroyed after TearDown, when the manager has
// already been freed.
class SecuredControlsTest : public testing::Test
{
protected:
    void SetUp() override { security = TTestSecurityManager::Install(); }
    void TearDown() override { FreeSecurityManager(); }
    // Not owned here; FreeSecurityManager ends the manager's life, so a test must not delete it.
    TTestSecurityManager* security = nullptr;
    TBookingWindow window;
};

// Clicks the same button once refused and once allowed; only the second click may reach the Click
// signal.
TEST_F(SecuredControlsTest, ButtonActsOnlyWhenTheRightsCheckPasses)
{
    auto* button = new TQuorvelButton(&window);
    button->setObjectName(QStringLiteral("LockVehicle"));
    int clicks = 0;
    QObject::connect(button, &TQuorvelButton::Click, [&] { ++clicks; });

    security->Allow = false;
    QTest::mouseClick(button, Qt::LeftButton);
    EXPECT_EQ(clicks, 0);
    security->Allow = true;
    QTest::mouseClick(button, Qt::LeftButton);
    EXPECT_EQ(clicks, 1);
    // Both clicks are in the list, so a refused one was asked about as well. The name is the
    // window's item name, a dot and the button's object name.
    EXPECT_EQ(security->Asked,
              QStringList({QStringLiteral("frmBooking.LockVehicle"), QStringLiteral("frmBooking.LockVehicle")}));
}

// Covers the two kinds of action in turn, to show who does the rights check in each case.
TEST_F(SecuredControlsTest, ButtonWithASecuredActionLeavesTheCheckToTheAction)
{
    auto* button = new TQuorvelButton(&window);
    button->setObjectName(QStringLiteral("btnPrint"));
    auto* action = new TqmSecurityAction(&window);
    action->setObjectName(QStringLiteral("acPrint"));
    // With the action's own check switched off nobody should ask, so any entry in Asked would come
    // from the button.
    action->SetCheckSecurity(false);
    int runs = 0;
    QObject::connect(action, &QAction::triggered, [&] { ++runs; });
    button->SetAction(action);
    security->Allow = false;
    QTest::mouseClick(button, Qt::LeftButton);
    // The action runs although Allow is false, because the button left the decision to it.
    EXPECT_EQ(runs, 1);
    EXPECT_TRUE(security->Asked.isEmpty());

    // A plain action: the button asks for itself.
    auto* plain = new QAction(&window);
    // Counts into the same variable, so a total that stays at 1 shows that neither the old nor the
    // new action ran.
    QObject::connect(plain, &QAction::triggered, [&] { ++runs; });
    button->SetAction(plain);
    QTest::mouseClick(button, Qt::LeftButton);
    EXPECT_EQ(runs, 1);
    EXPECT_EQ(security->Asked, QStringList{QStringLiteral("frmBooking.btnPrint")});
}

// A refused click must not leave the control checked, whether it comes from the mouse or the
// keyboard.
TEST_F(SecuredControlsTest, RefusedCheckBoxAndRadioButtonKeepTheirState)
{
    auto* box = new TQuorvelCheckBox(&window);
    box->setObjectName(QStringLiteral("chkPaid"));
    auto* radio = new TQuorvelRadioButton(&window);
    radio->setObjectName(QStringLiteral("rbCash"));
    // The window has to be shown for the check box to take the focus that the key press below
    // needs.
    window.show();
    security->Allow = false;
    QTest::mouseClick(box, Qt::LeftButton);
    box->setFocus();
    // Space toggles a check box without a mouse click, so this route must be refused too.
    QTest::keyClick(box, Qt::Key_Space);
    QTest::mouseClick(radio, Qt::LeftButton);
    EXPECT_FALSE(box->isChecked());
    EXPECT_FALSE(radio->isChecked());
    // Checks just that questions were asked; their number and order are left open.
    EXPECT_FALSE(security->Asked.isEmpty());

    // The same clicks now succeed, which proves that the refusal, and not a missed click, kept the
    // controls unchecked above.
    security->Allow = true;
    QTest::mouseClick(box, Qt::LeftButton);
    QTest::mouseClick(radio, Qt::LeftButton);
    EXPECT_TRUE(box->isChecked());
    EXPECT_TRUE(radio->isChecked());
}

// A button takes its identity from the window it stands on and reads the window's record afresh at
// each call.
TEST_F(SecuredControlsTest, IdentityFollowsTheRecordOfItsWindow)
{
    // A panel between window and button shows that the owner form is found through more than one
    // parent. As a local it is destroyed before the window.
    QWidget panel(&window);
    auto* button = new TQuorvelButton(&panel);
    button->setObjectName(QStringLiteral("LockVehicle"));
    button->setText(QStringLiteral("Lock"));
    EXPECT_EQ(button->GetOwnerForm(), &window);
    EXPECT_EQ(button->GetFormName(), QStringLiteral("frmBooking"));
    EXPECT_EQ(button->GetFullCaption(), QStringLiteral("Lock"));
    // The suffix is added to both the item name and the caption after a dot.
    button->SetItemSuffix(QStringLiteral("2"));
    EXPECT_EQ(button->GetItemName(), QStringLiteral("LockVehicle.2"));
    EXPECT_EQ(button->GetFullCaption(), QStringLiteral("Lock.2"));
    EXPECT_EQ(button->GetFormNumber(), 1);
    // Zero means no number of its own, so the window's 3 is returned in place of the default 1.
    button->SetFormNumber(0);
    EXPECT_EQ(button->GetFormNumber(), 3);

    window.TopicId = QStringLiteral("B100");
    EXPECT_EQ(button->GetTopicId(), QStringLiteral("B100"));
    // Changing the topic after the first read would expose a button that had kept "B100".
    window.TopicId = QStringLiteral("B200");
    EXPECT_EQ(button->GetTopicId(), QStringLiteral("B200"));
}

// Setting the colour alone decides theme awareness, and it can be switched back on.
TEST(QuorvelButtonTest, IsThemeAwareExactlyWithTheButtonFaceColour)
{
    TQuorvelButton button;
    button.SetColor(clYellow);
    EXPECT_FALSE(button.ThemeAware());
    button.SetColor(clBtnFace);
    EXPECT_TRUE(button.ThemeAware());
}

// Checks which button is preselected for each set, and the dialog type of the two shortcuts.
TEST(QuorvelMessageTest, DefaultButtons)
{
    TScriptedDialogPresenter presenter;
    TDialogPresenterScope scope(presenter);
    TQuorvelMessage::MessageDlg(QStringLiteral("q"), mtConfirmation, mbYesNoCancel);
    TQuorvelMessage::MessageDlg(QStringLiteral("q"), mtWarning, mbAbortRetryIgnore);
    TQuorvelMessage::MessageDlg(QStringLiteral("q"), mtConfirmation, mbOKCancel);
    TQuorvelMessage::ShowError(QStringLiteral("bad"));
    TQuorvelMessage::ShowInformation(QStringLiteral("fyi"));
    // An ASSERT, because the lines below index the list and must not run when it is shorter.
    ASSERT_EQ(presenter.Messages.size(), 5);
    EXPECT_EQ(presenter.Messages[0].DefaultResult, mrYes);
    EXPECT_EQ(presenter.Messages[1].DefaultResult, mrRetry);
    EXPECT_EQ(presenter.Messages[2].DefaultResult, mrOk);
    EXPECT_EQ(presenter.Messages[3].DlgType, mtError);
    EXPECT_EQ(presenter.Messages[3].Buttons, TMsgDlgButtons{mbOK});
    EXPECT_EQ(presenter.Messages[4].DlgType, mtInformation);
}

// The position is corrected whenever a bound or the position itself is set, and listeners hear of
// the correction.
TEST(FeedbackTest, KeepsThePositionInsideItsBoundsAndReportsInOrder)
{
    QList<TFeedbackChange> changes;
    TFeedback feedback([&](QObject*, TFeedbackChange change) { changes << change; });
    feedback.SetMax(10);
    feedback.SetPosition(8);
    // Drops the changes from the set-up, so the list compared below holds just those of SetMax(5).
    changes.clear();
    feedback.SetMax(5);
    EXPECT_EQ(feedback.Position(), 5);
    // The position falls from 8 to 5 and is reported before the new maximum.
    EXPECT_EQ(changes, (QList<TFeedbackChange>{fcPositionChanged, fcMaxChanged}));
    feedback.SetMin(7);
    EXPECT_EQ(feedback.Position(), 5); // raised to 7, then lowered to the maximum
    feedback.SetMin(0);
    feedback.SetPosition(-3);
    // The value -3 is raised to the minimum of 0.
    EXPECT_EQ(feedback.Position(), 0);
    for (int i = 0; i < 9; ++i)
        feedback.StepIt();
    // Nine steps from 0 are more than enough to reach 5, where the position has to stop.
    EXPECT_EQ(feedback.Position(), 5);
}

// The dialogs contain secured buttons, so a security manager must be installed before one is
// clicked.
class MessageFormsTest : public testing::Test
{
protected:
    void SetUp() override { TTestSecurityManager::Install(); }
    void TearDown() override { FreeSecurityManager(); }
    TScriptedDialogPresenter presenter;
};

TEST_F(MessageFormsTest, YesNoAnswersTrueOnlyForYes)
{
    TDialogPresenterScope scope(presenter);
    presenter.OnForm = [](TForm& form) {
        auto* yesNo = qobject_cast<TfrmYesNoMessage*>(&form);
        EXPECT_EQ(yesNo->Question(), QStringLiteral("Delete it?"));
        QTest::mouseClick(yesNo->btnYes, Qt::LeftButton);
        // The script gives no result of its own, so a true answer can come only from the pressed
        // button.
        return mrNone;
    };
    EXPECT_TRUE(AskYesNo(QStringLiteral("Delete it?")));
    // Closes the form without pressing a button, which must count as "No".
    presenter.OnForm = [](TForm&) { return mrCancel; };
    EXPECT_FALSE(AskYesNo(QStringLiteral("Delete it?")));
}

// The first button carries 6, so that result shows the caption and the result were paired by
// position.
TEST_F(MessageFormsTest, CustomDialogAnswersThePressedButtonsResult)
{
    TDialogPresenterScope scope(presenter);
    QStringList names;
    presenter.OnForm = [&](TForm& form) {
        const auto buttons = form.findChildren<TQuorvelButton*>();
        for (auto* b : buttons)
            names << b->objectName();
        QTest::mouseClick(buttons.first(), Qt::LeftButton);
        // With mrNone returned here, the 6 expected below must have been set by the click.
        return mrNone;
    };
    EXPECT_EQ(ShowCustomDialog(QStringLiteral("Choose"), QStringLiteral("Which?"),
                               {QStringLiteral("Save Now"), QStringLiteral("Later")}, {6, 2}),
              6);
    // Object names are the captions without spaces, in the order the buttons were added.
    EXPECT_EQ(names, QStringList({QStringLiteral("SaveNow"), QStringLiteral("Later")}));
    // One caption against two results is refused with an exception before a dialog appears.
    EXPECT_THROW(ShowCustomDialog(QStringLiteral("c"), QStringLiteral("m"), {QStringLiteral("A")}, {1, 2}), Exception);
}

// Pairs a missing log with a visible Cancel, and an existing log with a hidden one.
TEST_F(MessageFormsTest, ExtendedInformationShowsViewLogOnlyForAnExistingLog)
{
    TDialogPresenterScope scope(presenter);
    QTemporaryDir dir;
    const QString log = dir.filePath(QStringLiteral("post.log"));
    QFile file(log);
    // Opening for writing creates the file; it stays empty, as its existence is all the dialog
    // looks at.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    struct
    {
        QString Path;
        bool Cancel;
        bool ViewLog;
    } cases[] = {
        {dir.filePath(QStringLiteral("missing.log")), true, false},
        {log, false, true},
    };
    for (const auto& c : cases) {
        bool viewLog = false;
        bool cancel = false;
        QString details;
        presenter.OnForm = [&](TForm& form) {
            auto* dialog = qobject_cast<TfrmExtendedInformationDlg*>(&form);
            EXPECT_EQ(TfrmExtendedInformationDlg::Instance(), dialog);
            // isHidden reports the button's own setting, whereas isVisible would also be false
            // while the dialog is not on screen.
            viewLog = !dialog->btnViewLog->isHidden();
            cancel = !dialog->btnCancel->isHidden();
            details = dialog->memExtraInfo->toPlainText();
            return mrOk;
        };
        EXPECT_EQ(ShowExtendedInformationDlg(QStringLiteral("Posted"), {QStringLiteral("a"), QStringLiteral("b")},
                                             c.Cancel, c.Path),
                  mrOk);
        EXPECT_EQ(viewLog, c.ViewLog);
        EXPECT_EQ(cancel, c.Cancel);
        EXPECT_EQ(details, QStringLiteral("a\nb"));
    }
    // The last dialog is destroyed by now, so its destructor must have cleared the pointer.
    EXPECT_EQ(TfrmExtendedInformationDlg::Instance(), nullptr);
}

// Swaps a menu of five entries for one of two.
TEST(QmMenuBarTest, OneButtonPerTopLevelMenu)
{
    QMenuBar five;
    for (int i = 0; i < 5; ++i)
        five.addMenu(QStringLiteral("Menu %1").arg(i));
    QMenuBar two;
    two.addMenu(QStringLiteral("File"));
    two.addMenu(QStringLiteral("Help"));
    TqmMenuBar bar;
    bar.SetMenu(&five);
    EXPECT_EQ(bar.ButtonCount(), 5);
    bar.SetMenu(&two);
    // A bar that kept its old buttons would have seven here. ASSERT stops before Button(1) is read
    // from a bar of the wrong size.
    ASSERT_EQ(bar.ButtonCount(), 2);
    EXPECT_EQ(bar.Button(1)->text(), QStringLiteral("Help"));
}

} // namespace
