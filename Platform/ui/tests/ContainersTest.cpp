/*
 * Checks the container widgets through their public calls, using real Qt widgets, signals and one
 * simulated mouse click. The tests share no state: each builds its widgets on the stack, drives
 * them and compares what callers would see, such as counts, captions, selection and emitted
 * signals. Within a test the steps build on one another, so their order matters.
 */
#include "ui/Bars.h"
#include "ui/LayoutGroups.h"
#include "ui/PageControl.h"
#include "ui/SideBar.h"

#include <QAction>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

TEST(PageControl, ComboFollowsAndSwitchesPages)
{
    TPageControl pages;
    pages.AddPage(QStringLiteral("General"), QStringLiteral("tsGeneral"));
    pages.AddPage(QStringLiteral("Rates"), QStringLiteral("tsRates"));
    TTabSheet* fuel = pages.AddPage(QStringLiteral("Fuel"), QStringLiteral("tsFuel"));
    EXPECT_EQ(fuel->PageIndex(), 2);
    EXPECT_EQ(fuel->Caption(), QStringLiteral("Fuel"));
    // Page 1 is made active before the combo is attached, so the later check shows that attaching
    // takes over the current page instead of starting at 0.
    pages.SetActivePageIndex(1);

    TTabSheetComboBox combo;
    combo.SetPageControl(&pages);
    ASSERT_EQ(combo.count(), 3);
    EXPECT_EQ(combo.itemText(2), QStringLiteral("Fuel"));
    EXPECT_EQ(combo.currentIndex(), 1) << "selects the active page";

    // The spy starts after the setup, so it counts only the switch made through the combo. Exactly
    // one signal also rules out an echo from the two controls updating each other.
    QSignalSpy changed(&pages, &TPageControl::Changed);
    combo.setCurrentIndex(2);
    EXPECT_EQ(pages.ActivePage(), fuel);
    EXPECT_EQ(changed.count(), 1);

    pages.SetActivePageIndex(0);
    EXPECT_EQ(combo.currentIndex(), 0);

    TPageControl other;
    other.AddPage(QStringLiteral("Only"));
    combo.SetPageControl(&other);
    EXPECT_EQ(combo.count(), 1);
    // The old control moves to page 2 while the combo lists a single page; a leftover connection
    // would disturb the index.
    pages.SetActivePageIndex(2);
    EXPECT_EQ(combo.currentIndex(), 0) << "no longer follows the previous page control";
}

TEST(LayoutGroups, ControlsEnabledRecursivelyAndItemsHide)
{
    QWidget host;
    // The group is declared after its host and so is destroyed first, before the host could delete
    // it as a child.
    TLayoutGroup group(&host, QStringLiteral("Totals"));
    auto* net = new QLineEdit;
    group.AddItem(net, QStringLiteral("Net"));
    TLayoutGroup* buttons = group.AddGroup(QString(), Qt::Horizontal);
    buttons->SetCentred(true);
    auto* save = new QPushButton(QStringLiteral("Save"));
    TLayoutItem* saveItem = buttons->AddItem(save);
    auto* gross = new QLineEdit;
    TLayoutItem* grossItem = group.AddItem(gross, QStringLiteral("Gross"));

    // save was added before gross but sits in a nested group; the list goes down into that group
    // at its place between the two edits.
    EXPECT_EQ(group.Controls(), (QList<QWidget*>{net, save, gross}));
    group.SetControlsEnabled(false);
    EXPECT_FALSE(net->isEnabled());
    EXPECT_FALSE(save->isEnabled());
    // The groups themselves stay enabled, which shows that the controls were disabled one by one
    // and not through a disabled parent.
    EXPECT_TRUE(group.isEnabled());
    EXPECT_TRUE(buttons->isEnabled());
    group.SetControlsEnabled(true);
    EXPECT_TRUE(save->isEnabled());

    // isVisible is false for any widget whose window is not shown, so without this the two checks
    // after hiding would pass whatever SetVisible did.
    host.show();
    grossItem->SetVisible(false);
    EXPECT_FALSE(gross->isVisible());
    EXPECT_FALSE(grossItem->CaptionLabel()->isVisible());
    EXPECT_EQ(grossItem->Caption(), QStringLiteral("Gross"));
    // An item added without a caption has no label at all.
    EXPECT_EQ(saveItem->CaptionLabel(), nullptr);
}

TEST(ToolBar, ButtonsInOrderWithWidthAndMenu)
{
    TToolBar bar;
    QAction close(QStringLiteral("Close"));
    QAction print(QStringLiteral("Print Diary"));
    QMenu printMenu;
    printMenu.addAction(QStringLiteral("Print Grid"));
    bar.AddToolButton(&close, 100);
    bar.AddControl(new QCheckBox(QStringLiteral("Auto Refresh")));
    bar.AddMenuButton(&print, &printMenu);
    // The check box between the two buttons is not counted, so the menu button has index 1, and
    // index 2, past the end, gives null.
    ASSERT_EQ(bar.ButtonCount(), 2);
    EXPECT_EQ(bar.Button(0)->text(), QStringLiteral("Close"));
    EXPECT_GE(bar.Button(0)->minimumWidth(), 100);
    EXPECT_EQ(bar.Button(1)->menu(), &printMenu);
    EXPECT_EQ(bar.Button(2), nullptr);

    TMenuBar menuBar;
    QMenu* file = menuBar.AddMenu(QStringLiteral("&File"), QStringLiteral("mnuFile"));
    QAction* exit = TMenuBar::AddItem(file, QStringLiteral("E&xit"), QStringLiteral("mnuExit"));
    // Finding the menu by name shows both that the name was set and that the menu is a descendant
    // of the bar.
    EXPECT_EQ(menuBar.findChild<QMenu*>(QStringLiteral("mnuFile")), file);
    EXPECT_EQ(exit->objectName(), QStringLiteral("mnuExit"));
}

TEST(SideBar, ClickSelectsRunsActionAndReportsTag)
{
    TSideBar bar;
    TSideBarGroup* vehicles = bar.AddGroup(QStringLiteral("Vehicle Reports"));
    // Being declared after the bar, the action is destroyed first; the item holds it in a
    // QPointer, which then turns null.
    QAction load(QStringLiteral("Load"));
    int loads = 0;
    QObject::connect(&load, &QAction::triggered, [&] { ++loads; });
    TSideBarItem* mot = bar.AddItem(vehicles, QStringLiteral("M.O.T. Due"), 0);
    TSideBarItem* slippage =
        bar.AddItem(vehicles, QStringLiteral("Mileage Slippage"), 17, &load, QStringLiteral("Load Layout"));
    QList<int> tags;
    QObject::connect(&bar, &TSideBar::SelectedItemChanged, [&](TSideBarItem* i) { tags.append(i->Tag()); });

    // A real click also covers the connection made in AddItem, which the direct Click call further
    // down bypasses.
    QTest::mouseClick(slippage->Button(), Qt::LeftButton);
    EXPECT_EQ(bar.SelectedItem(), slippage);
    EXPECT_EQ(loads, 1);
    EXPECT_EQ(slippage->Button()->toolTip(), QStringLiteral("Load Layout"));
    bar.Click(mot);
    // Tag 17 comes from the mouse click and 0 from the direct call. The second entry has no
    // action, so for it Click only selects and reports.
    EXPECT_EQ(tags, (QList<int>{17, 0}));
    EXPECT_FALSE(slippage->Button()->isChecked());
    EXPECT_EQ(mot->Group(), vehicles);
}
