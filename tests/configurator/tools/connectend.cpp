// The connection library bound the way the program binds it, in a process
// where nothing but the library uses Qt Network: an update check is started
// against the address given, and while it runs the library is unloaded and
// the application ends, as at the program's end. Exit code 0 when all of that
// returned (the caller times it); 2 bad arguments, 3 no library.
//   connectend <ZoConnect.so> <update source address> <program folder>
#include "common/abi/ConnectOptions.h"
#include "common/abi/ConnectSettings.h"

#include <QCoreApplication>

#include <dlfcn.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <string>
#include <thread>

namespace {

template <size_t N>
void put(char (&field)[N], const std::string& text) {
    std::memset(field, 0, N);
    std::memcpy(field, text.data(), std::min(text.size(), N - 1));
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 4) return 2;
    {
        QCoreApplication app(argc, argv);
        void* library = ::dlopen(argv[1], RTLD_NOW | RTLD_LOCAL);
        auto* getInfo = library ? reinterpret_cast<void (*)(void**, int32_t*)>(::dlsym(library, "GetInfo")) : nullptr;
        if (!getInfo) return 3;
        void* record = nullptr;
        int32_t size = 0;
        getInfo(&record, &size);
        auto* options = static_cast<TConnectOptions*>(record);
        options->Initialize();
        zo::configurator::TConnectSettings s{};
        options->GetSettings(&s);
        put(s.UpdateSource, argv[2]);
        put(s.ProgramFolder, argv[3]);
        put(s.UpdateFolder, std::string(argv[3]) + "/Update");
        put(s.TargetName, "Configurator");
        s.AskDownload = 1;
        options->SetSettings(&s);
        options->StartDownload();
        std::this_thread::sleep_for(std::chrono::milliseconds(1500));
        options->Finalize();
        ::dlclose(library);
    }
    return 0;
}
