#include "base/autostart.h"

#include <QCoreApplication>
#include <QDir>
#include <utility>

#include "base/store_error.h"

#ifdef Q_OS_WIN
#include <QSettings>
#else
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>
#endif

namespace pelikon {
namespace {

const QString kEntryName = QStringLiteral("pelko");

#ifndef Q_OS_WIN

// The program path as the value of the key Exec: one quoted argument. Inside the quotes
// \ " ` $ take a backslash and % is doubled (it would start a field code); the value as a
// whole then gets the backslash escapes of every desktop-entry string, so a literal backslash
// ends up as four.
QString execValue(const QString& program) {
    QString quoted = QStringLiteral("\"");
    for (const QChar c : program) {
        if (c == u'\\' || c == u'"' || c == u'`' || c == u'$') quoted += u'\\';
        if (c == u'%') quoted += u'%';
        quoted += c;
    }
    quoted += u'"';

    QString value;
    for (const QChar c : quoted) {
        switch (c.unicode()) {
            case u'\\':
                value += QStringLiteral("\\\\");
                break;
            case u'\n':
                value += QStringLiteral("\\n");
                break;
            case u'\t':
                value += QStringLiteral("\\t");
                break;
            case u'\r':
                value += QStringLiteral("\\r");
                break;
            default:
                value += c;
        }
    }
    return value;
}

QString entryText(const QString& program, bool on) {
    const QString enabled = on ? QStringLiteral("true") : QStringLiteral("false");
    const QString hidden = on ? QStringLiteral("false") : QStringLiteral("true");
    return QStringLiteral(
               "[Desktop Entry]\n"
               "Type=Application\n"
               "Name=Pelikon\n"
               "Comment=Отправка коротких текстовых сообщений на сотовые телефоны\n") +
           QStringLiteral("Exec=") + execValue(program) + u'\n' + QStringLiteral("Hidden=") +
           hidden + u'\n' + QStringLiteral("X-GNOME-Autostart-enabled=") + enabled + u'\n';
}

// Only Hidden and Exec of the group [Desktop Entry] decide; QSettings would mangle the file
// (it treats ';' and '\' its own way), so this reads the lines itself.
bool entryIsOn(const QString& file) {
    QFile in(file);
    if (!in.open(QIODevice::ReadOnly | QIODevice::Text)) return false;
    bool inMainGroup = false;
    bool hidden = false;
    QString exec;
    while (!in.atEnd()) {
        const QString line = QString::fromUtf8(in.readLine()).trimmed();
        if (line.isEmpty() || line.startsWith(u'#')) continue;
        if (line.startsWith(u'[')) {
            inMainGroup = line == QStringLiteral("[Desktop Entry]");
            continue;
        }
        const qsizetype equals = line.indexOf(u'=');
        if (!inMainGroup || equals < 0) continue;
        const QString key = line.left(equals).trimmed();
        const QString value = line.mid(equals + 1).trimmed();
        if (key == QStringLiteral("Hidden")) hidden = value == QStringLiteral("true");
        if (key == QStringLiteral("Exec")) exec = value;
    }
    return !hidden && !exec.isEmpty();
}

#endif

}  // namespace

Autostart::Autostart(QString programPath, QString entryDir)
    : programPath_(programPath.isEmpty() ? QCoreApplication::applicationFilePath()
                                         : std::move(programPath)),
      entryDir_(std::move(entryDir)) {}

#ifdef Q_OS_WIN

namespace {
const QString kRunKey =
    QStringLiteral("HKEY_CURRENT_USER\\Software\\Microsoft\\Windows\\CurrentVersion\\Run");
}

bool Autostart::isOn() const {
    const QSettings run(kRunKey, QSettings::NativeFormat);
    return !run.value(kEntryName).toString().isEmpty();
}

void Autostart::set(bool on) {
    // Off keeps the value with empty data rather than deleting it.
    QSettings run(kRunKey, QSettings::NativeFormat);
    run.setValue(kEntryName, on ? u'"' + QDir::toNativeSeparators(programPath_) + u'"' : QString());
    run.sync();
    if (run.status() != QSettings::NoError) {
        throw StoreError(QStringLiteral("Не удалось записать параметр автозапуска «%1» в %2")
                             .arg(kEntryName, run.fileName()));
    }
}

#else

namespace {
QString entryFile(const QString& entryDir) {
    const QString dir =
        entryDir.isEmpty()
            ? QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
                  QStringLiteral("/autostart")
            : entryDir;
    return QDir(dir).filePath(kEntryName + QStringLiteral(".desktop"));
}
}  // namespace

bool Autostart::isOn() const {
    return entryIsOn(entryFile(entryDir_));
}

void Autostart::set(bool on) {
    // Off is an entry with Hidden=true, never a deleted file: the counterpart of empty data.
    const QString file = entryFile(entryDir_);
    const auto fail = [&file](const QString& reason) {
        return StoreError(
            QStringLiteral("Не удалось записать элемент автозапуска %1: %2").arg(file, reason));
    };
    const QString dir = QFileInfo(file).absolutePath();
    if (!QDir().mkpath(dir)) throw fail(QStringLiteral("не удалось создать папку %1").arg(dir));

    QSaveFile out(file);
    if (!out.open(QIODevice::WriteOnly)) throw fail(out.errorString());
    out.write(entryText(programPath_, on).toUtf8());
    if (!out.commit()) throw fail(out.errorString());
}

#endif

}  // namespace pelikon
