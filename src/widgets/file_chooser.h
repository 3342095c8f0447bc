#pragma once

#include <QString>
#include <functional>

class QWidget;

namespace pelikon {

// Every file dialog of the program goes through here, so tests can answer them instead of
// blocking on a modal dialog.
struct FileRequest {
    enum class Mode { Open, Save };
    QWidget* parent = nullptr;
    Mode mode = Mode::Open;
    QString caption;
    QString filter;         // "Таблицы (*.csv *.txt);;Все файлы (*)"
    QString suggestedName;  // saving: the name offered
};

// The chosen file's path, empty when the user cancelled.
using FileHandler = std::function<QString(const FileRequest&)>;

QString chooseFile(const FileRequest& request);

// Installs a handler in place of real dialogs; an empty handler restores them. Returns the
// handler that was installed before.
FileHandler setFileHandler(FileHandler handler);

}  // namespace pelikon
