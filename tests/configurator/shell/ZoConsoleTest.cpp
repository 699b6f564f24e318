// The console runner against the tests' own console tool (tools/consoletool.cpp).
#include "configurator/shell/ZoConsole.h"

#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <QDir>

#include <chrono>
#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

using namespace zo::configurator;
using zo::test::cp;

namespace {

// One record for each call to the log callback. The defaulted equality lets whole vectors be
// compared in EXPECT_EQ.
struct LogLine {
    std::string text;
    int level;
    bool operator==(const LogLine&) const = default;
};

// gtest uses this to print values when a check fails. The level is shown as a number.
void PrintTo(const LogLine& line, std::ostream* os) { *os << int(line.level) << " " << zo::test::utf(line.text); }

// A function-local static is used because captureLog is a plain function pointer with no context.
// SetUp empties it before each fixture test.
std::vector<LogLine>& logged() {
    static std::vector<LogLine> lines;
    return lines;
}

// The text is copied into a std::string, so the caller's buffer need not outlive the call.
void captureLog(const char* text, uint8_t level) { logged().push_back({text, level}); }

const std::string kTool = std::string(ZO_TOOLS_DIR) + "/consoletool";

class ConsoleRunner : public ::testing::Test {
protected:
    // The limits are saved here and restored in TearDown. A test that calls SetConsoleLimits
    // therefore does not affect the tests after it.
    void SetUp() override {
        logged().clear();
        saved_ = ConsoleLimits();
    }
    void TearDown() override { SetConsoleLimits(saved_); }

    int run(const std::string& arguments, const char* folder = nullptr) {
        // The tool's path is quoted so that any spaces in it stay one word of the command line.
        return RunConsoleProcess(folder, ("\"" + kTool + "\" " + arguments).c_str(), captureLog);
    }

    // The tool under another name in a folder of its own, so a command line can
    // name it as the build steps name their tools.
    std::string toolAs(const std::string& name) {
        // copy_file with default options throws if the file already exists, so each name can be
        // used once per test.
        const std::string path = dir_.file(name);
        std::filesystem::copy_file(kTool, path);
        return path;
    }

    zo::test::TempDir dir_;
    TConsoleLimits saved_;
};

// The levels are 5 for error, 3 for warning, 2 for info and 1 for none. A marker counts in any
// case, but only when a colon follows it at once. "errors:" and "warning :" do not count. When a
// line has both markers, error wins.
TEST(ConsoleLineLevel, MarkersGiveLevelsInAnyCase) {
    const struct {
        const char* line;
        int level;
    } cases[] = {
        {"main.asm(3): error: unknown instruction", 5},
        {"WARNING: register r16 redefined", 3},
        {"Warning: x and then Error: y", 5},
        {"info: 12 words", 2},
        {"Info:", 2},
        {"errors: 0", 1},
        {"no marker at all", 1},
        {"warning : blank before the colon", 1},
    };
    for (const auto& c : cases) EXPECT_EQ(ConsoleLineLevel(c.line), c.level) << c.line;
}

// Spaces and tabs separate words and quotes group them. A doubled quote inside quotes gives one
// quote, and "" gives an empty word. Backslashes are kept, even one just before a closing quote.
TEST(SplitCommandLine, QuotesGroupWordsAndBackslashesStay) {
    const struct {
        const char* line;
        std::vector<std::string> words;
    } cases[] = {
        {"Utility\\Kelvart.exe -o=U\\Configuration.inc C\\p.cfg",
         {"Utility\\Kelvart.exe", "-o=U\\Configuration.inc", "C\\p.cfg"}},
        {"  tool\t\"a b\"  -o \"N.hex\" ", {"tool", "a b", "-o", "N.hex"}},
        {"tool -o=\"my folder\\x.inc\" \"\"", {"tool", "-o=my folder\\x.inc", ""}},
        {"tool \"say \"\"hi\"\"\" \"C:\\dir\\\"", {"tool", "say \"hi\"", "C:\\dir\\"}},
        {"", {}},
    };
    for (const auto& c : cases) EXPECT_EQ(SplitCommandLine(c.line), c.words) << c.line;
}

TEST_F(ConsoleRunner, LogsTheProcessLineThenOutputThenErrorLinesWithTheirLevels) {
    const std::string tool = toolAs("avrasm2");
    // The copy has no ".exe", yet the line names avrasm2.exe. The log must show that name, first
    // the process line at level 2, then standard output lines, then standard error lines, each
    // with its level.
    const std::string line = tool + ".exe \"err=E1 error: bad\" " + cp("\"out=Вывод в UTF-8\"") +
                             " \"out=O1%r%nO2%rwarning: O3%n%n%rInfo: O4%e\"";
    EXPECT_EQ(RunConsoleProcess(nullptr, line.c_str(), captureLog), kConsoleRan);
    const std::vector<LogLine> expected{
        {"Process: " + line, 2},
        {cp("avrasm2.exe> Вывод в UTF-8"), 1},
        {"avrasm2.exe> O1", 1},
        {"avrasm2.exe> O2", 1},
        {"avrasm2.exe> warning: O3", 3},
        {"avrasm2.exe> Info: O4", 2},
        {"avrasm2.exe> E1 error: bad", 5},
    };
    EXPECT_EQ(logged(), expected);
}

TEST_F(ConsoleRunner, AMegabyteOnStandardErrorBeforeAnyOutputDoesNotHang) {
    // The first limit is in milliseconds, as the 2000 giving "2 с" below shows. The second is a
    // byte cap, here large enough to keep the whole megabyte.
    SetConsoleLimits({20000, 16 * 1024 * 1024});
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(run("errbytes=1048576 out=done"), kConsoleRan);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(15));
    // 1048576 bytes in 100-byte lines make (1048576 + 99) / 100 = 10486 lines. The process line
    // and "done" are added to these. The last line holds 1048576 % 100 = 76 characters.
    ASSERT_EQ(logged().size(), 2u + (1048576 + 99) / 100);
    EXPECT_EQ(logged()[1].text, "consoletool> done");
    EXPECT_EQ(logged().back().text, "consoletool> " + std::string(1048576 % 100, 'x'));
}

TEST_F(ConsoleRunner, AMissingProgramGivesItsCodeAndLogsNothing) {
    EXPECT_EQ(RunConsoleProcess(nullptr, (dir_.str() + "\\no-such-tool.exe out=x").c_str(), captureLog),
              kConsoleNotStarted);
    EXPECT_EQ(RunConsoleProcess(nullptr, "zo-no-such-program-anywhere", captureLog), kConsoleNotStarted);
    EXPECT_EQ(RunConsoleProcess(nullptr, "   ", captureLog), kConsoleNotStarted);
    // A null line, a blank line, a missing path and a name not on the path all give the same code.
    EXPECT_EQ(RunConsoleProcess(nullptr, nullptr, captureLog), kConsoleNotStarted);
    // A file that is there but cannot be run does not start either.
    zo::test::writeBytes(dir_.file("plain.txt"), "not a program");
    EXPECT_EQ(RunConsoleProcess(nullptr, dir_.file("plain.txt").c_str(), captureLog), kConsoleNotStarted);
    EXPECT_TRUE(logged().empty());
}

TEST_F(ConsoleRunner, AMissingWorkingFolderIsOneErrorLine) {
    const std::string folder = dir_.str() + cp("\\Нет такой");
    // The tool is not started. The log holds exactly one level-5 line naming the folder.
    EXPECT_EQ(run("out=x", folder.c_str()), kConsoleNotStarted);
    const std::vector<LogLine> expected{{cp("Не найдена рабочая папка процесса: \"") + folder + "\"", 5}};
    EXPECT_EQ(logged(), expected);
}

TEST_F(ConsoleRunner, TheWorkingFolderIsTheChildsOnly) {
    const QString before = QDir::currentPath();
    std::filesystem::create_directory(dir_.path() / "work");
    // A bare program name is looked for in the working folder, with ".exe" dropped.
    std::filesystem::copy_file(kTool, dir_.path() / "work" / "Kelvart");
    // A folder with a trailing separator still works. The tool reports the folder without it, and
    // the test's own current folder stays the same.
    const std::string folder = dir_.str() + "\\work\\";
    EXPECT_EQ(RunConsoleProcess(folder.c_str(), "Kelvart.exe cwd", captureLog), kConsoleRan);
    ASSERT_EQ(logged().size(), 2u);
    EXPECT_EQ(logged()[1].text, "Kelvart.exe> " + (dir_.path() / "work").string());
    EXPECT_EQ(QDir::currentPath(), before);

    logged().clear();
    // Without a folder, the child starts in the test's current folder.
    EXPECT_EQ(run("cwd"), kConsoleRan);
    ASSERT_EQ(logged().size(), 2u);
    EXPECT_EQ(logged()[1].text, "consoletool> " + before.toStdString());
}

TEST_F(ConsoleRunner, TheChildGetsAUsableEnvironment) {
    EXPECT_EQ(run("env=LC_ALL env=PATH"), kConsoleRan);
    ASSERT_EQ(logged().size(), 3u);
    // LC_ALL must be C for the child, and PATH must be passed on and not empty.
    EXPECT_EQ(logged()[1].text, "consoletool> LC_ALL=C");
    EXPECT_GT(logged()[2].text.size(), std::string("consoletool> PATH=").size());
}

TEST_F(ConsoleRunner, ArgumentsKeepTheirQuotingWithSlashesForBackslashes) {
    // Quoted words stay whole and a doubled quote becomes one. Every backslash reaches the tool as
    // a slash.
    EXPECT_EQ(run("args \"a b\" -o=\"x\\y z\" \"q\"\"q\" plain\\path"), kConsoleRan);
    std::vector<std::string> texts;
    for (const LogLine& line : logged()) texts.push_back(line.text);
    const std::vector<std::string> expected{texts.front(), "consoletool> arg:a b", "consoletool> arg:-o=x/y z",
                                            "consoletool> arg:q\"q", "consoletool> arg:plain/path"};
    EXPECT_EQ(texts, expected);
}

TEST_F(ConsoleRunner, ANonZeroExitCodeIsAnErrorAndTheResult) {
    // A non-zero exit code is returned as the result. Output before the exit is kept, and one
    // level-5 line gives the code.
    EXPECT_EQ(run("out=partial exit=3"), 3);
    ASSERT_EQ(logged().size(), 3u);
    EXPECT_EQ(logged()[1].text, "consoletool> partial");
    EXPECT_EQ(logged()[2], (LogLine{cp("Процесс \"consoletool\" завершился с кодом 3."), 5}));

    logged().clear();
    EXPECT_EQ(run("crash"), kConsoleCrashed);
    ASSERT_EQ(logged().size(), 2u);
    EXPECT_EQ(logged()[1], (LogLine{cp("Процесс \"consoletool\" завершился аварийно."), 5}));

    // A tool named in Russian is named so in the log.
    logged().clear();
    // The tool's file name, without its folder, is what the error line shows.
    const std::string tool = toolAs("Сборщик");
    EXPECT_EQ(RunConsoleProcess(nullptr, ("\"" + cp(tool) + "\" exit=4").c_str(), captureLog), 4);
    ASSERT_EQ(logged().size(), 2u);
    EXPECT_EQ(logged()[1], (LogLine{cp("Процесс \"Сборщик\" завершился с кодом 4."), 5}));
}

TEST_F(ConsoleRunner, TheTimeLimitStopsTheToolAndSaysSo) {
    // A 2000 ms limit against a 20 s sleep. The run is stopped with kConsoleTimedOut well within
    // 10 s. Output from before the stop is kept, and "never" is not logged.
    SetConsoleLimits({2000, 1024});
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(run("out=started sleep=20000 out=never"), kConsoleTimedOut);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10));
    ASSERT_EQ(logged().size(), 3u);
    EXPECT_EQ(logged()[1].text, "consoletool> started");
    EXPECT_EQ(logged()[2], (LogLine{cp("Процесс \"consoletool\" остановлен: превышено время выполнения 2 с."), 5}));
}

TEST_F(ConsoleRunner, OutputPastTheCapIsDroppedAndTheCutLogged) {
    // 400000 bytes are written across both streams, but only 1000 are kept. That is ten lines of
    // 99 characters plus a line end. "tail" is dropped, the cut is logged at level 3, and the run
    // still counts as ran.
    SetConsoleLimits({20000, 1000});
    EXPECT_EQ(run("outbytes=200000 errbytes=200000 out=tail"), kConsoleRan);
    // 1000 bytes are ten lines of the tool's 100-byte lines.
    ASSERT_EQ(logged().size(), 1u + 10u + 1u);
    for (size_t i = 1; i <= 10; ++i) EXPECT_EQ(logged()[i].text, "consoletool> " + std::string(99, 'x'));
    EXPECT_EQ(logged().back(), (LogLine{cp("Вывод процесса \"consoletool\" превысил 1000 байт; остаток не сохранён."), 3}));
}

TEST_F(ConsoleRunner, TheCallbackFormRunsWithoutALog) {
    // A null log callback must not stop the run. With a callback, a non-zero exit ends the log
    // with a level-5 line.
    EXPECT_EQ(RunProcessCallback(dir_.str().c_str(), ("\"" + kTool + "\" out=x").c_str(), nullptr), kConsoleRan);
    EXPECT_EQ(RunProcessCallback(nullptr, ("\"" + kTool + "\" exit=7").c_str(), captureLog), 7);
    EXPECT_EQ(logged().back().level, 5);
}

}  // namespace
