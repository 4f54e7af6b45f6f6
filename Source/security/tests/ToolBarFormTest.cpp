/*
 * Checks the geometry of the toolbar form with a content widget and an opened side bar, and that
 * its first button hides the form.
 */
#include "Source/security/UfrmToolBarForm.h"

#include "ui/Bars.h"
#include "ui/SideBar.h"

#include <QApplication>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>

TEST(ToolBarFormTest, TheToolBarSitsAboveTheContentAndTheSideBar)
{
    TfrmToolBarForm form;
    auto* layout = new QVBoxLayout(&form);
    auto* content = new QWidget(&form);
    layout->addWidget(content);
    form.show();
    QApplication::setActiveWindow(&form);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&form));

    EXPECT_EQ(form.Caption(), QStringLiteral("Toolbar Form"));
    EXPECT_EQ(form.ToolBar1->geometry(), QRect(0, 0, form.width(), 52));
    // The toolbar fills rows 0 to 51, so the content may start at 52 at the earliest.
    EXPECT_GE(content->geometry().top(), 52);
    form.ToggleSideBar();
    EXPECT_EQ(form.dxSideBar1->geometry().top(), 52);
    // QRect::bottom() is top plus height minus 1, hence the - 1.
    EXPECT_EQ(form.dxSideBar1->geometry().bottom(), form.height() - 1);

    form.ToolButton1Click();
    EXPECT_FALSE(form.isVisible());
}
