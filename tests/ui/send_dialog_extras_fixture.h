// The send dialog with its header tools at hand, and a group of three customers to write to.
#pragma once

#include <QAction>
#include <QMenu>
#include <QToolButton>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "support/controls.h"
#include "support/send_dialog_fixture.h"
#include "support/text_answers.h"

namespace pelikon::test {

class SendDialogExtrasTest : public SendDialogTest {
  protected:
    QToolButton& templatesButton() { return *control<QToolButton>(*dialog_, "TemplatesButton"); }
    QToolButton& previewButton() { return *control<QToolButton>(*dialog_, "PreviewButton"); }
    QToolButton& sendLaterButton() { return *control<QToolButton>(*dialog_, "SendLaterButton"); }

    // The item at `path` of the templates menu as it opens now ("Управление", a name, an
    // item); none when the menu has no such item.
    QAction* templatesItem(const QStringList& path) {
        QMenu* menu = templatesButton().menu();
        menu->popup(templatesButton().mapToGlobal(QPoint(0, templatesButton().height())));
        menu->hide();
        QAction* found = nullptr;
        for (const QString& text : path) {
            found = nullptr;
            for (QAction* action : menu ? menu->actions() : QList<QAction*>())
                if (action->text() == text) found = action;
            if (!found) return nullptr;
            menu = found->menu();
        }
        return found;
    }
    // Chooses that item as a click does.
    void choose(const QStringList& path) {
        QAction* item = templatesItem(path);
        ASSERT_NE(item, nullptr) << path.join(QStringLiteral(" > ")).toStdString();
        ASSERT_TRUE(item->isEnabled()) << path.join(QStringLiteral(" > ")).toStdString();
        item->trigger();
    }
    // The names of the menu's templates, as its items show them.
    QStringList menuNames() {
        QStringList names;
        QMenu* menu = templatesButton().menu();
        menu->popup(QPoint(0, 0));
        menu->hide();
        for (QAction* action : menu->actions()) {
            if (action->isSeparator()) break;
            if (action->isEnabled()) names << action->text();
        }
        return names;
    }
    std::map<QString, QString> savedTemplates() {
        std::map<QString, QString> saved;
        for (const MessageTemplate& t : book_.templates()) saved[t.name] = t.text;
        return saved;
    }

    // A group of three: two with a name and one whose name is only its number.
    int groupOfThree() {
        const int group = add(0, QStringLiteral("Клиенты"));
        add(group, QStringLiteral("Анна"), QStringLiteral("79001110001"));
        add(group, QStringLiteral("79001110002"), QStringLiteral("79001110002"));
        add(group, QStringLiteral("Борис"), QStringLiteral("79001110003"));
        return group;
    }
    // What each of the group's numbers gets for a text starting "{имя|клиент}".
    static std::map<std::string, std::string> filledForThree(const QString& rest) {
        return {{"79001110001", ("Анна" + rest).toStdString()},
                {"79001110002", ("клиент" + rest).toStdString()},
                {"79001110003", ("Борис" + rest).toStdString()}};
    }
    std::vector<emulator::RecordedRequest> sendRequests() const {
        std::vector<emulator::RecordedRequest> sends;
        for (const auto& request : server_.requests())
            if (request.param("logn")) sends.push_back(request);
        return sends;
    }
    std::set<std::pair<QString, QString>> historyEntries() {
        book_.reopenHistory();
        std::set<std::pair<QString, QString>> entries;
        for (int row = 0; row < book_.history()->rowCount(); ++row)
            entries.emplace(book_.history()->index(row, 2).data().toString(),
                            book_.history()->index(row, 3).data().toString());
        return entries;
    }

    test::TextAnswers prompts_;
};

}  // namespace pelikon::test
