#pragma once

#include <QString>
#include <vector>

namespace pelikon {

class BookFile;

// A message text saved under a name, to be sent again.
struct MessageTemplate {
    int id = 0;
    QString name;
    QString text;
};

// The saved message texts (table `templates`). Engine failures raise BookError.
class TemplateStore {
  public:
    explicit TemplateStore(BookFile& file) : file_(file) {}

    std::vector<MessageTemplate> list() const;  // by name
    // Saves `text` under `name`, replacing the text of a template of that name.
    void save(const QString& name, const QString& text);
    // A name another template has, or an empty one, raises BookError.
    void rename(int id, const QString& name);
    void remove(int id);

  private:
    BookFile& file_;
};

}  // namespace pelikon
