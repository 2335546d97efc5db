#include "platform/gui/QtTranslations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

namespace platform {

QTranslator *InstallQtTranslations(QCoreApplication &app, const QLocale &locale) {
    // "qt_<language>" gathers the catalogues of every Qt module; the locale's
    // languages are tried in order of preference (pt-BR, then pt).
    auto *translator = new QTranslator(&app);
    if (!translator->load(locale, "qt", "_", QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        delete translator;
        return nullptr;
    }
    QCoreApplication::installTranslator(translator);
    return translator;
}

} // namespace platform
