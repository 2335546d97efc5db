#pragma once
// Qt's own texts (the buttons of message boxes, the file dialogs, the
// editing menus) in the language of the user's locale, from the translations
// installed with Qt (Debian: qt6-translations-l10n). A locale that Qt has no
// translation for keeps Qt's English texts.

class QCoreApplication;
class QLocale;
class QTranslator;

namespace platform {

// Installs the translation of Qt's texts for locale into app, which owns it
// (deleting it takes it out again); null when Qt has none for the locale. Run
// once, right after the application object is made; the programs pass the
// default locale, the system's.
QTranslator *InstallQtTranslations(QCoreApplication &app, const QLocale &locale);

} // namespace platform
