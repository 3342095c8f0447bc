// The application's style: the look of the style underneath, with the tool bars' overflow
// picture read only when it is drawn.
#include "widgets/program_style.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QLineEdit>
#include <QStyleFactory>
#include <QToolBar>
#include <QToolButton>
#include <memory>

#include "widgets/look.h"

namespace pelikon {
namespace {

// Whether an image-format plugin is mapped into this process. Each test case runs in a
// process of its own.
bool imagePluginLoaded() {
    QFile maps(QStringLiteral("/proc/self/maps"));
    if (!maps.open(QIODevice::ReadOnly)) return false;
    return maps.readAll().contains("/imageformats/");
}

// Whether Qt has image-format plugins to load here (asking them for their formats would load
// them).
bool imagePluginsInstalled() {
    for (const QString& folder : QCoreApplication::libraryPaths())
        if (!QDir(folder + QStringLiteral("/imageformats"))
                 .entryList(QDir::Files | QDir::NoDotAndDotDot)
                 .isEmpty())
            return true;
    return false;
}

class ProgramStyleTest : public ::testing::Test {
  protected:
    void SetUp() override {
        QStyle* style = QApplication::style();
        if (auto* program = qobject_cast<ProgramStyle*>(style)) style = program->baseStyle();
        base_ = style->name();
        QApplication::setStyle(new ProgramStyle);
    }
    QString base_;
};

TEST_F(ProgramStyleTest, AToolBarLoadsNoImagePluginUntilItsOverflowButtonIsDrawn) {
    if (!QFile::exists(QStringLiteral("/proc/self/maps")) || !imagePluginsInstalled())
        GTEST_SKIP() << "no image-format plugins here, or no way to see what is loaded";
    ASSERT_FALSE(imagePluginLoaded());

    QToolBar bar;
    bar.addAction(QStringLiteral("Отправить SMS"));
    auto* overflow = bar.findChild<QToolButton*>(QStringLiteral("qt_toolbar_ext_button"));
    ASSERT_NE(overflow, nullptr);
    EXPECT_FALSE(imagePluginLoaded());

    // Drawn, it shows what the style underneath gives.
    const std::unique_ptr<QStyle> plain(QStyleFactory::create(base_));
    ASSERT_NE(plain, nullptr);
    for (QStyle::StandardPixmap which :
         {QStyle::SP_ToolBarHorizontalExtensionButton, QStyle::SP_ToolBarVerticalExtensionButton}) {
        const QIcon expected = plain->standardIcon(which, nullptr, overflow);
        const QIcon deferred = QApplication::style()->standardIcon(which, nullptr, overflow);
        ASSERT_FALSE(deferred.isNull());
        EXPECT_EQ(deferred.availableSizes(), expected.availableSizes());
        for (int size : {8, 16, 32})
            EXPECT_EQ(deferred.pixmap(size, size).toImage(), expected.pixmap(size, size).toImage())
                << which << " at " << size;
    }
    EXPECT_EQ(overflow->icon().pixmap(16, 16).toImage(),
              plain->standardIcon(QStyle::SP_ToolBarHorizontalExtensionButton, nullptr, overflow)
                  .pixmap(16, 16)
                  .toImage());
}

TEST_F(ProgramStyleTest, PasswordFieldsStillEchoStarsOverTheStyleUnderneath) {
    QLineEdit field;
    showAsPassword(field);
    field.setText(QStringLiteral("секрет"));
    EXPECT_EQ(field.displayText(), QStringLiteral("******"));
    EXPECT_EQ(qobject_cast<QProxyStyle*>(field.style())->baseStyle()->name(), base_);
}

}  // namespace
}  // namespace pelikon
