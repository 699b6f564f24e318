// The build command: which build the device description asks for, the
// builder plug-in bound for one build and handed every field of its record,
// and the descriptions it refuses (a type that is not a small number, a
// builder name with a folder).
#include "configurator/link/KroBuilder.h"
#include "configurator/link/KroLog.h"
#include "configurator/shell/BuildCommand.h"
#include "configurator/shell/MainForm.h"
#include "CommandsFixture.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <vector>

namespace zo::configurator {
namespace {

namespace fs = std::filesystem;

// Reads this process's memory map line by line and reports whether any line contains name, so a
// false result means no file whose path holds name is still mapped.
bool mapped(const std::string& name) {
    std::ifstream maps("/proc/self/maps");
    std::string line;
    while (std::getline(maps, line))
        if (line.find(name) != std::string::npos) return true;
    return false;
}

// A program folder with System/RecordingBuilder.so and one device file.
struct Fixture : test_support::CommandsFixture {
    // Through the environment, the recording builder is pointed at record.txt in the program
    // folder; builderCalled tests only whether that file exists.
    test::ScopedEnv record{"ZO_BUILDER_RECORD", dir.file("record.txt")};
    TBuildCommand* build;
    // Counts calls of the internal build installed in the constructor, so each test can tell
    // whether the command fell back to the program's own build.
    int internal = 0;
    // The constructor copies the builder into System, gives the fake every device and folder
    // answer, and opens the project before taking the command from the form.
    Fixture() : CommandsFixture({"System", "Device"}) {
        fs::copy_file(ZO_TEST_LIBS_DIR "/RecordingBuilder.so", dir.path() / "System" / "RecordingBuilder.so");
        fake.setText("GetDeviceFilePath", dir.str() + "/Device/X.dev");
        fake.setText("GetDeviceProgram", "Mega128");
        fake.setText("GetDeviceFolder", dir.str() + "/Device");
        fake.setText("GetDeviceRuntimeFolder", dir.str() + "/Runtime");
        fake.setText("GetConfigurationFolder", dir.str() + "/Configuration");
        fake.setText("GetUploadFolder", dir.str() + "/Upload");
        // An empty folder makes OpenAs create a new, never-saved project named Pump, and its call
        // record is cleared so the counts below start here.
        OpenAs("Pump", "");
        build = &form.BuildCommand();
        // Replaces the internal build with a counter that reports success, so no real assembly
        // runs and the cases can expect 0 or 1 calls.
        build->SetInternalBuild([this] { ++internal; return 0; });
    }
    // The device file is one Micro element in Windows-1251 with the attributes appended;
    // device("ConfigFileType=\"7\"") gives <Micro NAME="X" ConfigFileType="7"/>.
    void device(const std::string& attributes) {
        test::writeBytes(dir.file("Device/X.dev"),
                         "<?xml version=\"1.0\" encoding=\"windows-1251\"?>\n<Micro NAME=\"X\" " + attributes + "/>\n");
    }
    bool builderCalled() const { return fs::exists(dir.path() / "record.txt"); }
    // Splits each line of record.txt at its first '=', so a value may itself hold '='; lines
    // without '=' are skipped, and a missing file yields an empty map.
    std::map<std::string, std::string> recorded() const {
        std::map<std::string, std::string> fields;
        std::ifstream in(dir.file("record.txt"));
        std::string line;
        while (std::getline(in, line)) {
            const size_t eq = line.find('=');
            if (eq != std::string::npos) fields[line.substr(0, eq)] = line.substr(eq + 1);
        }
        return fields;
    }
};

TEST(BuildCommand, ConfigFileTypeBuilderNameAndDevicePath) {
    // Starts at 9 so each successful parse visibly overwrites it.
    uint8_t type = 9;
    EXPECT_TRUE(ParseConfigFileType("2", &type));
    EXPECT_EQ(type, 2);
    EXPECT_TRUE(ParseConfigFileType("255", &type));
    EXPECT_EQ(type, 255);
    // Refused in turn: empty, above 255, negative, a leading space, trailing text, a hex prefix,
    // four digits.
    for (const char* bad : {"", "256", "258", "-1", " 2", "2x", "0x2", "1000"})
        EXPECT_FALSE(ParseConfigFileType(bad, &type)) << bad;
    // A bare name ending in exactly lower-case ".so" gives 1; an empty name or another suffix
    // gives 0; a name holding a separator of either kind, or an absolute path, gives -1.
    EXPECT_EQ(ClassifyBuilder("ZoAVRbuilder.so"), 1);
    EXPECT_EQ(ClassifyBuilder("ZoAVRbuilder.SO"), 0);
    EXPECT_EQ(ClassifyBuilder("ZoAVRbuilder.dll"), 0);
    EXPECT_EQ(ClassifyBuilder(""), 0);
    EXPECT_EQ(ClassifyBuilder("../evil.so"), -1);
    EXPECT_EQ(ClassifyBuilder("sub\\evil.so"), -1);
    EXPECT_EQ(ClassifyBuilder("/tmp/evil.so"), -1);
    // A device path under the program folder becomes relative with backslashes, whether or not the
    // folder ends in a separator; /p/Config2 is not taken as lying under /p/Conf and comes back
    // unchanged.
    EXPECT_EQ(DevicePathForBuilder("/p/Conf/Device/A.dev", "/p/Conf"), "\\Device\\A.dev");
    EXPECT_EQ(DevicePathForBuilder("/p/Conf/Device/A.dev", "/p/Conf/"), "\\Device\\A.dev");
    EXPECT_EQ(DevicePathForBuilder("/p/Config2/A.dev", "/p/Conf"), "/p/Config2/A.dev");
}

TEST(BuildCommand, TheBuilderSeesEveryFieldAndIsUnboundAfterwards) {
    Fixture f;
    f.device("ConfigFileType=\"7\" Builder=\"RecordingBuilder.so\"");
    EXPECT_TRUE(f.build->ProjectUploadExecute());
    ASSERT_TRUE(f.builderCalled());
    // Every callback is reported only as "set", while text fields must match exactly;
    // DeviceFilePath is the relative form DevicePathForBuilder gives.
    const std::map<std::string, std::string> expected = {
        {"Log", "set"},
        {"RunProgram", "set"},
        {"ReadXmlList", "set"},
        {"ReadXmlValue", "set"},
        {"CreateConfig", "set"},
        {"ProjectName", "Pump"},
        {"DeviceFilePath", "\\Device\\X.dev"},
        {"DeviceProgram", "Mega128"},
        {"ConfigFileType", "7"},
        {"ProgramFolder", f.dir.str()},
        {"DeviceFolder", f.dir.str() + "/Device"},
        {"DeviceRuntimeFolder", f.dir.str() + "/Runtime"},
        {"ConfigurationFolder", f.dir.str() + "/Configuration"},
        {"UploadFolder", f.dir.str() + "/Upload"},
    };
    EXPECT_EQ(f.recorded(), expected);
    // After the build the builder must be unbound, and no longer mapped either.
    EXPECT_FALSE(BuilderLibraryBound());
    EXPECT_FALSE(mapped("RecordingBuilder.so"));
    // A builder run rules out both the internal build and the kernel's folder build.
    EXPECT_EQ(f.internal, 0);
    EXPECT_EQ(f.fake.count("BuildProjectFolder"), 0);
}

// A folder longer than its field is refused, never handed on cut short.
TEST(BuildCommand, ATextLongerThanItsFieldIsNotCut) {
    Fixture f;
    f.device("ConfigFileType=\"7\" Builder=\"RecordingBuilder.so\"");
    // A name as long as the whole UploadFolder field, plus the folder in front, cannot fit with
    // its terminator and must be refused before the builder is bound.
    f.fake.setText("GetUploadFolder", f.dir.str() + "/" + std::string(sizeof(TBuildParams::UploadFolder), 'u'));
    EXPECT_FALSE(f.build->ProjectUploadExecute());
    EXPECT_FALSE(f.builderCalled());
    EXPECT_FALSE(BuilderLibraryBound());
}

TEST(BuildCommand, TheBuildersFailureIsTheCommandsFailure) {
    Fixture f;
    // The recording builder returns -4 here; it must have run and been unbound, yet the command
    // still fails.
    test::ScopedEnv result("ZO_BUILDER_RESULT", "-4");
    f.device("ConfigFileType=\"2\" Builder=\"RecordingBuilder.so\"");
    EXPECT_FALSE(f.build->ProjectUploadExecute());
    EXPECT_TRUE(f.builderCalled());
    EXPECT_FALSE(BuilderLibraryBound());
}

TEST(BuildCommand, WhichBuildTheDescriptionAsksFor) {
    // Each case gives the attributes, the expected calls of the internal build and of the kernel's
    // folder build, whether the builder ran, and the command's result.
    struct Case {
        const char* attributes;
        int internal;
        int folder;
        bool builder;
        bool ok;
    } cases[] = {
        {"ConfigFileType=\"2\" Builder=\"RecordingBuilder.SO\"", 1, 0, false, true},  // suffix compared exactly
        {"ConfigFileType=\"2\"", 1, 0, false, true},                                   // no builder
        {"ConfigFileType=\"2\" Builder=\"\"", 1, 0, false, true},
        {"ConfigFileType=\"1\" Builder=\"\"", 0, 1, false, true},
        {"Builder=\"RecordingBuilder.so\"", 0, 1, false, true},                       // no configuration type
        {"ConfigFileType=\"258\" Builder=\"RecordingBuilder.so\"", 0, 0, false, false},
        {"ConfigFileType=\"2a\" Builder=\"RecordingBuilder.so\"", 0, 0, false, false},
        {"ConfigFileType=\"2\" Builder=\"../System/RecordingBuilder.so\"", 0, 0, false, false},
        {"ConfigFileType=\"2\" Builder=\"Missing.so\"", 0, 0, false, false},
    };
    // In the table, type 1 or no type gives the folder build whatever the builder, type 2 without
    // an exact ".so" name gives the internal build, and a bad type, a folder in the name or a
    // missing library fails with nothing built; a fresh Fixture keeps counts and the record file
    // from carrying over.
    for (const Case& c : cases) {
        Fixture f;
        f.device(c.attributes);
        EXPECT_EQ(f.build->ProjectUploadExecute(), c.ok) << c.attributes;
        EXPECT_EQ(f.internal, c.internal) << c.attributes;
        EXPECT_EQ(f.fake.count("BuildProjectFolder"), c.folder) << c.attributes;
        if (c.folder) {
            // The folder build gets CreateConfig.log as its first argument.
            EXPECT_EQ(f.fake.callsOf("BuildProjectFolder")[0].args[0], "CreateConfig.log");
        }
        EXPECT_EQ(f.builderCalled(), c.builder) << c.attributes;
        // Failed cases too must leave no builder bound.
        EXPECT_FALSE(BuilderLibraryBound()) << c.attributes;
    }
}

TEST(BuildCommand, AnUnreadableDeviceFileGetsTheKernelsFolderBuild) {
    // The empty text leaves the device file unwritten; the other lacks the element's closing "/>";
    // both fall to the folder build and succeed.
    for (const char* text : {"", "<Micro ConfigFileType=\"2\" Builder=\"RecordingBuilder.so\""}) {
        Fixture f;
        if (*text) test::writeBytes(f.dir.file("Device/X.dev"), text);  // missing, then not well-formed
        EXPECT_TRUE(f.build->ProjectUploadExecute()) << text;
        EXPECT_EQ(f.internal, 0) << text;
        ASSERT_EQ(f.fake.count("BuildProjectFolder"), 1) << text;
        EXPECT_EQ(f.fake.callsOf("BuildProjectFolder")[0].args[0], "CreateConfig.log");
        EXPECT_FALSE(f.builderCalled()) << text;
    }
    Fixture f;
    f.device("ConfigFileType=\"1\"");
    // A nonzero result from the fake's folder build must make the command fail.
    f.fake.setResult("BuildProjectFolder", 2);
    EXPECT_FALSE(f.build->ProjectUploadExecute());  // the kernel's failure is the command's
}

// The program's log bound in the fixture's program folder, and what reached it.
struct LoggedBuild : Fixture {
    LoggedBuild() {
        fs::copy_file(std::string(ZO_PROGRAM_DIR) + "/System/ZoLogs.so", dir.path() / "System" / "ZoLogs.so");
        LoadLogsLibrary("\\system", nullptr, nullptr);
        // The program log is opened only when binding gave the options pointer; the ASSERT in the
        // test catches a failed bind.
        if (LogsOptionsPtr) LogsOptionsPtr->OpenLog(kProgramLogName, 20000);
    }
    ~LoggedBuild() { UnloadLogsLibrary(); }
    // The log's lines (Windows-1251) without their time and level, once the
    // library has written them out and is unbound.
    std::vector<std::string> lines() const {
        UnloadLogsLibrary();
        std::vector<std::string> texts;
        std::ifstream in(dir.file("Log/" + std::string(kProgramLogName)));
        std::string line;
        while (std::getline(in, line)) {
            // Lines may end in CRLF; only the text after the first "] " is kept, and lines without
            // it are skipped.
            if (!line.empty() && line.back() == '\r') line.pop_back();
            const size_t text = line.find("] ");
            if (text != std::string::npos) texts.push_back(line.substr(text + 2));
        }
        return texts;
    }
};

// Each way a build ends is told in the log, with the project's and the
// device's own words (Windows-1251) quoted as they were read.
TEST(BuildCommand, EveryEndOfABuildIsLoggedWithTheWordsItNames) {
    const std::string start = "********** Сборка проекта: \"Насос\" **********";
    const std::string failed = "Проект \"Насос\" собрать не удалось.";
    struct Case {
        std::string attributes;
        bool longUploadFolder;
        std::vector<std::string> lines;  // UTF-8 here, Windows-1251 in the log
    } cases[] = {
        {"ConfigFileType=\"7\" Builder=\"RecordingBuilder.so\"", false,
         {start, "Проект \"Насос\" успешно собран."}},
        {"ConfigFileType=\"2\" Builder=\"Сборщик/Ёж.so\"", false,
         {start, "Недопустимое имя библиотеки сборки \"Сборщик/Ёж.so\"", failed}},
        {"ConfigFileType=\"№2\" Builder=\"RecordingBuilder.so\"", false,
         {start, "Недопустимый тип конфигурации \"№2\" устройства \"@/Device/X.dev\"", failed}},
        {"ConfigFileType=\"7\" Builder=\"RecordingBuilder.so\"", true,
         {start, "Слишком длинное значение поля UploadFolder: \"@/Папка" + std::string(300, 'u') + "\"", failed}},
    };
    for (const Case& c : cases) {
        LoggedBuild f;
        ASSERT_TRUE(LogsLibraryBound());
        // Opened from the program folder so the start line names the project Насос.
        f.OpenAs("Насос", f.dir.str() + "/");
        f.device(test::cp(c.attributes));
        // A folder name of 300 characters makes the upload path too long for its field.
        if (c.longUploadFolder) f.fake.setText("GetUploadFolder", test::cp(f.dir.str() + "/Папка" + std::string(300, 'u')));
        f.build->ProjectUploadExecute();
        std::vector<std::string> expected;
        for (std::string line : c.lines) {
            // The first '@' in an expected line is replaced with the program folder, so
            // "@/Device/X.dev" names the device file in full.
            const size_t at = line.find('@');
            if (at != std::string::npos) line.replace(at, 1, f.dir.str());
            expected.push_back(test::cp(line));
        }
        // The command's lines, in order, among those of the libraries it binds.
        const std::vector<std::string> logged = f.lines();
        // found advances only on the next expected line, so other libraries' lines may come
        // between but the command's lines must appear in order.
        size_t found = 0;
        for (const std::string& line : logged)
            if (found < expected.size() && line == expected[found]) ++found;
        std::string shown;
        for (const std::string& line : logged) shown += test::utf(line) + "\n";
        EXPECT_EQ(found, expected.size()) << c.attributes << "\n" << shown;
    }
}

// The current folder and config home are empty temporary folders, so Nothing.so cannot be bound,
// and CallBuild on a zeroed record returns -1.
TEST(BuildCommand, BindingAMissingBuilderLogsAndCallReturnsMinusOne) {
    test::TempDir dir;
    test::ScopedCurrentDir cd(dir.path());
    test::TempDir config;
    test::ScopedEnv env("XDG_CONFIG_HOME", config.str());
    LoadBuilderLibrary("\\system", "Nothing.so", nullptr);
    EXPECT_FALSE(BuilderLibraryBound());
    TBuildParams params{};
    EXPECT_EQ(CallBuild(&params), -1);
    UnloadBuilderLibrary(nullptr);
}

}  // namespace
}  // namespace zo::configurator
