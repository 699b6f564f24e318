/*
 * Tests the platform layer. They cover conversion between UTF-8, QString and Windows-1251, and the
 * readable form that marks characters the code page lacks. They check that message and question
 * texts reach the UI hook, and that the registry is emulated as ini files under the XDG config
 * folder. They also cover failures when loading dynamic libraries and the replaceable Ctrl-key
 * hook. Each test confines its state to scoped helpers, so environment variables and hooks are
 * restored when it ends.
 */
#include "platform/Cp1251.h"
#include "platform/DynLib.h"
#include "platform/KeyState.h"
#include "platform/Registry.h"
#include "platform/UiServices.h"

#include "support/TestSupport.h"

#include <gtest/gtest.h>

using namespace zo::platform;
using zo::test::ScopedEnv;
using zo::test::TempDir;

TEST(Cp1251, RoundTripsCyrillicAndMarksLoss) {
    const std::string utf8 = "Проект Ёё №5";
    bool lossless = false;
    const std::string cp = utf8ToCp1251(utf8, &lossless);
    EXPECT_TRUE(lossless);
    // Twelve characters give twelve bytes, because Windows-1251 uses one byte for each character
    // it has.
    EXPECT_EQ(cp.size(), 12u);
    EXPECT_EQ(static_cast<unsigned char>(cp[0]), 0xCF);  // П
    EXPECT_EQ(cp1251ToUtf8(cp), utf8);
    EXPECT_EQ(qstringToCp1251(cp1251ToQString(cp)), cp);
    EXPECT_EQ(utf8ToCp1251("a€b", nullptr), "a\x88" "b");  // the euro sign exists in 1251
    // A character outside the code page becomes '?' and clears the lossless flag that the first
    // call had set.
    EXPECT_EQ(utf8ToCp1251("a中b", &lossless), "a?b");
    EXPECT_FALSE(lossless);
    // The six-letter word becomes six bytes here, where its UTF-8 source takes twelve.
    EXPECT_EQ(ZO_RU("Ошибка").size(), 6u);
}

TEST(Cp1251, ReadableFormNamesWhatTheCodePageLacks) {
    EXPECT_EQ(readableCp1251(QString::fromUtf8("/p/Проект.hc")), utf8ToCp1251("/p/Проект.hc"));
    // Each missing character becomes <U+hex> with at least four digits, so ü is padded to 00FC,
    // while Cyrillic passes through as plain 1251 bytes.
    EXPECT_EQ(readableCp1251(QString::fromUtf8("/日本 ü/a.hc")), "/<U+65E5><U+672C> <U+00FC>/a.hc");
    // A character beyond the basic plane is one code point, not two halves.
    EXPECT_EQ(readableCp1251(QString::fromUtf8("x\U0001F600y")), "x<U+1F600>y");
}

// While the recorder lives it captures texts and supplies the answer. Once it is gone, the default
// hook answers with the negative button of each pair, Abort or No.
TEST(UiServicesHook, RecorderReceivesAndDefaultIsSafe) {
    {
        zo::test::UiRecorder rec;
        rec.answer = Answer::Ignore;
        showMessage(utf8ToCp1251("Текст"));
        EXPECT_EQ(ask(std::string("q"), "c", Buttons::AbortIgnore), Answer::Ignore);
        ASSERT_EQ(rec.messages.size(), 1u);
        // The recorder's entries compare equal to UTF-8 literals, so the 1251 bytes handed in come
        // back as UTF-8 text.
        EXPECT_EQ(rec.messages[0], "Текст");
        EXPECT_EQ(rec.questions.size(), 1u);
    }
    EXPECT_EQ(ask(std::string("q"), "c", Buttons::AbortIgnore), Answer::Abort);
    EXPECT_EQ(ask(std::string("q"), "c", Buttons::YesNo), Answer::No);
}

// The window side's texts (QString) reach the hook as the same Windows-1251
// bytes a Windows-1251 caller hands it, converted once.
TEST(UiServicesHook, WindowSideTextsArriveAsWindows1251) {
    zo::test::UiRecorder rec;
    rec.answer = Answer::Yes;
    showMessage(QString::fromUtf8("Файл \"/p/Проект.hc\" не найден."), QString::fromUtf8("Открытие проекта"));
    EXPECT_EQ(ask(QString::fromUtf8("Заменить?"), QString::fromUtf8("Сохранение"), Buttons::YesNo), Answer::Yes);
    ASSERT_EQ(rec.messages.size(), 1u);
    EXPECT_EQ(rec.messages[0], "Файл \"/p/Проект.hc\" не найден.");
    ASSERT_EQ(rec.questions.size(), 1u);
    EXPECT_EQ(rec.questions[0], "Заменить?");
    EXPECT_EQ(readable(QString::fromUtf8("/日本/Проект")), QString::fromUtf8("/<U+65E5><U+672C>/Проект"));
}

TEST(Registry, ValuesLiveUnderXdgConfigHome) {
    TempDir dir;
    // An empty config folder means no program path is stored, and a read finds nothing.
    ScopedEnv env("XDG_CONFIG_HOME", dir.str());
    EXPECT_EQ(registryProgramPath(), "");
    EXPECT_FALSE(readRegistry(RegistryRoot::LocalMachine, kProgramKey, "path").has_value());
    const std::string value = utf8ToCp1251("/opt/Конфигуратор");
    ASSERT_TRUE(writeRegistry(RegistryRoot::LocalMachine, kProgramKey, "path", value));
    EXPECT_EQ(registryProgramPath(), value);
    EXPECT_EQ(registryFile(RegistryRoot::LocalMachine), dir.str() + "/Orvanta/machine.ini");
    // Subkeys are joined with a backslash, as in Windows registry paths.
    const std::string sub = std::string(kProgramKey) + "\\Closed Projects";
    ASSERT_TRUE(writeRegistry(RegistryRoot::CurrentUser, sub, "File_0", "a.hc"));
    EXPECT_EQ(registryValueNames(RegistryRoot::CurrentUser, sub), std::vector<std::string>{"File_0"});
    EXPECT_TRUE(deleteRegistryValue(RegistryRoot::CurrentUser, sub, "File_0"));
    EXPECT_TRUE(registryValueNames(RegistryRoot::CurrentUser, sub).empty());
}

TEST(DynLib, MissingLibraryAndSymbol) {
    // Loading a missing path gives null and leaves a non-empty error text. findSymbol and
    // unloadLibrary then accept that null.
    EXPECT_EQ(loadLibrary("\\no\\such\\lib.so"), nullptr);
    EXPECT_FALSE(lastLibraryError().empty());
    EXPECT_EQ(findSymbol(nullptr, "GetInfo"), nullptr);
    unloadLibrary(nullptr);
}

TEST(KeyState, HookAnswers) {
    EXPECT_FALSE(isCtrlDown());
    // setCtrlStateHook returns the hook it replaces, and restoring that hook brings back the
    // default answer of not pressed.
    auto prev = setCtrlStateHook([] { return true; });
    EXPECT_TRUE(isCtrlDown());
    setCtrlStateHook(prev);
    EXPECT_FALSE(isCtrlDown());
}
