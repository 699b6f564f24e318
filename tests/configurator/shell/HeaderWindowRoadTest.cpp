// The project header window ("Параметры пректа", the floating inspector)
// over the real kernel: it shows the open project's header record, so it
// goes when that record does (the project closed, or another opened in its
// place), and a click where its rows were reads nothing freed.
#include "configurator/shell/MainForm.h"
#include "configurator/shell/ProjectCommands.h"
#include "configurator/shell/RecentFiles.h"
#include "configurator/windows/InspectorGrid.h"
#include "configurator/windows/InspectorWindows.h"
#include "configurator/windows/ObjInspect.h"
#include "support/ProgramWindowTest.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QPointer>

#include <functional>

namespace zo::configurator {
namespace {

class HeaderWindowRoad : public test::ProgramWindowTest {
protected:
    void SetUp() override {
        ProgramWindowTest::SetUp();
        createProgram();
        form->show();
        form->FormShow();
        ASSERT_TRUE(form->Session().Bound());
        // Nothing of the examples is saved as they go.
        ui.answer = platform::Answer::No;
    }
    // The place of a project in the File menu's list of closed projects.
    static int recentTag(const std::string& name) {
        for (int tag = 0; tag < 10; ++tag)
            if (GetRecentFile(platform::RegistryRoot::CurrentUser, kClosedProjectsKey, tag).find(name) != std::string::npos)
                return tag;
        return -1;
    }
    TInspectorWindows& inspectors() { return form->EditingPanels()->Inspectors(); }

    // The header window of the open project, shown by the Project menu's command.
    TObjInspect* showHeader() {
        form->Action("ProjectParam")->trigger();
        test::pumpFor(std::chrono::milliseconds(50));
        return inspectors().Floating();
    }
    // A press on the value cell of every row the window has (its rows hold
    // the header's fields: the IP among them).
    static void pressEveryRow(TObjInspect& window) {
        const TInspectorGrid& g = window.Grid();
        for (int row = 0; row < 12; ++row) {
            const QPoint at(g.NameWidth + 20, g.CaptionHeight() + 1 + row * g.RowHeight() + g.RowHeight() / 2);
            window.FormMouseMove(at);
            window.FormMouseDown(at);
        }
    }
};

TEST_F(HeaderWindowRoad, GoesWithTheProjectWhoseHeaderItShows) {
    struct Route {
        const char* name;
        std::function<void()> leave;
        const char* openAfter;  // the project open afterwards; nullptr: none
    };
    const Route routes[] = {
        {"Закрыть проект", [this] { form->Action("CloseProject")->trigger(); }, nullptr},
        // The File menu's list of closed projects opens one in place of the open one.
        {"another project opened from the recent list", [this] { form->ProjectCommands().FastOpenPrjClick(recentTag("AvrDemo")); },
         "AvrDemo"},
    };
    // AvrDemo is in the list of closed projects.
    open(program + "/Project/AvrDemo.hc");
    form->Action("CloseProject")->trigger();
    for (const Route& route : routes) {
        SCOPED_TRACE(route.name);
        open(program + "/Project/ExamplePLC.hc");
        ASSERT_EQ(form->Session().Name(), "ExamplePLC");
        QPointer<TObjInspect> window = showHeader();
        ASSERT_TRUE(window);
        ASSERT_TRUE(window->isVisible());
        ASSERT_FALSE(window->Items().empty());
        // Reading the rows works while the project is open.
        pressEveryRow(*window);

        route.leave();
        EXPECT_EQ(form->Session().Name().toStdString(), route.openAfter ? route.openAfter : "");
        test::pumpFor(std::chrono::milliseconds(50));
        EXPECT_TRUE(window.isNull() || window->Items().empty()) << "the window still shows the header that went";
        // Whatever is left of it reads nothing that went with the project.
        if (window) pressEveryRow(*window);

        // The command shows the header of the project open now, in a new window.
        if (route.openAfter) {
            TObjInspect* again = showHeader();
            ASSERT_NE(again, nullptr);
            EXPECT_TRUE(again->isVisible());
            EXPECT_FALSE(again->Items().empty());
            pressEveryRow(*again);
            form->Action("CloseProject")->trigger();
            EXPECT_EQ(inspectors().Floating(), nullptr);
        }
    }
}

}  // namespace
}  // namespace zo::configurator
