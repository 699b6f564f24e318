/*
 * Builds the project when the upload action fires, choosing one of three ways: the kernel's
 * project-folder build, the internal build, or a build library that is loaded, called with a
 * filled TBuildParams and then unloaded. ProjectUploadExecute reads the session's build inputs
 * once and queries ConfigFileType and Builder under the device's /Micro/ path to pick the way. The
 * helpers above it validate those two values and copy the inputs into the fixed-size fields the
 * library reads.
 */
#include "configurator/shell/BuildCommand.h"

#include "configurator/link/KroBuilder.h"
#include "configurator/link/KroLog.h"
#include "configurator/link/ProjectSession.h"
#include "configurator/shell/Actions.h"
#include "configurator/shell/BuildInternal.h"
#include "configurator/shell/XmlQuery.h"
#include "configurator/shell/ZoConsole.h"
#include "platform/Cp1251.h"

#include <QAction>

#include <cstring>

namespace zo::configurator {

using platform::quotedWord;
using platform::ru;

namespace {

const char kConfigLog[] = "CreateConfig.log";

void log(const QString& text, uint8_t level) { LogLine(text, level); }

// Copies value into a field of N bytes; false (and an empty field) when it does not fit.
template <size_t N>
bool put(char (&field)[N], const std::string& value, const char* name) {
    // The field is zeroed first, so a rejected value leaves it empty and an accepted one is always
    // zero-terminated. The most that fits is N - 1 bytes, for example 255 for char[256].
    std::memset(field, 0, N);
    if (value.size() > N - 1) {
        log(ru("Слишком длинное значение поля ") + name + ": " + quotedWord(value), LogLevel::Error);
        return false;
    }
    std::memcpy(field, value.data(), value.size());
    return true;
}

}  // namespace

bool ParseConfigFileType(const std::string& value, uint8_t* type) {
    // Accepts only 1 to 3 decimal digits, so no sign, blank or overflow can get in; the range
    // check below narrows 0..999 to 0..255. For example, "2" gives 2, while "256" and "+2" give
    // false and leave *type as it was.
    if (value.empty() || value.size() > 3) return false;
    int n = 0;
    for (char c : value) {
        if (c < '0' || c > '9') return false;
        n = n * 10 + (c - '0');
    }
    if (n > 255) return false;
    *type = uint8_t(n);
    return true;
}

int ClassifyBuilder(const std::string& builder) {
    // Answers 0 for a name not ending in .so, -1 for a bare ".so" or a name holding a separator or
    // "..", and 1 otherwise. For example, "b.so" gives 1, "../b.so" gives -1 and "b.dll" gives 0.
    if (builder.size() < 3 || builder.compare(builder.size() - 3, 3, ".so") != 0) return 0;
    if (builder.size() == 3 || builder.find_first_of("\\/") != std::string::npos ||
        builder.find("..") != std::string::npos)
        return -1;
    return 1;
}

std::string DevicePathForBuilder(const std::string& device, const std::string& programFolder) {
    // Trailing separators are dropped, so "/opt/p/" and "/opt/p" match alike. Device
    // "/opt/p/dev/x" with folder "/opt/p/" gives "\dev\x". A device outside the folder, or under a
    // longer name such as "/opt/pq/x", comes back unchanged.
    std::string folder = programFolder;
    while (!folder.empty() && (folder.back() == '/' || folder.back() == '\\')) folder.pop_back();
    if (folder.empty() || device.size() <= folder.size() || device.compare(0, folder.size(), folder) != 0 ||
        (device[folder.size()] != '/' && device[folder.size()] != '\\'))
        return device;
    std::string relative = device.substr(folder.size());
    for (char& c : relative)
        if (c == '/') c = '\\';
    return relative;
}

bool FillBuildParams(TBuildParams& p, const TBuildInputs& in, uint8_t type) {
    p.Log = &WriteLog;
    p.RunProgram = &RunProcessCallback;
    p.ReadXmlList = &XmlQueryListCallback;
    p.ReadXmlValue = &XmlQueryValueCallback;
    p.CreateConfig = in.CreateConfig;
    // ok is placed after && so every put still runs after a failure, and each too-long field gets
    // its own log line.
    bool ok = put(p.ProjectName, in.ProjectName, "ProjectName");
    ok = put(p.DeviceFilePath, DevicePathForBuilder(in.DeviceFilePath, in.ProgramFolder), "DeviceFilePath") && ok;
    ok = put(p.DeviceProgram, in.DeviceProgram, "DeviceProgram") && ok;
    p.ConfigFileType = type;
    ok = put(p.ProgramFolder, in.ProgramFolder, "ProgramFolder") && ok;
    ok = put(p.DeviceFolder, in.DeviceFolder, "DeviceFolder") && ok;
    ok = put(p.DeviceRuntimeFolder, in.DeviceRuntimeFolder, "DeviceRuntimeFolder") && ok;
    ok = put(p.ConfigurationFolder, in.ConfigurationFolder, "ConfigurationFolder") && ok;
    ok = put(p.UploadFolder, in.UploadFolder, "UploadFolder") && ok;
    return ok;
}

TBuildCommand::TBuildCommand(TProjectSession& session, TActions& actions, QObject* parent)
    : QObject(parent), session_(session) {
    setObjectName("BuildCommand");
    actions.Connect(ActionId::ProjectUpload, this, [this] { ProjectUploadExecute(); });
}

int32_t TBuildCommand::RunInternalBuild(const TBuildInputs& inputs) {
    // When internalBuild_ is set, it replaces BuildInternal entirely.
    if (internalBuild_) return internalBuild_();
    return BuildInternal(session_, inputs, &WriteLog);
}

bool TBuildCommand::ProjectUploadExecute() {
    if (!session_.Bound()) return false;
    // What the build reads of the project and its device, read once.
    const TBuildInputs inputs = session_.BuildInputs();
    const std::string& name = inputs.ProjectName;
    log(ru("********** Сборка проекта: ") + quotedWord(name) + " **********", LogLevel::Information);
    // Every way of building ends with its result in the log.
    auto finish = [&](bool built) {
        if (built) log(ru("Проект ") + quotedWord(name) + ru(" успешно собран."), LogLevel::Information);
        else log(ru("Проект ") + quotedWord(name) + ru(" собрать не удалось."), LogLevel::Error);
        return built;
    };
    auto folderBuild = [&] { return finish(session_.BuildProjectFolder(kConfigLog) == SessionResult::Done); };
    const std::string& device = inputs.DeviceFilePath;
    const std::string query = device + "/Micro/";
    std::string type;
    const int32_t typeRead = XmlQueryValue(nullptr, query.c_str(), "ConfigFileType", &type);
    // A device without a configuration type, or a description that cannot be
    // read, gets the kernel's upload-folder build.
    if (typeRead != kXmlQueryOk) return folderBuild();
    std::string builder;
    const int32_t builderRead = XmlQueryValue(nullptr, query.c_str(), "Builder", &builder);
    // A Builder that cannot be read counts as no library (0), not as an invalid name.
    const int kind = builderRead == kXmlQueryOk ? ClassifyBuilder(builder) : 0;
    if (kind < 0) {
        log(ru("Недопустимое имя библиотеки сборки ") + quotedWord(builder), LogLevel::Error);
        return finish(false);
    }
    if (kind == 0) {
        // Without a library, type "2" takes the internal build and any other type takes the folder
        // build.
        if (type == "2") return finish(RunInternalBuild(inputs) == 0);
        return folderBuild();
    }
    uint8_t typeNumber = 0;
    if (!ParseConfigFileType(type, &typeNumber)) {
        log(ru("Недопустимый тип конфигурации ") + quotedWord(type) + ru(" устройства ") + quotedWord(device), LogLevel::Error);
        return finish(false);
    }
    LoadBuilderLibrary("\\system", builder, &WriteLog);
    TBuildParams params{};
    const bool filled = FillBuildParams(params, inputs, typeNumber);
    // A field that did not fit skips CallBuild and counts as result -1.
    const int32_t result = filled ? CallBuild(&params) : -1;
    // The result is logged before the library is unloaded, and the unload happens whether the fill
    // or the build succeeded or not.
    finish(result == 0);
    UnloadBuilderLibrary(&WriteLog);
    return result == 0;
}

}  // namespace zo::configurator
