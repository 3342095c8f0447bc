#pragma once

class QCoreApplication;

namespace pelikon {

// Qt's own texts (the standard buttons, the file dialogs, the context menus of fields) in the
// user's language, from the translations the system keeps for Qt ("qtbase"); the program's own
// texts are Russian already. False, the English texts staying, when the system has none for
// that language.
bool loadQtTranslations(QCoreApplication& app);

}  // namespace pelikon
