/*
 * Offers the saved templates for insertion and lets the user save, rename or delete them. The menu
 * keeps no list of its own: fill() reads the book at each opening, and the actions carry copies of
 * what they need from that reading. The text being written is reached only through the two
 * callbacks given to the constructor. Changes go straight to the book and show up at the next
 * opening, while guarded() wraps each access to the book.
 */
#include "messaging/ui/templates_menu.h"

#include <algorithm>
#include <optional>
#include <vector>

#include "contacts/core/contact_book.h"
#include "widgets/message_box.h"
#include "widgets/text_prompt.h"

namespace pelikon {
namespace {

// The longest name the book keeps for a template.
constexpr int kTemplateNameLimit = 255;

// A name the user left empty is asked again, with the reason.
QString namedCheck(const QString& name) {
    // An empty result means the name is accepted. Names are trimmed here as they are before
    // saving, so one made of spaces counts as empty.
    return name.trimmed().isEmpty() ? QStringLiteral("У шаблона должно быть имя.") : QString();
}

// A template's name as a menu item's text: "&" is a letter there, not a shortcut mark.
QString menuText(const QString& name) {
    return QString(name).replace(u'&', QStringLiteral("&&"));
}

}  // namespace

// The book is held by reference and the window by plain pointer, so both must outlive the menu's
// use.
TemplatesMenu::TemplatesMenu(ContactBook& book, std::function<QString()> text,
                             std::function<void(const QString&)> insert, QWidget* window,
                             QWidget* parent)
    : QMenu(parent),
      book_(book),
      text_(std::move(text)),
      insert_(std::move(insert)),
      window_(window) {
    setObjectName(QStringLiteral("TemplatesMenu"));
    connect(this, &QMenu::aboutToShow, this, &TemplatesMenu::fill);
}

void TemplatesMenu::fill() {
    // Submenus of the last showing go with their actions.
    qDeleteAll(findChildren<QMenu*>(Qt::FindDirectChildrenOnly));
    clear();
    std::vector<MessageTemplate> saved;
    // The result tells a failed reading from an empty book; both leave `saved` empty, but the
    // placeholder item differs.
    const bool read = guarded(window_, [this, &saved] { saved = book_.templates(); });

    if (saved.empty()) {
        QAction* none = addAction(read ? QStringLiteral("Нет сохранённых шаблонов")
                                       : QStringLiteral("Шаблоны не прочитаны"));
        none->setEnabled(false);
    }
    // The text is captured by value, because `saved` is gone by the time an item is clicked.
    for (const MessageTemplate& item : saved)
        addAction(menuText(item.name), this, [this, text = item.text] { insert_(text); });
    addSeparator();

    QAction* save =
        addAction(QStringLiteral("Сохранить как шаблон..."), this, &TemplatesMenu::saveAsTemplate);
    save->setObjectName(QStringLiteral("SaveTemplate"));
    // Decided at opening from the text at that moment; a text of spaces alone cannot be saved.
    save->setEnabled(!text_().trimmed().isEmpty());

    QMenu* manage = addMenu(QStringLiteral("Управление"));
    manage->setObjectName(QStringLiteral("ManageTemplates"));
    manage->setEnabled(!saved.empty());
    for (const MessageTemplate& item : saved) {
        QMenu* one = manage->addMenu(menuText(item.name));
        one->addAction(QStringLiteral("Переименовать..."), this,
                       [this, id = item.id, name = item.name] { renameTemplate(id, name); });
        one->addAction(QStringLiteral("Удалить..."), this,
                       [this, id = item.id, name = item.name] { deleteTemplate(id, name); });
    }
}

// The text is taken before the name is asked, and that copy is what gets saved.
void TemplatesMenu::saveAsTemplate() {
    const QString text = text_();
    if (text.trimmed().isEmpty()) return;
    const std::optional<QString> answer =
        askText({window_, QStringLiteral("Сохранить как шаблон"), QStringLiteral("Имя шаблона:"),
                 QString(), kTemplateNameLimit, namedCheck});
    if (!answer) return;
    const QString name = answer->trimmed();
    // The book is read again, not taken from the menu's last filling, so the check sees the names
    // as they are now. The comparison is exact after trimming: " Привет " matches a saved
    // "Привет", but "привет" does not.
    guarded(window_, [this, &name, &text] {
        const std::vector<MessageTemplate> saved = book_.templates();
        const bool taken =
            std::any_of(saved.begin(), saved.end(),
                        [&name](const MessageTemplate& t) { return t.name == name; });
        if (taken &&
            !askYesNo(window_,
                      QStringLiteral("Шаблон «%1» уже есть. Заменить его текст?").arg(name)))
            return;
        book_.saveTemplate(name, text);
    });
}

void TemplatesMenu::renameTemplate(int id, const QString& name) {
    const std::optional<QString> answer =
        askText({window_, QStringLiteral("Переименовать шаблон"),
                 QStringLiteral("Новое имя шаблона:"), name, kTemplateNameLimit, namedCheck});
    if (!answer) return;
    const QString renamed = answer->trimmed();
    // An unchanged name ends here; further on it would be found among the saved ones and refused
    // as taken.
    if (renamed == name) return;
    guarded(window_, [this, id, &renamed] {
        const std::vector<MessageTemplate> saved = book_.templates();
        // Unlike saving, renaming onto an existing name is refused and not offered as a
        // replacement.
        if (std::any_of(saved.begin(), saved.end(),
                        [&renamed](const MessageTemplate& t) { return t.name == renamed; })) {
            showWarning(window_, QStringLiteral("Шаблон «%1» уже есть.").arg(renamed));
            return;
        }
        book_.renameTemplate(id, renamed);
    });
}

// The name serves only the question; the template is deleted by its id.
void TemplatesMenu::deleteTemplate(int id, const QString& name) {
    if (!askYesNo(window_, QStringLiteral("Удалить шаблон «%1»?").arg(name))) return;
    guarded(window_, [this, id] { book_.deleteTemplate(id); });
}

}  // namespace pelikon
