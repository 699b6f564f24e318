/*
 * Runs the program of a project's upload folder and the menu commands around it.
 * StopUploadPrograms walks /proc, sends SIGTERM to each process whose program file lies directly
 * in the folder, waits out one shared grace period and kills what remains. StartUploadProgram
 * reads the first line of the folder's autoexec.bat, spawns the named program there in its own
 * session with its output in an unnamed temporary file, and reports whether it ended within a
 * short window. TUploadCommands binds the project actions to handlers that build, stop, start and
 * switch the kernel's mode through the session, and polls once a second to reap the last child it
 * started.
 */
#include "configurator/shell/UploadCommands.h"

#include "common/CommandLine.h"
#include "common/abi/LogsOptions.h"
#include "configurator/link/KroLog.h"
#include "configurator/link/ProjectSession.h"
#include "configurator/shell/Actions.h"
#include "configurator/shell/BuildCommand.h"
#include "platform/Cp1251.h"
#include "platform/DialogHook.h"
#include "platform/Paths.h"
#include "platform/ProgramLocaleFileList.h"
#include "platform/Web.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QMainWindow>
#include <QUrl>

#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <thread>
#include <vector>

// The process environment, handed unchanged to posix_spawn.
extern char** environ;

namespace zo::configurator {

using platform::ru;

namespace {

const char kQ = '"';
// One log name serves the log window, the configuration file and the fallback build.
const char kConfigLog[] = "CreateConfig.log";

void log(const QString& text, uint8_t level) { LogLine(text, level); }

// An empty folder becomes "/", so callers that must not reach the root check for emptiness first.
QString withSeparator(QString folder) {
    if (!folder.endsWith('/')) folder += '/';
    return folder;
}

// The program file of a process; empty when it cannot be read (another
// user's process, a zombie, a kernel thread).
std::string exeOf(pid_t pid) {
    char buffer[4096];
    const std::string link = "/proc/" + std::to_string(pid) + "/exe";
    // readlink writes no terminator; its count gives the length, and a name longer than 4095 bytes
    // is cut.
    const ssize_t n = ::readlink(link.c_str(), buffer, sizeof buffer - 1);
    if (n <= 0) return {};
    std::string exe(buffer, size_t(n));
    // A program file replaced while it runs is named with this mark.
    const std::string deleted = " (deleted)";
    // For example "/p/Upload/app (deleted)" becomes "/p/Upload/app", so a replaced program still
    // matches its folder.
    if (exe.size() > deleted.size() && exe.compare(exe.size() - deleted.size(), deleted.size(), deleted) == 0)
        exe.resize(exe.size() - deleted.size());
    return exe;
}

// Running and not yet reaped as a zombie.
bool alive(pid_t pid) {
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string text;
    if (!std::getline(stat, text)) return false;
    const size_t close = text.rfind(')');
    // The state letter stands two characters after the last ')', searched from the end because the
    // command name in parentheses may itself hold one; Z and X count as not alive.
    return close != std::string::npos && close + 2 < text.size() && text[close + 2] != 'Z' && text[close + 2] != 'X';
}

// Collects an ended child of ours (soon after SIGKILL); nothing for another's process.
void reap(pid_t pid) {
    // At most 100 tries 2 ms apart; waitpid returns 0 while our child still runs and -1 at once
    // for a process that is not our child, which ends the loop.
    for (int i = 0; i < 100 && ::waitpid(pid, nullptr, WNOHANG) == 0; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
}

std::vector<pid_t> processes() {
    std::vector<pid_t> list;
    DIR* proc = ::opendir("/proc");
    if (!proc) return list;
    while (dirent* entry = ::readdir(proc)) {
        char* end = nullptr;
        const long pid = std::strtol(entry->d_name, &end, 10);
        // Only names made wholly of digits with a positive value are processes; "self" and the
        // like stop strtol early and are skipped.
        if (end && *end == 0 && pid > 0) list.push_back(pid_t(pid));
    }
    ::closedir(proc);
    return list;
}

}  // namespace

QRect ConfigLogWindowRect(QSize client) {
    // Sixty percent of the client, held within limits: 800 by 600 gives 480 by 360 at (160, 120),
    // and 2000 by 1500 gives 1000 by 700 at (500, 400); a client narrower than 250 yields a
    // negative left.
    const int w = std::clamp(int(std::lround(0.6 * client.width())), 250, 1000);
    const int h = std::clamp(int(std::lround(0.6 * client.height())), 200, 700);
    const int left = (client.width() - w) / 2;
    const int top = (client.height() - h) / 2;
    return QRect(QPoint(left, top), QSize(w, h));
}

int StopUploadPrograms(const QString& uploadFolder, std::chrono::milliseconds grace) {
    // The program files of /proc name the folder with its links resolved.
    const QString canonical = QFileInfo(uploadFolder).canonicalFilePath();
    // canonicalFilePath is empty for a folder that does not exist, and then the given path is
    // compared as it stands.
    const std::string folder = withSeparator(canonical.isEmpty() ? uploadFolder : canonical).toStdString();
    const pid_t self = ::getpid();
    std::vector<std::pair<pid_t, std::string>> ended;
    for (pid_t pid : processes()) {
        if (pid == self) continue;
        const std::string exe = exeOf(pid);
        // The program file must be longer than the folder and start with it: with "/p/Upload/",
        // "/p/Upload/app" matches and "/p/Upload/bin/app" is skipped by the next test.
        if (exe.size() <= folder.size() || exe.compare(0, folder.size(), folder) != 0) continue;
        if (exe.find('/', folder.size()) != std::string::npos) continue;  // a sub-folder's program stays
        // Only processes the signal reached are waited for; kill fails, for example, on another
        // user's process.
        if (::kill(pid, SIGTERM) == 0) ended.emplace_back(pid, exe);
    }
    // One deadline serves all processes, so the whole wait stays within grace rather than grace
    // each.
    const auto deadline = std::chrono::steady_clock::now() + grace;
    for (const auto& [pid, exe] : ended) {
        while (alive(pid) && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        if (alive(pid)) ::kill(pid, SIGKILL);
        reap(pid);
        log(ru("Остановлено : ") + QString::fromStdString(exe), LogLevel::Information);
    }
    // The count is of processes that were sent SIGTERM, whether they ended by it or were killed.
    return int(ended.size());
}

TStartCommand ReadStartScript(const QString& uploadFolder) {
    TStartCommand command;
    QFile file(withSeparator(uploadFolder) + "autoexec.bat");
    if (!file.open(QIODevice::ReadOnly)) return command;
    // Only the first line is read, at most 4096 bytes of it, and its line ends are dropped.
    std::string line = file.readLine(4096).toStdString();
    while (!line.empty() && (line.back() == '\r' || line.back() == '\n')) line.pop_back();
    std::vector<std::string> words = SplitCommandLine(line);
    // A leading "start" in any case is dropped: "start app.exe -x" gives program "app.exe" and
    // argument "-x".
    if (!words.empty() && QString::fromStdString(words.front()).compare("start", Qt::CaseInsensitive) == 0)
        words.erase(words.begin());
    if (words.empty()) return command;
    const QString program = platform::cp1251ToQString(words.front());
    // The program must be a bare file name inside the folder; otherwise the command stays empty
    // and nothing is started.
    if (program.isEmpty() || program.contains('/') || program.contains('\\') || program == "." || program == "..")
        return command;
    QString path = withSeparator(uploadFolder) + program;
    // "app.exe" with no such file becomes "<folder>app"; whether either file exists is checked by
    // the caller.
    if (!QFileInfo(path).isFile() && program.endsWith(".exe", Qt::CaseInsensitive))
        path.chop(4);  // "<name>.exe" is the file <name> here
    command.program = path;
    for (size_t i = 1; i < words.size(); ++i) command.arguments << platform::cp1251ToQString(words[i]);
    return command;
}

namespace {

// A file without a name for a started program's output: it goes when the
// program and we have closed it.
int unnamedOutputFile() {
    const QByteArray folder = QFile::encodeName(QDir::tempPath());
    // O_TMPFILE makes a file with no name in the temporary folder; where it is refused, a named
    // file is made and unlinked at once.
    int fd = ::open(folder.constData(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
    if (fd >= 0) return fd;
    QByteArray name = folder + "/zo-start-XXXXXX";
    fd = ::mkostemp(name.data(), O_CLOEXEC);
    if (fd >= 0) ::unlink(name.constData());
    return fd;
}

// The first lines a program wrote, blank lines left out.
QStringList firstLines(int fd, int count) {
    QStringList lines;
    if (fd < 0) return lines;
    char buffer[4096];
    // The child's output shares this descriptor's file offset, which its writes moved to the end,
    // so pread reads from offset 0 explicitly; only the first 4096 bytes are looked at.
    const ssize_t n = ::pread(fd, buffer, sizeof buffer, 0);
    if (n <= 0) return lines;
    for (const QString& line : QString::fromLocal8Bit(buffer, n).split('\n')) {
        const QString text = line.trimmed();
        if (!text.isEmpty()) lines << text;
        if (lines.size() == count) break;
    }
    return lines;
}

// Spawns the program in the folder: its own session, default signal
// handling, no input, output and errors into output.
pid_t spawnInFolder(const TStartCommand& command, const QString& folder, int output) {
    // The byte arrays stay alive in words so the argv pointers are valid through posix_spawn; argv
    // ends with a null pointer.
    std::vector<QByteArray> words{QFile::encodeName(command.program)};
    for (const QString& argument : command.arguments) words.push_back(QFile::encodeName(argument));
    std::vector<char*> argv;
    for (QByteArray& word : words) argv.push_back(word.data());
    argv.push_back(nullptr);
    const QByteArray where = QFile::encodeName(folder);

    posix_spawn_file_actions_t actions;
    posix_spawnattr_t attributes;
    posix_spawn_file_actions_init(&actions);
    posix_spawnattr_init(&attributes);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    if (output >= 0) {
        // Standard output and errors both go to the file; without one they are inherited from this
        // process.
        posix_spawn_file_actions_adddup2(&actions, output, 1);
        posix_spawn_file_actions_adddup2(&actions, output, 2);
    }
    // The folder change happens only in the child, so this process's current folder is untouched;
    // the call is a glibc extension.
    posix_spawn_file_actions_addchdir_np(&actions, where.constData());
    sigset_t none, all;
    sigemptyset(&none);
    sigfillset(&all);
    posix_spawnattr_setsigmask(&attributes, &none);
    posix_spawnattr_setsigdefault(&attributes, &all);
    // An empty signal mask and the default action for every signal keep the child from inheriting
    // masked or ignored signals, and a new session detaches it from this process's terminal.
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSID | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
    pid_t pid = 0;
    // posix_spawn does not search PATH, so argv[0] must hold the full path; a failure is returned
    // as pid 0.
    const int failed = ::posix_spawn(&pid, argv[0], &actions, &attributes, argv.data(), environ);
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
    return failed == 0 ? pid : 0;
}

// Waits up to window for the child to end; true (and its status) when it did.
bool endsWithin(pid_t pid, std::chrono::milliseconds window, int& status) {
    const auto deadline = std::chrono::steady_clock::now() + window;
    for (;;) {
        const pid_t reaped = ::waitpid(pid, &status, WNOHANG);
        if (reaped == pid) return true;
        // EINTR is retried; any other error, such as a child already reaped, counts as not ended.
        if (reaped < 0 && errno != EINTR) return false;
        if (std::chrono::steady_clock::now() >= deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

}  // namespace

TStartOutcome StartUploadProgram(const QString& uploadFolder, std::chrono::milliseconds window) {
    TStartOutcome outcome;
    const TStartCommand command = ReadStartScript(uploadFolder);
    // With no script, or a program that is not a file, the outcome is returned as
    // default-constructed and nothing is spawned.
    if (command.program.isEmpty() || !QFileInfo(command.program).isFile()) return outcome;
    outcome.program = QFileInfo(command.program).fileName();
    const int output = unnamedOutputFile();
    outcome.pid = spawnInFolder(command, uploadFolder, output);
    if (outcome.pid <= 0) {
        if (output >= 0) ::close(output);
        outcome.pid = 0;
        outcome.result = kStartFailed;
        return outcome;
    }
    int status = 0;
    if (endsWithin(outcome.pid, window, status)) {
        outcome.result = kStartEnded;
        outcome.signalled = WIFSIGNALED(status);
        outcome.exitCode = outcome.signalled ? WTERMSIG(status) : WEXITSTATUS(status);
        // For a child ended by a signal, exitCode holds the signal number; the first three
        // non-blank output lines are kept.
        outcome.output = firstLines(output, 3);
    } else {
        outcome.result = kStarted;
    }
    // Once this descriptor and the child's copies are closed, the unnamed file is gone.
    if (output >= 0) ::close(output);
    return outcome;
}

TUploadCommands::TUploadCommands(TProjectSession& session, TActions& actions, TBuildCommand& build,
                                 QWidget& window)
    : QObject(&window), session_(session), window_(window),
      build_([&build] { return build.ProjectUploadExecute(); }) {
    setObjectName("UploadCommands");
    // The timer polls once a second to reap the last started child, so it does not stay a zombie
    // after it ends.
    reaper_.setInterval(1000);
    connect(&reaper_, &QTimer::timeout, this, &TUploadCommands::ReapStarted);
    actions.ConnectAll<TUploadCommands>(this, {
        {ActionId::ProjectCreateCFG, &TUploadCommands::ProjectCreateCFGExecute},
        {ActionId::ProjectOpenUpload, &TUploadCommands::ProjectOpenUploadExecute},
        {ActionId::ProjectRunUpload, &TUploadCommands::ProjectRunUploadExecute},
        {ActionId::ProjectStopUpload, &TUploadCommands::ProjectStopUploadExecute},
        {ActionId::ReginSelect, &TUploadCommands::ReginSelectExecute},
        {ActionId::RegimSoeden, &TUploadCommands::RegimSoedenExecute},
        {ActionId::RegimDebug, &TUploadCommands::RegimDebugExecute},
    });
}

QString TUploadCommands::ProgramFolder() const { return session_.FolderPath(KernelFolder::Program); }

void TUploadCommands::ProjectCreateCFGExecute() {
    if (!session_.Bound()) return;
    const QString p = ProgramFolder();
    // The dialog opens in "<program>/Configuration/" and suggests "<project>.cfg".
    QFileDialog dialog(&window_, QString::fromUtf8("Сохранение конфигурации"), withSeparator(p) + "Configuration/");
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    // A proxy model is used only by Qt's own dialog, hence the non-native option.
    dialog.setProxyModel(new platform::ProgramLocaleFileList(&dialog));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setNameFilter("Configuration (*.cfg)");
    dialog.setDefaultSuffix("cfg");
    dialog.selectFile(session_.Name() + ".cfg");
    const bool chosen = platform::runDialog(dialog) == QDialog::Accepted && !dialog.selectedFiles().isEmpty();
    if (chosen) {
        QDir::setCurrent(p);
        const QString file = dialog.selectedFiles().first();
        const std::string path = platform::qstringToCp1251(file);
        // The log window is cleared and shown only when both entry points are present;
        // ShowLogWindow takes left, top, right and bottom, so the right edge is left plus width.
        if (LogsOptionsPtr && LogsOptionsPtr->ClearLog && LogsOptionsPtr->ShowLogWindow) {
            auto* main = qobject_cast<QMainWindow*>(&window_);
            QWidget* client = main && main->centralWidget() ? main->centralWidget() : &window_;
            const QRect r = ConfigLogWindowRect(client->size());
            LogsOptionsPtr->ClearLog(kConfigLog);
            LogsOptionsPtr->ShowLogWindow(kConfigLog, r.left(), r.top(), r.left() + r.width(), r.top() + r.height(),
                                          1);
        }
        if (session_.CreateConfigFile(path, kConfigLog, nullptr) == SessionResult::Done)
            log(ru("Создан файл конфигурации ") + kQ + file + kQ, LogLevel::Milestone);
    }
    // The program folder is made current again whatever the dialog did, even when nothing was
    // chosen.
    QDir::setCurrent(p);
}

void TUploadCommands::ProjectOpenUploadExecute() {
    const QString upload = session_.FolderPath(KernelFolder::Upload);
    if (upload.isEmpty()) return;
    platform::OpenUrlInBrowser(QUrl::fromLocalFile(upload).toString());
}

void TUploadCommands::ProjectRunUploadExecute() {
    const QString p = ProgramFolder();
    if (!session_.Bound() || p.isEmpty()) return;  // no program folder: no upload folder to run from
    const QString upload = withSeparator(p) + "Upload/";
    // Copies already running from the upload folder are stopped before the build, so none of them
    // runs while the folder is rebuilt.
    StopUploadPrograms(upload, grace_);
    // The session's own build is used only when no build function was given.
    const bool built = build_ ? build_() : session_.BuildProjectFolder(kConfigLog) == SessionResult::Done;
    if (!built) {
        // Never start what an earlier build left in the folder.
        log(ru("Запуск \"Upload\\autoexec.bat\" отменен: проект не собран"), LogLevel::Error);
        QDir::setCurrent(p);
        return;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    const TStartOutcome start = StartUploadProgram(upload, startWindow_);
    // Only a result above 32 keeps the pid and starts the reaping timer; any other result clears
    // started_.
    started_ = start.result > 32 ? start.pid : 0;
    if (started_ > 0) reaper_.start();
    QDir::setCurrent(p);
    log(ru("Запуск \"Upload\\autoexec.bat\"  Result=") + QString::number(start.result), LogLevel::Milestone);
    // A program that ended within the start window is reported with its exit code or signal and
    // its first output lines, made readable.
    if (start.result == kStartEnded) {
        log(ru("Программа ") + kQ + start.program + kQ + ru(" завершилась сразу после запуска, ") +
                (start.signalled ? ru("сигнал ") : ru("код ")) + QString::number(start.exitCode),
            LogLevel::Error);
        for (const QString& line : start.output) log("  " + platform::readable(line), LogLevel::Error);
    }
    // Debugging is started only on a program that runs.
    const int mode = session_.Mode();
    // Debug mode is set only when the start result is above 32, the mode is known (not negative)
    // and is not already Debug.
    if (start.result > 32 && mode >= 0 && mode != int(KernelMode::Debug)) session_.SetMode(KernelMode::Debug);
}

void TUploadCommands::ReapStarted() {
    // waitpid gives 0 while the child runs and the timer keeps going; the child's pid once it is
    // collected, or -1 when it cannot be waited for, stops the timer, as does having no child.
    if (started_ <= 0 || ::waitpid(started_, nullptr, WNOHANG) != 0) reaper_.stop();
}

void TUploadCommands::ProjectStopUploadExecute() {
    if (!session_.Bound()) return;
    // The kernel leaves debug mode before its programs are stopped.
    if (session_.Mode() == int(KernelMode::Debug)) session_.SetMode(KernelMode::Select);
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    const QString p = ProgramFolder();
    // An empty program folder would make the path "/Upload/", so nothing is stopped then.
    if (p.isEmpty()) return;  // never "/Upload/"
    StopUploadPrograms(withSeparator(p) + "Upload/", grace_);
    QDir::setCurrent(p);
}

void TUploadCommands::ReginSelectExecute() { session_.SetMode(KernelMode::Select); }
void TUploadCommands::RegimSoedenExecute() { session_.SetMode(KernelMode::Connect); }
void TUploadCommands::RegimDebugExecute() { session_.SetMode(KernelMode::Debug); }

}  // namespace zo::configurator
