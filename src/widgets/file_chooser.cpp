#include "widgets/file_chooser.h"

#include <QDir>
#include <QFileDialog>
#include <QFileIconProvider>
#include <QFileInfo>
#include <QIcon>
#include <QMimeDatabase>
#include <QStandardPaths>
#include <QTemporaryDir>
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

// Pictures and type names by the file's name alone. Qt's own provider asks the MIME database,
// which opens a file whose name does not settle its type to read its first bytes: listing the
// contact book's folder would then open the book and its -wal and -shm in this process, and
// closing them drops every POSIX lock the process holds on them, SQLite's included. Another
// program on the book would then take itself for the last one and remove the log this program
// still writes into.
class NameOnlyIconProvider : public QFileIconProvider {
  public:
    QIcon icon(const QFileInfo& info) const override {
        if (!info.isFile()) return QFileIconProvider::icon(info);
        const QMimeType type =
            types_.mimeTypeForFile(info.fileName(), QMimeDatabase::MatchExtension);
        return QIcon::fromTheme(type.iconName(),
                                QIcon::fromTheme(type.genericIconName(),
                                                 QFileIconProvider::icon(QFileIconProvider::File)));
    }
    QString type(const QFileInfo& info) const override {
        if (!info.isFile()) return QFileIconProvider::type(info);
        const QMimeType type =
            types_.mimeTypeForFile(info.fileName(), QMimeDatabase::MatchExtension);
        return type.comment().isEmpty() ? type.name() : type.comment();
    }

  private:
    QMimeDatabase types_;
};

}  // namespace

QString chooseFile(const FileRequest& request) {
    if (installed()) return installed()(request);
    const bool open = request.mode == FileRequest::Mode::Open;
    // The dialog starts listing the folder it is made in, with Qt's provider, before ours can
    // be set: it is made in an empty folder and sent to the real one once ours is in place.
    const QTemporaryDir empty;
    QFileDialog dialog(request.parent, request.caption, empty.path(), request.filter);
    // Qt's own dialog, whose provider is ours: a desktop's dialog in this process (GTK's, say)
    // reads files' contents to tell their types.
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    NameOnlyIconProvider icons;
    dialog.setIconProvider(&icons);
    dialog.setDirectory(lastFolder());
    dialog.setAcceptMode(open ? QFileDialog::AcceptOpen : QFileDialog::AcceptSave);
    dialog.setFileMode(open ? QFileDialog::ExistingFile : QFileDialog::AnyFile);
    if (!open) dialog.selectFile(request.suggestedName);
    QString path;
    if (dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty()) {
        path = dialog.selectedFiles().constFirst();
        if (!open)
            path = withFilterSuffix(path, dialog.selectedNameFilter(), request.suggestedName);
    }
    if (!path.isEmpty()) lastFolder() = QFileInfo(path).absolutePath();
    return path;
}

FileHandler setFileHandler(FileHandler handler) {
    return std::exchange(installed(), std::move(handler));
}

}  // namespace pelikon
