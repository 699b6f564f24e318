/*
 * Keeps the replaceable message hook: an atomic pointer to an installed UiServices, with a static
 * stderr implementation used when none is set. Each free showMessage and ask resolves the hook
 * anew on every call through uiServices(). The QString overloads convert to Windows-1251 first, so
 * a hook only ever sees single-byte text.
 */
#include "platform/UiServices.h"

#include "platform/Cp1251.h"

#include <atomic>
#include <cstdio>

namespace zo::platform {

namespace {

class StderrServices final : public UiServices {
public:
    // Texts arrive in Windows-1251 and go to stderr as UTF-8. The ": " separator is written only
    // when there is a caption, so an empty caption prints just the text.
    void showMessage(const std::string& text, const std::string& caption, MessageKind) override {
        std::fprintf(stderr, "%s%s%s\n", cp1251ToUtf8(caption).c_str(), caption.empty() ? "" : ": ",
                     cp1251ToUtf8(text).c_str());
    }
    Answer ask(const std::string& text, const std::string& caption, Buttons buttons) override {
        // Nobody can answer on stderr, so the question is printed as a warning and the refusing
        // answer for its buttons is returned.
        showMessage(text, caption, MessageKind::Warning);
        return safeAnswer(buttons);
    }
};

StderrServices g_default;
std::atomic<UiServices*> g_installed{nullptr};

}  // namespace

Answer safeAnswer(Buttons buttons) {
    switch (buttons) {
        case Buttons::YesNo: return Answer::No;
        case Buttons::YesNoCancel: return Answer::Cancel;
        case Buttons::AbortIgnore: return Answer::Abort;
        case Buttons::OkCancel: return Answer::Cancel;
    }
    // Reached only for a value outside the enum's named ones.
    return Answer::Cancel;
}

UiServices& uiServices() {
    UiServices* installed = g_installed.load();
    return installed ? *installed : static_cast<UiServices&>(g_default);
}

// exchange swaps atomically, so the caller gets back exactly the hook it replaced, or nullptr for
// the default.
UiServices* setUiServices(UiServices* services) { return g_installed.exchange(services); }

void showMessage(const std::string& text, const std::string& caption, MessageKind kind) {
    uiServices().showMessage(text, caption, kind);
}

Answer ask(const std::string& text, const std::string& caption, Buttons buttons) {
    return uiServices().ask(text, caption, buttons);
}

void showMessage(const QString& text, const QString& caption, MessageKind kind) {
    uiServices().showMessage(qstringToCp1251(text), qstringToCp1251(caption), kind);
}

Answer ask(const QString& text, const QString& caption, Buttons buttons) {
    return uiServices().ask(qstringToCp1251(text), qstringToCp1251(caption), buttons);
}

}  // namespace zo::platform
