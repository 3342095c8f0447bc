#include "app/qt_translations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

#include "app/app_log.h"

namespace pelikon {

bool loadQtTranslations(QCoreApplication& app) {
    // Owned by the application, which reads it for as long as it runs.
    auto* translator = new QTranslator(&app);
    const QString folder = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
    if (!translator->load(QLocale(), QStringLiteral("qtbase"), QStringLiteral("_"), folder)) {
        qCInfo(lcApp).noquote() << "no Qt translation for" << QLocale().name() << "in" << folder;
        delete translator;
        return false;
    }
    return QCoreApplication::installTranslator(translator);
}

}  // namespace pelikon
