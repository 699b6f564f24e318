/*
 * Fixes the program's locale to Russian (Russia), both as the default QLocale and as the locale
 * whose qtbase translation file is loaded and installed, so Qt's own widget texts follow it.
 */
#include "configurator/shell/QtTranslations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

#include <cstdio>

namespace zo::configurator {

namespace {

QLocale programLocale() { return QLocale(QLocale::Russian, QLocale::Russia); }

}  // namespace

void SetProgramLocale() { QLocale::setDefault(programLocale()); }

QTranslator* InstallQtTranslations(QCoreApplication& app, const QString& folder) {
    const QString from = folder.isEmpty() ? QLibraryInfo::path(QLibraryInfo::TranslationsPath) : folder;
    auto* translator = new QTranslator(&app);
    // Installing is tried only after loading succeeded; either failure deletes the translator at
    // once instead of leaving it with app, its parent.
    if (!translator->load(programLocale(), "qtbase", "_", from) ||
        !QCoreApplication::installTranslator(translator)) {
        std::fprintf(stderr, "Qt's translations for Russian were not loaded from %s\n", from.toLocal8Bit().constData());
        delete translator;
        return nullptr;
    }
    return translator;
}

}  // namespace zo::configurator
