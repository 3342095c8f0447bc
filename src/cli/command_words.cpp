#include "cli/command_words.h"

namespace pelikon::cli {
namespace {

// Options whose value is the next argument unless written "--name=VALUE": the commands' own,
// and the window system's, which Qt reads with one dash or two ("-platform offscreen"). Any
// other option stands alone.
bool takesValue(QStringView name) {
    static const char* const kNames[] = {
        // the commands'
        "database", "group", "contact", "to", "text", "template", "sender", "at", "encoding",
        "format", "o", "output", "since", "until", "search", "note", "sheet", "by",
        // the window system's
        "platform", "platformpluginpath", "platformtheme", "plugin", "qwindowgeometry", "geometry",
        "qwindowtitle", "title", "qwindowicon", "icon", "session", "display", "name", "style",
        "stylesheet"};
    for (const char* known : kNames)
        if (name == QLatin1String(known)) return true;
    return false;
}

}  // namespace

QStringList commandWords(const QStringList& arguments) {
    QStringList words;
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        const QString& argument = arguments.at(i);
        if (argument == u"--") {
            words += arguments.mid(i + 1);
            break;
        }
        if (!argument.startsWith(u'-') || argument.size() == 1) {
            words << argument;
            continue;
        }
        QStringView name = QStringView(argument).mid(argument.startsWith(u"--") ? 2 : 1);
        if (name.contains(u'=')) continue;
        if (takesValue(name)) ++i;
    }
    return words;
}

}  // namespace pelikon::cli
