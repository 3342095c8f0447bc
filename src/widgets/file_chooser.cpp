#include "widgets/file_chooser.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QStandardPaths>
#include <utility>

namespace pelikon {
namespace {

FileHandler& installed() {
    static FileHandler handler;
    return handler;
}

// The folder a dialog opens in: the last one used in this run, else the user's documents.
QString& lastFolder() {
    static QString folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    return folder;
}

// The save dialog leaves the name as typed: a name without a suffix, or with the suggested
// one while the user picked another type, gets the picked type's suffix ("*.vcf").
QString withFilterSuffix(const QString& path, const QString& filter, const QString& suggested) {
    if (path.isEmpty()) return path;
    const qsizetype star = filter.indexOf(QLatin1String("*."));
    if (star < 0) return path;
    qsizetype end = star + 2;
    while (end < filter.size() && filter.at(end).isLetterOrNumber()) ++end;
    const QString wanted = filter.mid(star + 2, end - star - 2);
    const QFileInfo info(path);
    const QString suffix = info.suffix();
    if (wanted.isEmpty() || suffix.compare(wanted, Qt::CaseInsensitive) == 0) return path;
    if (suffix.isEmpty()) return path + u'.' + wanted;
    if (suffix.compare(QFileInfo(suggested).suffix(), Qt::CaseInsensitive) == 0)
        return path.left(path.size() - suffix.size()) + wanted;
    return path;
}

}  // namespace

QString chooseFile(const FileRequest& request) {
    if (installed()) return installed()(request);
    QString path;
    if (request.mode == FileRequest::Mode::Open) {
        path = QFileDialog::getOpenFileName(request.parent, request.caption, lastFolder(),
                                            request.filter);
    } else {
        QString selected;
        path = QFileDialog::getSaveFileName(request.parent, request.caption,
                                            QDir(lastFolder()).filePath(request.suggestedName),
                                            request.filter, &selected);
        path = withFilterSuffix(path, selected, request.suggestedName);
    }
    if (!path.isEmpty()) lastFolder() = QFileInfo(path).absolutePath();
    return path;
}

FileHandler setFileHandler(FileHandler handler) {
    return std::exchange(installed(), std::move(handler));
}

}  // namespace pelikon
