// Which picture a themed icon shows: the desktop theme's, the bundled copy, or none.
#include "widgets/icons.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QIcon>
#include <QImage>
#include <QTemporaryDir>

namespace pelikon {
namespace {

const QRgb kThemeRed = qRgb(255, 0, 0);

// A theme folder of `theme` under a scratch search path, holding a plain red `name` at 16x16,
// in effect for the test.
class IconThemes : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(scratch_.isValid());
        savedPaths_ = QIcon::themeSearchPaths();
        savedTheme_ = QIcon::themeName();
        QIcon::setThemeSearchPaths({scratch_.path()});
    }
    void TearDown() override {
        QIcon::setThemeSearchPaths(savedPaths_);
        QIcon::setThemeName(savedTheme_);
    }

    void useTheme(const QString& theme, const QString& name) {
        const QString folder = scratch_.filePath(theme);
        ASSERT_TRUE(QDir().mkpath(folder + QStringLiteral("/16x16/actions")));
        QFile index(folder + QStringLiteral("/index.theme"));
        ASSERT_TRUE(index.open(QIODevice::WriteOnly));
        index.write(
            "[Icon Theme]\nName=Test\nDirectories=16x16/actions\n\n"
            "[16x16/actions]\nSize=16\nType=Fixed\n");
        index.close();
        QImage red(16, 16, QImage::Format_ARGB32);
        red.fill(kThemeRed);
        ASSERT_TRUE(red.save(folder + QStringLiteral("/16x16/actions/") + name + ".png"));
        QIcon::setThemeName(theme);
    }

    static QRgb centre(const QIcon& icon) { return icon.pixmap(16, 16).toImage().pixel(8, 8); }

  private:
    QTemporaryDir scratch_;
    QStringList savedPaths_;
    QString savedTheme_;
};

TEST_F(IconThemes, TheDesktopThemeWinsWhereItHasTheName) {
    useTheme(QStringLiteral("pelikon-test"), QStringLiteral("mail-send"));
    EXPECT_TRUE(themeHasIcon(QStringLiteral("mail-send")));
    EXPECT_EQ(centre(themedIcon(QStringLiteral("mail-send"))), kThemeRed);
}

// Where the desktop's theme has no picture of the name, the bundled copy shows. Without a theme
// of the desktop's own Qt falls back to hicolor, which is not asked: a program's picture of that
// name there does not replace the bundled look.
TEST_F(IconThemes, TheBundledCopyShowsWhereTheDesktopThemeHasNone) {
    struct Case {
        const char* what;
        const char* theme;
        const char* asked;
    };
    const Case cases[] = {
        {"a name the theme lacks", "pelikon-test", "folder"},
        {"bare hicolor holding the name", "hicolor", "mail-send"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        useTheme(QString::fromLatin1(c.theme), QStringLiteral("mail-send"));
        const QString name = QString::fromLatin1(c.asked);
        EXPECT_FALSE(themeHasIcon(name));
        const QIcon icon = themedIcon(name);
        ASSERT_FALSE(icon.isNull());
        EXPECT_NE(centre(icon), kThemeRed);
    }
}

TEST_F(IconThemes, ANameWithNeitherThemeNorBundledCopyHasNoPicture) {
    useTheme(QStringLiteral("hicolor"), QStringLiteral("mail-send"));
    EXPECT_TRUE(themedIcon(QStringLiteral("edit-delete")).isNull());
}

TEST(BundledPictures, ProgramIconAndLogoAreRead) {
    const QList<QSize> sizes = programIcon().availableSizes();
    EXPECT_EQ(sizes, (QList<QSize>{{32, 32}, {64, 64}, {128, 128}}));
    EXPECT_FALSE(bannerLogo().isNull());
}

}  // namespace
}  // namespace pelikon
