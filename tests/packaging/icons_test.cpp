// The program icon as installed: the PNG sizes kept in the tree are what its SVG draws, and
// they show the same picture as the window icon built into the program.
#include <gtest/gtest.h>

#include <QDir>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdlib>

namespace pelikon::testing {
namespace {

const QString kIconPath = QStringLiteral("hicolor/%1x%1/apps/example.pelikon.Pelikon.png");
const int kSizes[] = {16, 22, 24, 32, 48, 64, 128, 256};

QString packagingIcon(int size) {
    return QDir(QStringLiteral(PELIKON_SOURCE_DIR "/packaging/icons"))
        .filePath(kIconPath.arg(size));
}

// The largest difference of any channel of any pixel, premultiplied so that the colour of a
// fully transparent pixel does not count; -1 when the sizes differ or a file cannot be read.
int largestDifference(const QImage& a, const QImage& b) {
    if (a.isNull() || b.isNull() || a.size() != b.size()) return -1;
    const QImage x = a.convertToFormat(QImage::Format_RGBA8888_Premultiplied);
    const QImage y = b.convertToFormat(QImage::Format_RGBA8888_Premultiplied);
    int largest = 0;
    for (int row = 0; row < x.height(); ++row) {
        const uchar* p = x.constScanLine(row);
        const uchar* q = y.constScanLine(row);
        for (int i = 0; i < 4 * x.width(); ++i) largest = std::max(largest, std::abs(p[i] - q[i]));
    }
    return largest;
}

TEST(ProgramIcon, PngsAreWhatTheSvgDraws) {
    QTemporaryDir rendered;
    ASSERT_TRUE(rendered.isValid());
    QProcess render;
    render.start(QStringLiteral(PELIKON_SOURCE_DIR "/packaging/icons/render.sh"),
                 {rendered.path()});
    ASSERT_TRUE(render.waitForFinished(60000));
    ASSERT_EQ(render.exitStatus(), QProcess::NormalExit);
    ASSERT_EQ(render.exitCode(), 0) << render.readAllStandardError().toStdString();

    for (int size : kSizes) {
        SCOPED_TRACE(size);
        const QImage kept(packagingIcon(size));
        EXPECT_EQ(kept.size(), QSize(size, size));
        // A little room for another release of the renderer smoothing edges differently; a
        // changed drawing differs by far more.
        const int difference =
            largestDifference(kept, QImage(QDir(rendered.path()).filePath(kIconPath.arg(size))));
        EXPECT_GE(difference, 0);
        EXPECT_LE(difference, 8) << "run packaging/icons/render.sh after changing the SVG";
    }
}

TEST(ProgramIcon, SameAsTheWindowIcon) {
    for (int size : {32, 64, 128}) {
        SCOPED_TRACE(size);
        const QImage window(
            QStringLiteral(PELIKON_SOURCE_DIR "/src/widgets/resources/icons/pelikon-%1.png")
                .arg(size));
        // Drawn apart, the two differ only where edges are smoothed.
        const int difference = largestDifference(QImage(packagingIcon(size)), window);
        EXPECT_GE(difference, 0);
        EXPECT_LE(difference, 32);
    }
}

}  // namespace
}  // namespace pelikon::testing
