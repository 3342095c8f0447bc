// Qt's own texts in the user's language: run with LANG=ru_RU.UTF-8, the standard buttons speak
// Russian once the program has loaded the translations the system keeps for Qt.
#include "app/qt_translations.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDialogButtonBox>
#include <QFileInfo>
#include <QLibraryInfo>
#include <QLocale>
#include <QPushButton>

namespace pelikon {
namespace {

TEST(QtTranslations, TheStandardButtonsSpeakTheUsersLanguage) {
    ASSERT_EQ(QLocale().language(), QLocale::Russian) << "the test runs with LANG=ru_RU.UTF-8";
    const QString file =
        QLibraryInfo::path(QLibraryInfo::TranslationsPath) + QStringLiteral("/qtbase_ru.qm");
    if (!QFileInfo::exists(file))
        GTEST_SKIP() << "no " << file.toStdString()
                     << ": install qt6-translations-l10n (scripts/install-deps.sh does)";

    QDialogButtonBox before(QDialogButtonBox::Cancel);
    EXPECT_EQ(before.button(QDialogButtonBox::Cancel)->text(), QStringLiteral("Cancel"));

    ASSERT_TRUE(loadQtTranslations(*qApp));
    QDialogButtonBox buttons(QDialogButtonBox::Cancel | QDialogButtonBox::Yes |
                             QDialogButtonBox::No);
    EXPECT_EQ(buttons.button(QDialogButtonBox::Cancel)->text(), QStringLiteral("Отмена"));
    EXPECT_EQ(buttons.button(QDialogButtonBox::Yes)->text().remove(u'&'), QStringLiteral("Да"));
    EXPECT_EQ(buttons.button(QDialogButtonBox::No)->text().remove(u'&'), QStringLiteral("Нет"));
}

}  // namespace
}  // namespace pelikon
