/*
 * Builds an AVR project in the upload folder through a fixed order of steps. It clears the files
 * of an earlier build and has the host write the configuration file, then converts that file into
 * Configuration.inc with a utility. Next it writes main.asm and Include.inc from the device
 * description and copies the code, library and listed files into the upload folder. It can also
 * write Interrupt.inc, and it ends by running the assembler named in the description to make
 * <project>.hex. Build holds the inputs, the host and the state the steps pass to each other; each
 * step logs what it made and returns kAvrBuildOk or the error code that stops the build.
 */
#include "avrbuilder/AvrProjectBuild.h"

#include "avrbuilder/BuildFiles.h"
#include "avrbuilder/InterruptVectors.h"
#include "common/CommandLine.h"
#include "common/FileUtils.h"
#include "platform/Cp1251.h"
#include "platform/Paths.h"

#include <QDateTime>
#include <QLocale>

namespace zo::avr {

namespace {

// A double quote, put round every path and name in the messages and round the file name of each
// .include line.
const std::string Q = "\"";
constexpr size_t kIncludeWidth = 50;

// Pads the .include directive to kIncludeWidth (50) characters before the trailing comment, so
// that the comments of Include.inc and main.asm line up in one column.
std::string includeLine(const std::string& file, const char* comment) {
    return PadRight(".include " + Q + file + Q, kIncludeWidth) + comment;
}

// The names an assembler command line hands to the tool as files: every word
// that is no option, and the value joined to an option ("-lmain.lst",
// "-o=x"); the value of an option given as the next word is such a word.
std::vector<std::string> OptionFileNames(const std::vector<std::string>& options, const std::string& source) {
    std::vector<std::string> names;
    for (const std::string& word : options) {
        if (word.empty() || word[0] != '-') {
            names.push_back(word);
            continue;
        }
        // For "-o=x" the text after the first two characters is "=x", and the next line strips the
        // '=' to leave "x". A bare "-o" leaves nothing and adds no name, so its value, as the next
        // word, is taken by the first branch instead.
        std::string value = word.size() > 2 ? word.substr(2) : std::string();
        if (!value.empty() && value[0] == '=') value.erase(0, 1);
        if (!value.empty()) names.push_back(value);
    }
    // The source is checked along with the options, because the assembler opens it in the same
    // working folder.
    names.push_back(source);
    return names;
}

// Runs one build; the private steps share the members below and only give correct results in the
// order Run calls them.
class Build {
public:
    Build(const AvrBuildInputs& in, IAvrBuildHost& host) : in_(in), host_(host) {}
    int32_t Run();

private:
    void log(const std::string& text, uint8_t level) { host_.Log(text, level); }
    // Logs the message at level 5, the highest level this class uses, and hands back the code so
    // that a step can end with return fail(...).
    int32_t fail(const std::string& text, int32_t code) {
        log(text, 5);
        return code;
    }
    std::string notMade(const std::string& path) { return ZO_RU("Файл: ") + Q + path + Q + ZO_RU(" не создан."); }
    std::string made(const std::string& path) { return ZO_RU("Создан файл ") + Q + path + Q; }
    std::string copyFailed(const std::string& name) { return ZO_RU("Ошибка копирования файла ") + Q + name + Q; }
    std::string refused(const std::string& name) {
        return ZO_RU("Недопустимое имя файла ") + Q + name + Q + ZO_RU(": файл должен лежать в папке устройства.");
    }
    std::string dp() { return host_.DeviceProgram(); }
    // The first entry of a BUILD list, or empty.
    std::string firstOf(const char* child) {
        std::vector<std::string> items;
        host_.ReadXmlList(build_, child, "FILE", items);
        return items.empty() ? std::string() : items.front();
    }
    // True only when the write reports success and the file can be found afterwards.
    bool writeChecked(const std::string& path, const std::vector<std::string>& lines) {
        return WriteTextLines(path, lines) && platform::fileExists(path);
    }

    int32_t cleanAndConfigure();
    int32_t convert();
    int32_t projectFiles();
    int32_t codeFiles();
    int32_t vectors();
    int32_t assemble();

    const AvrBuildInputs& in_;
    IAvrBuildHost& host_;
    std::string build_;  // B: the query of the device's BUILD element
    // The program's Utility folder, set by Run; both the converter and the assembler are started
    // from it.
    std::string util_;
    // Path of the configuration file; set by cleanAndConfigure and read by convert.
    std::string cfg_;
    std::vector<std::string> codes_;  // L: code files of the element blocks
    std::vector<std::string> libs_;   // library files of the runtime
    std::string dev_;                 // the device include
};

// Removes every file FindUploadFiles reports, then has the host write
// <programFolder>\Configuration\<project>.cfg. codes_ is handed to the host here and read later by
// projectFiles and codeFiles, so this step must come first.
int32_t Build::cleanAndConfigure() {
    const std::string& u = in_.uploadFolder;
    log(ZO_RU("Формирование проекта в папке ") + u, 2);
    std::vector<std::string> old;
    FindUploadFiles(u, old);  // an earlier build's files, a runtime program among them
    for (const std::string& file : old) RemoveFile(file);
    log(ZO_RU("Очищена папка ") + Q + u + Q + ZO_RU(" удалено ") + std::to_string(old.size()) + ZO_RU(" файлов"), 1);

    cfg_ = in_.programFolder + "\\Configuration\\" + in_.projectName + ".cfg";
    // Any nonzero answer from the host stops the build with kAvrConfigNotWritten.
    if (host_.CreateConfig(cfg_, "CreateConfig.log", codes_) != 0)
        return fail(ZO_RU("Ошибка создания файла ") + Q + cfg_ + Q, kAvrConfigNotWritten);
    log(made(cfg_), 1);
    return kAvrBuildOk;
}

// The converter gets no working folder, so both its output and its input configuration are passed
// as full paths.
int32_t Build::convert() {
    const std::string inc = in_.uploadFolder + "\\Configuration.inc";
    const std::string converter = util_ + "\\Kelvart";
    // Each argument is one quoted word: no folder or project name can split it.
    if (host_.RunProgram(nullptr, QuoteCommandWord(converter) + " -o=" + QuoteCommandWord(inc) + " " +
                                      QuoteCommandWord(cfg_)) != 0)
        return fail(ZO_RU("Ошибка исполнения утилиты: ") + Q + converter + Q, kAvrConverterNotStarted);
    // A zero exit status is not taken as proof: the include must also exist afterwards.
    if (!platform::fileExists(inc)) return fail(notMade(inc), kAvrIncludeNotMade);
    log(made(inc), 1);
    return kAvrBuildOk;
}

int32_t Build::projectFiles() {
    const std::string& r = in_.runtimeFolder;
    // Collects the runtime's lib_*.inc files into libs_; Include.inc below names them, and
    // codeFiles later copies them.
    FindFiles(r + "\\" + dp() + "\\library\\", "lib_*.inc", libs_, false);

    const std::string program = firstOf("PROGRAM");
    if (program.empty())
        return fail(ZO_RU("В файле описания устройства ") + Q + in_.deviceFile + Q + ZO_RU(" не задана программа."),
                    kAvrProjectFileFailed);
    // A program name that IsNameBelowFolder rejects stops the build before any path is built from
    // it; the device name is checked the same way below.
    if (!IsNameBelowFolder(program)) return fail(refused(program), kAvrProjectFileFailed);
    const std::string prog = r + dp() + "\\" + program;
    if (!platform::fileExists(prog))
        return fail(ZO_RU("Не найден файл ") + Q + prog + Q + ".", kAvrProjectFileFailed);

    const std::string device = firstOf("DEVICE");
    if (device.empty())
        return fail(ZO_RU("В файле описания устройства ") + Q + in_.deviceFile + Q + ZO_RU(" не задано устройство."),
                    kAvrProjectFileFailed);
    if (!IsNameBelowFolder(device)) return fail(refused(device), kAvrProjectFileFailed);
    // dev_ is kept for vectors, which reads the device include when interrupt vectors are asked
    // for.
    dev_ = r + dp() + "\\Device\\" + device;
    if (!platform::fileExists(dev_)) return fail(ZO_RU("Не найден файл ") + Q + dev_ + Q + ".", kAvrProjectFileFailed);
    const std::string devName = platform::fileNameOf(dev_);

    // main.asm opens with the header and the build time, then the device include and a blank line,
    // and then the program file's lines unchanged.
    std::vector<std::string> main = {in_.mainHeader + CurrentDateTimeText(), includeLine(devName, "//device name"), ""};
    std::vector<std::string> progLines;
    if (!ReadTextLines(prog, progLines)) return fail(ZO_RU("Не найден файл ") + Q + prog + Q + ".", kAvrProjectFileFailed);
    main.insert(main.end(), progLines.begin(), progLines.end());
    const std::string mainPath = in_.uploadFolder + "\\main.asm";
    if (!writeChecked(mainPath, main)) return fail(notMade(mainPath), kAvrProjectFileFailed);
    log(made(mainPath), 1);

    // The device include is copied beside main.asm under the file name that the .include line
    // above names.
    if (!CopyWholeFile(dev_, in_.uploadFolder + "\\" + devName)) return fail(copyFailed(devName), kAvrCopyFailed);
    log(std::string("C") + ZO_RU("копирован файл ") + Q + devName + Q, 1);

    std::vector<std::string> include = {"//This document was created with OrvantaConfigurator.exe program.", ""};
    // Each code file is named as it is copied: by its file name in the upload folder.
    for (const std::string& code : codes_) include.push_back(includeLine(platform::fileNameOf(code), "//FBD cod"));
    for (const std::string& lib : libs_) include.push_back(includeLine(platform::fileNameOf(lib), "//library"));
    // Configuration.inc is always the last include, after every code file and library.
    include.push_back(includeLine("Configuration.inc", "//configuration"));
    const std::string includePath = in_.uploadFolder + "\\Include.inc";
    if (!writeChecked(includePath, include)) return fail(notMade(includePath), kAvrProjectFileFailed);
    log(made(includePath), 1);
    return kAvrBuildOk;
}

// Copies three groups into the upload folder, each under its file name alone: the code files of
// codes_, the libraries of libs_, and the files of the BUILD element's COPY list. The first copy
// that fails stops the step.
int32_t Build::codeFiles() {
    const std::string& r = in_.runtimeFolder;
    const std::string& u = in_.uploadFolder;
    for (const std::string& code : codes_) {
        const std::string name = platform::fileNameOf(code);
        if (!IsNameBelowFolder(code)) return fail(refused(code), kAvrCopyFailed);
        // A code file is first looked for at its own path below the device program's folder.
        std::string src = r + "\\" + dp() + "\\" + code;
        if (!platform::fileExists(src)) {
            const std::string fbd = r + dp() + "\\FBD\\";
            const std::string m = ZO_RU("Ищем файл ") + Q + code + Q + ZO_RU(" в ") + Q + fbd + Q;
            std::vector<std::string> found;
            // When the file is not there, the FBD folder is searched for its file name, and the
            // first entry FindFiles returns is copied.
            FindFiles(fbd, name, found, true);
            if (found.empty()) return fail(m + ZO_RU(", не найден."), kAvrCopyFailed);
            log(m + ZO_RU(", найден копируем."), 1);
            src = found.front();
        }
        if (!CopyWholeFile(src, u + "\\" + name)) return fail(copyFailed(name), kAvrCopyFailed);
    }
    for (const std::string& lib : libs_) {
        const std::string name = platform::fileNameOf(lib);
        const std::string target = u + "\\" + name;
        if (!CopyWholeFile(lib, target)) return fail(copyFailed(name), kAvrCopyFailed);
        log(std::string("C") + ZO_RU("копирована библиотека ") + Q + target + Q, 1);
    }
    std::vector<std::string> copies;
    // COPY entries are checked like code files but are never searched for elsewhere.
    host_.ReadXmlList(build_, "COPY", "FILE", copies);
    for (const std::string& copy : copies) {
        const std::string name = platform::fileNameOf(copy);
        if (!IsNameBelowFolder(copy)) return fail(refused(copy), kAvrCopyFailed);
        const std::string target = u + "\\" + name;
        if (!CopyWholeFile(r + "\\" + dp() + "\\" + copy, target)) return fail(copyFailed(name), kAvrCopyFailed);
        log(std::string("C") + ZO_RU("копирован файл ") + Q + target + Q, 1);
    }
    return kAvrBuildOk;
}

// Interrupt.inc is built from the device include in dev_, so projectFiles must have run first.
// Either a nonzero answer or a failed write stops the build with kAvrAssemblerFailed.
int32_t Build::vectors() {
    const std::string path = in_.uploadFolder + "\\Interrupt.inc";
    std::vector<std::string> lines;
    if (WriteInterruptVectors(in_.uploadFolder, dev_, lines) != 0 || !writeChecked(path, lines))
        return fail(ZO_RU("Ошибка создания файла ") + Q + path + Q + ".", kAvrAssemblerFailed);
    log(std::string("C") + ZO_RU("оздан файл ") + Q + path + Q + ".", 1);
    return kAvrBuildOk;
}

int32_t Build::assemble() {
    // CMD and SOURCE must both be readable, and CMD must hold more than control characters;
    // otherwise the build stops before anything runs.
    std::string cmd, source;
    if (host_.ReadXmlValue(build_, "CMD", cmd) != 0 || host_.ReadXmlValue(build_, "SOURCE", source) != 0 ||
        TrimControls(cmd).empty() || source.empty())
        return fail(ZO_RU("Не заданы параметры компиляции."), kAvrAssemblerFailed);
    cmd = TrimControls(cmd);
    // Take the CMD "avrasm2 -fI -lmain.lst": the tool is "avrasm2" and the options are "-fI" and
    // "-lmain.lst". Those options give the names "I" and "main.lst", which are checked along with
    // SOURCE.
    const size_t blank = cmd.find(' ');
    const std::string toolName = cmd.substr(0, blank);
    // The assembler is a program of the Utility folder: a name that leaves it,
    // or holds a quote that would end the quoted program word, is not started.
    if (!IsNameBelowFolder(toolName))
        return fail(ZO_RU("Недопустимое имя утилиты ") + Q + toolName + Q + ZO_RU(": утилита должна лежать в папке Utility."),
                    kAvrAssemblerFailed);
    const std::string tool = util_ + "\\" + toolName;
    // The assembler runs in the upload folder: every file its options or the
    // source name (listing, map, image, includes) stays inside it.
    const std::vector<std::string> options =
        SplitCommandLine(blank == std::string::npos ? std::string_view() : std::string_view(cmd).substr(blank));
    for (const std::string& name : OptionFileNames(options, source))
        if (!IsNameBelowFolder(name))
            return fail(ZO_RU("Недопустимое имя файла ") + Q + name + Q +
                            ZO_RU(" в параметрах компиляции: файл должен лежать в папке проекта."),
                        kAvrAssemblerFailed);
    // The image name and the quoted source are always appended after CMD's own options, as "-o
    // <project>.hex <source>".
    std::string commandLine = QuoteCommandWord(tool);
    for (const std::string& option : options) commandLine += " " + CommandWord(option);
    commandLine += " -o " + QuoteCommandWord(in_.projectName + ".hex") + " " + QuoteCommandWord(source);

    // A stale image is never taken for a fresh one.
    const std::string hex = in_.uploadFolder + "\\" + in_.projectName + ".hex";
    // If the old image cannot be removed, the build stops with kAvrImageNotMade before the
    // assembler is started.
    if (!RemoveFile(hex)) return fail(ZO_RU("Не удалось удалить файл ") + Q + hex + Q + ".", kAvrImageNotMade);
    const std::string work = in_.uploadFolder + "\\";
    // The upload folder is the working folder, so the relative names checked above resolve inside
    // it.
    if (host_.RunProgram(work.c_str(), commandLine) != 0)
        return fail(ZO_RU("Ошибка исполнения утилиты: ") + Q + tool + Q, kAvrAssemblerFailed);
    if (!platform::fileExists(hex)) return fail(notMade(hex), kAvrImageNotMade);
    log(made(hex), 2);
    return kAvrBuildOk;
}

// Checks the inputs, sets the BUILD query and the Utility folder, then runs the steps and returns
// the first code that is not kAvrBuildOk.
int32_t Build::Run() {
    // An empty upload folder would name the current folder, which is never emptied.
    if (TrimControls(in_.uploadFolder).empty())
        return fail(ZO_RU("Не задана папка проекта: сборка не выполняется."), kAvrProjectFileFailed);
    // The project's name names files of the upload and configuration folders.
    if (!IsPlainFileName(in_.projectName))
        return fail(ZO_RU("Недопустимое имя проекта ") + Q + in_.projectName + Q + ZO_RU(": сборка не выполняется."),
                    kAvrProjectFileFailed);
    // The query of the BUILD element below Micro in the device description; every XML read of the
    // steps starts from it.
    build_ = in_.deviceFile + "/Micro/BUILD/";
    util_ = in_.programFolder + "\\Utility";
    // Order matters here: cleanAndConfigure sets cfg_ and codes_, and convert reads cfg_.
    // projectFiles then sets libs_ and dev_, and codeFiles reads codes_ and libs_.
    for (int32_t (Build::*step)() : {&Build::cleanAndConfigure, &Build::convert, &Build::projectFiles,
                                     &Build::codeFiles}) {
        if (const int32_t rc = (this->*step)(); rc != kAvrBuildOk) return rc;
    }
    // Interrupt.inc is written only when the inputs ask for it; otherwise the assembler runs
    // straight after the copies.
    if (in_.interruptVectors) {
        if (const int32_t rc = vectors(); rc != kAvrBuildOk) return rc;
    }
    return assemble();
}

}  // namespace

// The date in the system locale's short form and the time in its long form, joined by a space and
// converted to CP1251 for the header line of main.asm.
std::string CurrentDateTimeText() {
    const QDateTime now = QDateTime::currentDateTime();
    const QLocale locale = QLocale::system();
    const QString text =
        locale.toString(now.date(), QLocale::ShortFormat) + " " + locale.toString(now.time(), QLocale::LongFormat);
    return platform::qstringToCp1251(text);
}

// Each call builds with a fresh Build, so no member state carries over from an earlier build.
int32_t BuildAvrProject(const AvrBuildInputs& inputs, IAvrBuildHost& host) {
    Build build(inputs, host);
    return build.Run();
}

}  // namespace zo::avr
