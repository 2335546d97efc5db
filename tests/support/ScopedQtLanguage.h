#pragma once
// Qt's own texts in a language for the life of the object, installed as the
// programs install them at start for the system's locale.

#include "platform/gui/QtTranslations.h"

#include <QCoreApplication>
#include <QLocale>
#include <QTranslator>

#include <memory>

namespace testing_support {

class ScopedQtLanguage {
public:
    explicit ScopedQtLanguage(const char *locale) : m_before(QLocale()) {
        QLocale::setDefault(QLocale(locale));
        m_translator.reset(platform::InstallQtTranslations(*QCoreApplication::instance(), QLocale()));
    }
    ~ScopedQtLanguage() {
        m_translator.reset();
        QLocale::setDefault(m_before);
    }
    ScopedQtLanguage(const ScopedQtLanguage &) = delete;
    ScopedQtLanguage &operator=(const ScopedQtLanguage &) = delete;
    bool Installed() const { return m_translator != nullptr; }

private:
    QLocale m_before;
    std::unique_ptr<QTranslator> m_translator;
};

} // namespace testing_support
