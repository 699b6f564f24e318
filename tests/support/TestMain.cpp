// Test main: Qt's offscreen platform, one QApplication, no person ever asked,
// and the user's state folder (where recovery copies may go) one of the run's own.
#include <gtest/gtest.h>

#include <QApplication>
#include <QTemporaryDir>

#include <cstdlib>
#include <optional>

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    ::testing::InitGoogleTest(&argc, argv);
    QApplication app(argc, argv);
    // A process a death test starts afresh keeps its parent's.
    std::optional<QTemporaryDir> state;
    if (!qEnvironmentVariableIsSet("ZO_TEST_STATE_HOME")) {
        state.emplace();
        if (!state->isValid()) return 1;
        qputenv("XDG_STATE_HOME", state->path().toUtf8());
        qputenv("ZO_TEST_STATE_HOME", state->path().toUtf8());
    }
    return RUN_ALL_TESTS();
}
