// Windows fitted into the room they have and placed beside what they tell about.
#include "configurator/windows/WindowFit.h"

#include <gtest/gtest.h>

namespace zo::configurator {
namespace {

TEST(WindowFit, AWindowIsCutToTheAreaAndMovedBackInOnlyWhenItDoesNotFit) {
    const QRect work(0, 0, 1024, 738);  // a 1024 x 768 screen less a 30-pixel panel
    struct Case {
        const char* what;
        QRect window, fitted;
    };
    const Case cases[] = {
        {"fits: left alone", {100, 50, 640, 360}, {100, 50, 640, 360}},
        {"at the edge: left alone", {384, 378, 640, 360}, {384, 378, 640, 360}},
        {"stored maximized on a larger screen", {0, 0, 1068, 727}, {0, 0, 1024, 727}},
        {"taller than the area and below it", {600, 84, 280, 894}, {600, 0, 280, 738}},
        {"past the right and bottom edges", {900, 700, 300, 200}, {724, 538, 300, 200}},
        {"left of and above the area", {-250, -40, 300, 200}, {0, 0, 300, 200}},
        {"larger both ways, far off", {3000, 2000, 2000, 1000}, {0, 0, 1024, 738}},
    };
    for (const Case& c : cases) EXPECT_EQ(FitIntoArea(c.window, work), c.fitted) << c.what;
    // An area that is not there yet changes nothing.
    EXPECT_EQ(FitIntoArea(QRect(5, 5, 2000, 2000), QRect()), QRect(5, 5, 2000, 2000));
    // An area of its own offset (the second screen, a work area below a top panel).
    EXPECT_EQ(FitIntoArea(QRect(1500, 0, 400, 300), QRect(1600, 24, 1280, 1000)), QRect(1600, 24, 400, 300));
}

TEST(WindowFit, APictureGoesBesideItsBlockRightWhereThereIsRoomElseLeft) {
    const QRect screen(0, 0, 1024, 768);
    // A row of the library at the left of the screen: right of it, top edges level.
    EXPECT_EQ(PlaceBeside(QRect(0, 200, 240, 18), QSize(300, 200), screen), QRect(248, 200, 300, 200));
    // A block near the right edge: left of it.
    EXPECT_EQ(PlaceBeside(QRect(900, 300, 60, 40), QSize(300, 200), screen), QRect(592, 300, 300, 200));
    // A block near the bottom: moved up so that the whole picture shows.
    EXPECT_EQ(PlaceBeside(QRect(100, 700, 60, 40), QSize(300, 200), screen), QRect(168, 568, 300, 200));
    // A picture wider than the room on either side still starts on the screen.
    EXPECT_EQ(PlaceBeside(QRect(400, 10, 1, 1), QSize(900, 100), screen), QRect(0, 10, 900, 100));
}

}  // namespace
}  // namespace zo::configurator
