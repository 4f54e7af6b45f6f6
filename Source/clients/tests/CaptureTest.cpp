#include "Source/clients/uDragBox.h"

#include <gtest/gtest.h>

namespace {

TEST(CaptureTest, TheCropBoxStaysWholeInsideThePhotoAtEveryEdge)
{
    const QSize photo(245, 220);
    TDragBox box(photo);
    EXPECT_EQ(box.Centre(), QPoint(-1, -1));
    const struct
    {
        QPoint Pressed;
        QPoint Centre;
    } cases[] = {
        {{0, 0}, {65, 73}},     {{245, 220}, {180, 147}}, {{-40, 500}, {65, 147}},
        {{300, -3}, {180, 73}}, {{120, 100}, {120, 100}},
    };
    for (const auto& c : cases) {
        box.MoveTo(c.Pressed.x(), c.Pressed.y());
        EXPECT_EQ(box.Centre(), c.Centre) << c.Pressed.x() << "," << c.Pressed.y();
        EXPECT_TRUE(QRect(QPoint(0, 0), photo).contains(box.Rect())) << c.Pressed.x() << "," << c.Pressed.y();
        EXPECT_EQ(box.Rect().size(), QSize(130, 146));
    }
    // A press that clamps to the same centre needs no redraw.
    EXPECT_FALSE(box.MoveTo(120, 100));
    box.Reset();
    EXPECT_EQ(box.Rect(), QRect(QPoint(-1, -1), QPoint(-1, -1)));
}

TEST(CaptureTest, ASelectionDrawnRightToLeftIsNormalisedAtTwelveToEleven)
{
    const QSize video(320, 240);
    const struct
    {
        QPoint Start;
        QPoint Mouse;
        QRect Selected;
    } cases[] = {
        {{100, 10}, {45, 50}, QRect(45, 10, 55, 60)},
        {{45, 10}, {100, 200}, QRect(45, 10, 55, 60)},
        {{50, 20}, {72, 20}, QRect(50, 20, 22, 24)},
    };
    for (const auto& c : cases) {
        TGrabberSelection selection;
        selection.Start(c.Start);
        selection.MoveTo(c.Mouse, video);
        EXPECT_EQ(selection.Rect(), c.Selected) << c.Mouse.x();
        EXPECT_LT(selection.Rect().left(), selection.Rect().right());
        EXPECT_LT(selection.Rect().top(), selection.Rect().bottom());
    }
    // Outside the video the selection stays as it was.
    TGrabberSelection selection;
    selection.Start({10, 10});
    selection.MoveTo({21, 10}, video);
    selection.MoveTo({400, 10}, video);
    EXPECT_EQ(selection.Rect(), QRect(10, 10, 11, 12));
}

} // namespace
