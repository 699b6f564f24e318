/*
 * Runs one console tool on behalf of a caller's log callback. The command line is split into
 * words, and the first word is resolved to an executable file. The tool then runs in the given
 * folder with no input, while both of its output pipes are polled under one byte cap and one time
 * limit. Once it has stopped, every non-empty output line is logged with a level guessed from its
 * text, and the outcome becomes a result code. RunProcessCallback is the C entry point around
 * RunConsoleProcess, and it keeps exceptions from leaving it.
 */
#include "configurator/shell/ZoConsole.h"

#include "common/CommandLine.h"
#include "configurator/link/KroLog.h"
#include "platform/Cp1251.h"
#include "platform/Paths.h"

#include <QByteArray>
#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStandardPaths>
#include <QStringDecoder>
#include <QStringList>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <exception>

namespace zo::configurator {

using platform::quotedWord;
using platform::ru;

namespace {

// There is one process-wide set of limits: SetConsoleLimits replaces it, and ConsoleLimits answers
// a copy of it.
TConsoleLimits& limits() {
    static TConsoleLimits value;
    return value;
}

void logLine(TLogProc log, const std::string& text, uint8_t level) {
    if (log) log(text.c_str(), level);
}

// Only A..Z are folded, so the bytes of a multibyte UTF-8 character pass unchanged.
char lowerAscii(char c) { return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c; }

// The match ignores ASCII case, so "Tool.EXE" counts as well.
bool endsWithExe(const std::string& name) {
    if (name.size() < 4) return false;
    std::string tail = name.substr(name.size() - 4);
    for (char& c : tail) c = lowerAscii(c);
    return tail == ".exe";
}

// Directories and files this process may not execute are refused, even when they exist.
bool isExecutableFile(const std::string& native) {
    struct stat st {};
    return ::stat(native.c_str(), &st) == 0 && S_ISREG(st.st_mode) && ::access(native.c_str(), X_OK) == 0;
}

// The native path of the program a command line's first word names, or empty
// when there is none. base is the native folder the child runs in.
std::string resolveProgram(const std::string& word, const std::string& base) {
    if (word.empty()) return {};
    const std::string native = platform::nativePath(word);
    std::vector<std::string> candidates;
    auto add = [&candidates](const std::string& path) {
        candidates.push_back(path);
        if (endsWithExe(path)) candidates.push_back(path.substr(0, path.size() - 4));
    };
    if (word.front() == '\\') {
        add(base + native);  // a leading "\" is relative to the current folder
    } else if (native.front() == '/') {
        add(native);
    } else if (native.find('/') != std::string::npos) {
        // A relative path with a folder part is looked for only under base, never on PATH.
        add(base + "/" + native);
    } else {
        add(base + "/" + native);
        std::vector<std::string> names{native};
        if (endsWithExe(native)) names.push_back(native.substr(0, native.size() - 4));
        for (const std::string& name : names) {
            const QString found = QStandardPaths::findExecutable(QString::fromStdString(name));
            if (!found.isEmpty()) candidates.push_back(found.toStdString());
        }
    }
    // The first candidate that is an executable file wins, so the run folder comes before PATH.
    // For example, word "tool.exe" with base "/w" tries "/w/tool.exe", then "/w/tool", then the
    // PATH lookups of "tool.exe" and "tool".
    for (const std::string& candidate : candidates)
        if (isExecutableFile(candidate)) return candidate;
    return {};
}

QProcessEnvironment childEnvironment() {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // With PATH unset or empty, the child gets a usual default search path.
    if (env.value(QStringLiteral("PATH")).isEmpty())
        env.insert(QStringLiteral("PATH"), QStringLiteral("/usr/local/bin:/usr/bin:/bin"));
    // The C locale keeps tool messages untranslated, so the "error:"-style markers that
    // ConsoleLineLevel looks for appear as written.
    env.insert(QStringLiteral("LC_ALL"), QStringLiteral("C"));
    env.remove(QStringLiteral("LANGUAGE"));
    return env;
}

// A tool on this system writes UTF-8; the log takes Windows-1251. A line that
// is not valid UTF-8 is passed on as the tool wrote it.
std::string toLogText(const std::string& line) {
    QStringDecoder decoder(QStringDecoder::Utf8);
    const QString text = decoder.decode(QByteArrayView(line.data(), qsizetype(line.size())));
    if (decoder.hasError()) return line;
    return platform::qstringToCp1251(text);
}

// Moves what the child has written so far into out and err, keeping at most
// cap bytes of both together; true when something had to be dropped.
bool drain(QProcess& process, std::string& out, std::string& err, int64_t cap) {
    bool cut = false;
    auto keep = [&](const QByteArray& chunk, std::string& into) {
        // The cap covers both strings together, and standard output is kept first on every call.
        // For example, with cap 10 and out already 6 bytes, an 8-byte stdout chunk has room 4, so
        // 4 bytes are taken and cut is set; the stderr chunk then finds room 0.
        const int64_t room = cap - int64_t(out.size() + err.size());
        const int64_t take = std::min<int64_t>(std::max<int64_t>(room, 0), chunk.size());
        into.append(chunk.constData(), size_t(take));
        if (take < chunk.size()) cut = true;
    };
    keep(process.readAllStandardOutput(), out);
    keep(process.readAllStandardError(), err);
    return cut;
}

}  // namespace

TConsoleLimits ConsoleLimits() { return limits(); }
void SetConsoleLimits(const TConsoleLimits& value) { limits() = value; }

std::vector<std::string> SplitCommandLine(std::string_view commandLine) { return zo::SplitCommandLine(commandLine); }

uint8_t ConsoleLineLevel(std::string_view line) {
    std::string lower(line);
    for (char& c : lower) c = lowerAscii(c);
    // The checks run in this order, so a line holding both "warning:" and "error:" is an Error.
    if (lower.find("error:") != std::string::npos) return LogLevel::Error;
    if (lower.find("warning:") != std::string::npos) return LogLevel::Warning;
    if (lower.find("info:") != std::string::npos) return LogLevel::Milestone;
    return LogLevel::Information;
}

// For example, "a\r\nb\n\nc" gives "a", "b", "", "c". A CR LF pair counts as one break and a lone
// CR as a break, and a trailing break adds no empty line.
std::vector<std::string> SplitOutputLines(std::string_view text) {
    std::vector<std::string> lines;
    size_t start = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\r' && text[i] != '\n') continue;
        lines.emplace_back(text.substr(start, i - start));
        if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
        start = i + 1;
    }
    if (start < text.size()) lines.emplace_back(text.substr(start));
    return lines;
}

int32_t RunConsoleProcess(const char* workFolder, const char* commandLine, TLogProc log) {
    // A null command line, a missing work folder or a line with no words all end here before
    // anything starts; only the missing folder is logged.
    if (!commandLine) return kConsoleNotStarted;
    const bool hasFolder = workFolder && *workFolder;
    if (hasFolder && !platform::dirExists(workFolder)) {
        LogLine(log, ru("Не найдена рабочая папка процесса: ") + quotedWord(workFolder), LogLevel::Error);
        return kConsoleNotStarted;
    }
    const std::vector<std::string> words = SplitCommandLine(commandLine);
    if (words.empty()) return kConsoleNotStarted;

    // Without a work folder, the child inherits this process's current folder, and the program is
    // resolved against it.
    QString base = QDir::currentPath();
    if (hasFolder) {
        const QString folder = QString::fromStdString(platform::nativePath(platform::withCurrentDir(workFolder)));
        base = QDir::cleanPath(QDir::current().absoluteFilePath(folder));
    }
    const std::string program = resolveProgram(words.front(), base.toStdString());
    if (program.empty()) return kConsoleNotStarted;

    QStringList arguments;
    // Every argument goes through nativePath, whether or not it names a file.
    for (size_t i = 1; i < words.size(); ++i) arguments << QString::fromStdString(platform::nativePath(words[i]));

    QProcess process;
    process.setProgram(QString::fromStdString(program));
    process.setArguments(arguments);
    if (hasFolder) process.setWorkingDirectory(base);
    process.setProcessEnvironment(childEnvironment());
    process.setProcessChannelMode(QProcess::SeparateChannels);
    // Input comes from the null device, so a tool that reads input sees end of file instead of
    // waiting.
    process.setStandardInputFile(QProcess::nullDevice());
    process.start(QIODevice::ReadOnly);
    // waitForStarted(-1) waits without limit. A program that cannot be started yields
    // kConsoleNotStarted, with nothing logged.
    if (!process.waitForStarted(-1)) return kConsoleNotStarted;

    // The limits are copied once, so a SetConsoleLimits during the run does not change this run.
    const TConsoleLimits bounds = limits();
    std::string out;
    std::string err;
    bool cut = false;
    bool timedOut = false;
    QElapsedTimer clock;
    clock.start();
    // Both pipes are read while the tool runs, so a tool that fills one of
    // them while the other is still open never waits for the program.
    for (;;) {
        // Each pass waits at most 50 ms, and the time limit is checked only between passes, so it
        // can be overrun by up to one pass.
        process.waitForFinished(50);
        cut |= drain(process, out, err, bounds.maxOutputBytes);
        if (process.state() == QProcess::NotRunning) break;
        if (clock.elapsed() >= bounds.timeoutMs) {
            timedOut = true;
            // After the kill, the pipes are drained once more, so output written before the end is
            // still kept.
            process.kill();
            process.waitForFinished(-1);
            cut |= drain(process, out, err, bounds.maxOutputBytes);
            break;
        }
    }

    const std::string exe = platform::fileNameOf(words.front());
    logLine(log, "Process: " + std::string(commandLine), LogLevel::Milestone);
    // All of standard output is logged before standard error, so lines of the two streams are not
    // interleaved as the tool wrote them. The level comes from the raw line, before conversion.
    for (const std::string* stream : {&out, &err}) {
        for (const std::string& line : SplitOutputLines(*stream)) {
            if (line.empty()) continue;
            logLine(log, exe + "> " + toLogText(line), ConsoleLineLevel(line));
        }
    }
    if (cut)
        LogLine(log,
                ru("Вывод процесса ") + quotedWord(exe) + ru(" превысил ") + QString::number(bounds.maxOutputBytes) +
                    ru(" байт; остаток не сохранён."),
                LogLevel::Warning);
    if (timedOut) {
        // The limit is shown in whole seconds, truncated: 1500 ms reads as "1 с.".
        LogLine(log,
                ru("Процесс ") + quotedWord(exe) + ru(" остановлен: превышено время выполнения ") +
                    QString::number(bounds.timeoutMs / 1000) + ru(" с."),
                LogLevel::Error);
        return kConsoleTimedOut;
    }
    // Outcomes are taken in this order: timeout, crash, a nonzero exit code returned as the tool
    // gave it, and only then kConsoleRan.
    if (process.exitStatus() == QProcess::CrashExit) {
        LogLine(log, ru("Процесс ") + quotedWord(exe) + ru(" завершился аварийно."), LogLevel::Error);
        return kConsoleCrashed;
    }
    const int code = process.exitCode();
    if (code != 0) {
        LogLine(log, ru("Процесс ") + quotedWord(exe) + ru(" завершился с кодом ") + QString::number(code) + '.',
                LogLevel::Error);
        return code;
    }
    return kConsoleRan;
}

}  // namespace zo::configurator

// Callers through C get no C++ exception. Any exception thrown during the run is logged and
// answered as kConsoleNotStarted, even when the tool had already started.
extern "C" int32_t RunProcessCallback(const char* workFolder, const char* commandLine, TLogProc log) {
    try {
        return zo::configurator::RunConsoleProcess(workFolder, commandLine, log);
    } catch (const std::exception& e) {
        if (log) log((std::string("RunProcessCallback: ") + e.what()).c_str(), zo::configurator::LogLevel::Error);
    } catch (...) {
        if (log) log("RunProcessCallback: unknown exception", zo::configurator::LogLevel::Error);
    }
    return zo::configurator::kConsoleNotStarted;
}
