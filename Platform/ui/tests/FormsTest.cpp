/*
 * Checks how a form handles keys and how controls are ordered for tabbing. Key tests send events
 * through QTest to a form that records what its hooks receive, then compare the recorded lists.
 * Tab order tests compare path strings, which sort controls across nested parents, and the control
 * that a search along those paths finds.
 */
#include "ui/Controls.h"
#include "ui/Forms.h"
#include "ui/PageControl.h"

#include <QApplication>
#include <QLineEdit>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>

namespace {

// Test form whose hooks note what reaches them; a test fills Swallow with the keys the form should
// keep from the control.
class TKeyForm : public TForm
{
public:
    QList<int> Seen;
    QList<int> Swallow;
    QList<int> HotKeys;

protected:
    void FormKeyDown(int& key, Qt::KeyboardModifiers) override
    {
        // Noted before the swallow check, so Seen also holds the keys that are then set to 0. The
        // key is passed by reference, and 0 stops it from going on to the control.
        Seen.append(key);
        if (Swallow.contains(key))
            key = 0;
    }
    void HotKey(int id) override
    {
        HotKeys.append(id);
        TForm::HotKey(id);
    }
};

} // namespace

TEST(KeyPreview, FormSeesKeysBeforeTheControlOnce)
{
    TKeyForm form;
    auto* layout = new QVBoxLayout(&form);
    auto* edit = new QLineEdit(&form);
    layout->addWidget(edit);
    form.Swallow = {Qt::Key_F5};

    QTest::keyClick(edit, Qt::Key_A);
    EXPECT_TRUE(form.Seen.isEmpty()) << "key preview is off by default";

    form.SetKeyPreview(true);
    QTest::keyClick(edit, Qt::Key_B);
    QTest::keyClick(edit, Qt::Key_F5); // swallowed: the edit never sees it
    QTest::keyClick(edit, Qt::Key_F6); // the edit ignores it and Qt passes it to the parents
    // F6 passes the form twice, once as preview and once when the edit hands it up, yet must be
    // listed once.
    EXPECT_EQ(form.Seen, (QList<int>{Qt::Key_B, Qt::Key_F5, Qt::Key_F6}));
    // The "a" was typed while preview was off and the "b" while it was on; both reach the edit.
    EXPECT_EQ(edit->text(), QStringLiteral("ab"));

    QTest::keyClick(&form, Qt::Key_F6); // a key aimed at the form itself
    EXPECT_EQ(form.Seen.size(), 4);
}

TEST(KeyPreview, KeysOfAnotherWindowAreNotSeen)
{
    TKeyForm form;
    form.SetKeyPreview(true);
    QWidget other;
    auto* edit = new QLineEdit(&other);
    QTest::keyClick(edit, Qt::Key_A);
    EXPECT_TRUE(form.Seen.isEmpty());
}

TEST(HotKeys, ApplicationShortcutReachesTheWindowAndIsExclusive)
{
    TKeyForm form;
    form.show();
    QApplication::setActiveWindow(&form);
    // Shortcuts depend on the active window, so the test stops here if activation fails.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
    EXPECT_TRUE(form.RegisterHotKey(1, QKeySequence(Qt::ALT | Qt::Key_F12)));

    TKeyForm second;
    // The id differs, so it is the key combination that is already taken. It becomes free again
    // once the first form unregisters it.
    EXPECT_FALSE(second.RegisterHotKey(7, QKeySequence(Qt::ALT | Qt::Key_F12)));

    QTest::keyClick(&form, Qt::Key_F12, Qt::AltModifier);
    EXPECT_EQ(form.HotKeys, QList<int>{1});

    EXPECT_TRUE(form.UnregisterHotKey(1));
    EXPECT_FALSE(form.IsHotKeyRegistered(1));
    EXPECT_TRUE(second.RegisterHotKey(7, QKeySequence(Qt::ALT | Qt::Key_F12)));
}

TEST(TabPath, ParentsOrderComesFirst)
{
    TForm form;
    auto* first = new QLineEdit(&form);    // 0
    auto* pages = new TPageControl(&form); // 1
    TTabSheet* sheet = pages->AddPage(QStringLiteral("General"));
    auto* onSheet = new QLineEdit(sheet);
    auto* last = new QLineEdit(&form); // 2
    SetTabOrder(onSheet, 3);

    EXPECT_EQ(TabPath(first), QStringLiteral("000"));
    EXPECT_EQ(TabPath(last), QStringLiteral("002"));
    EXPECT_TRUE(TabPath(onSheet).startsWith(QStringLiteral("001")));
    EXPECT_TRUE(TabPath(onSheet).endsWith(QStringLiteral("003")));
    // Three-digit parts make text order match number order: "010" sorts after "002", while a plain
    // "10" would sort before "2". Here "000" comes before "001" with its nested parts, and that
    // before "002".
    EXPECT_GT(TabPath(onSheet), TabPath(first));
    EXPECT_LT(TabPath(onSheet), TabPath(last));
}

TEST(TabPath, PagesFollowTheirIndexWhicheverIsShown)
{
    TForm form;
    auto* pages = new TPageControl(&form);
    auto* onFirst = new QLineEdit(pages->AddPage(QStringLiteral("One")));
    auto* onSecond = new QLineEdit(pages->AddPage(QStringLiteral("Two")));
    form.show();
    for (int shown : {0, 1}) {
        pages->SetActivePageIndex(shown); // showing a page raises it among its siblings
        // If the path followed the sibling order, raising page 0 would place it after page 1 and
        // turn this comparison round.
        EXPECT_LT(TabPath(onFirst), TabPath(onSecond)) << "page " << shown << " shown";
    }
}

TEST(TabPath, NextAndPreviousWrapAround)
{
    TForm form;
    QList<QLineEdit*> edits;
    for (int i = 0; i < 4; ++i)
        edits.append(new QLineEdit(&form));
    // Leaves out edits[1], so the search must skip it, and can also start from a control that does
    // not match itself.
    const auto marked = [&](QWidget* w) { return w == edits[0] || w == edits[2] || w == edits[3]; };

    EXPECT_EQ(FindNextByTabPath(&form, edits[0], true, marked), edits[2]);
    EXPECT_EQ(FindNextByTabPath(&form, edits[1], true, marked), edits[2]);
    EXPECT_EQ(FindNextByTabPath(&form, edits[3], true, marked), edits[0]) << "wraps to the first";
    EXPECT_EQ(FindNextByTabPath(&form, edits[2], false, marked), edits[0]);
    EXPECT_EQ(FindNextByTabPath(&form, edits[0], false, marked), edits[3]) << "wraps to the last";
    // With no match the search must end with null after going round, not keep wrapping.
    EXPECT_EQ(FindNextByTabPath(&form, edits[0], true, [](QWidget*) { return false; }), nullptr);
}
