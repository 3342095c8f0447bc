#include "program/demo_profile.h"

#include <QDir>
#include <QLocale>
#include <QRandomGenerator>
#include <QStandardPaths>

#include "base/error.h"
#include "base/password_vault.h"
#include "contacts/core/contact_book.h"
#include "contacts/core/contact_snapshot.h"

namespace pelikon::demo {
namespace {

struct Contact {
    const char* name;
    const char* tel;  // "7000..." : no Russian number starts with a 0 after the country code
};

struct Group {
    const char* name;
    std::initializer_list<Contact> contacts;
};

const Group kGroups[] = {
    {kGroupWithEveryone,
     {{"Анна Смирнова", "70000000101"},
      {"Игорь Васильев", "70000000102"},
      {"Ольга Кузнецова", "70000000103"},
      {"Сергей Попов", "70000000104"},
      {"Марина Соколова", "70000000105"}}},
    {"Сотрудники",
     {{"Дмитрий Лебедев (склад)", "70000000201"},
      {"Екатерина Морозова (бухгалтерия)", "70000000202"},
      {"Алексей Новиков (доставка)", "70000000203"}}},
    {"Поставщики",
     {{"ООО «Свежий хлеб»", "70000000301"},
      {"ИП Волков, молочная продукция", "70000000302"},
      {"Фермерское хозяйство «Луговое»", "70000000303"},
      {"Типография «Оттиск»", "70000000304"}}},
};

void seedBook(ContactBook& book) {
    for (const Group& group : kGroups) {
        const int id = book.addGroup(QString::fromUtf8(group.name));
        for (const Contact& contact : group.contacts)
            book.addContact(id, QString::fromUtf8(contact.name), QString::fromLatin1(contact.tel));
    }
    book.reopenContacts();
}

}  // namespace

Paths Paths::under(const QString& base) {
    const QString data =
        base.isEmpty() ? QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) : base;
    Paths paths;
    paths.folder = QDir(data).filePath(QStringLiteral("demo"));
    paths.book = QDir(paths.folder).filePath(QStringLiteral("pelko.lst"));
    paths.autostart = QDir(paths.folder).filePath(QStringLiteral("autostart"));
    return paths;
}

SettingsStore::Options storeOptions(const Paths& paths) {
    SettingsStore::Options options;
    options.section = kSection;
    options.autostartDir = paths.autostart;
    options.passwordMemory = std::make_shared<PasswordMemory>();
    return options;
}

emulator::Config serviceConfig() {
    emulator::Config config;
    // Someone to transfer messages to.
    config.accounts = {{kColleague, newPassword().toStdString(), 0}};
    config.senders = {"Pelikon", "SalonLuna", "Info"};
    // The buying dialog reads the price with the decimal separator of the user's regional
    // format, the default locale's; the service writes it so for the user ("1,20" on a
    // Russian desktop), and so does the demo's.
    config.price =
        (QStringLiteral("1") + QLocale().decimalPoint() + QStringLiteral("20")).toStdString();
    config.shopCode = 345;
    config.commissionPercent = 5;
    config.printMail = false;
    return config;
}

QString newPassword() {
    static constexpr char kAlphabet[] = "abcdefghijkmnpqrstuvwxyzACDEFGHJKLMNPQRSTUVWXYZ23456789";
    QString password;
    for (int i = 0; i < 12; ++i)
        password += QLatin1Char(
            kAlphabet[QRandomGenerator::system()->bounded(static_cast<int>(sizeof kAlphabet - 1))]);
    return password;
}

Prepared prepare(const ProgramObjects& objects, const QString& address) {
    SettingsStore& store = objects.settings;
    Prepared prepared;
    if (!store.Read(settings::kDemoSeeded)) {
        // A book left by an earlier demo keeps its rows; only an empty one gets the demo's.
        if (objects.book.snapshot()->size() <= 1) seedBook(objects.book);
        store.Write(settings::kLogin, QString::fromLatin1(kLogin));
        store.Write(settings::kPassword, QString());
        store.Write(settings::kAskPassword, false);
        store.Write(settings::kSender, 1);
        store.Write(settings::kDemoSeeded, true);
        prepared.firstRun = true;
    }
    store.Write(settings::kWeb, address);

    QString login = store.Read(settings::kLogin);
    if (login.isEmpty()) {
        // Signed out by hand: the demo account signs in again.
        login = QString::fromLatin1(kLogin);
        store.Write(settings::kLogin, login);
    }
    const QString stored = store.Read(settings::kPassword);
    if (login == QLatin1String(kLogin) && !stored.isEmpty()) {
        prepared.accounts.push_back({kLogin, stored.toStdString(), kBalance});
        return prepared;
    }

    const QString password = newPassword();
    prepared.accounts.push_back({kLogin, password.toStdString(), kBalance});
    if (login != QLatin1String(kLogin)) {
        // An account registered in an earlier run: the service of this run knows it too.
        prepared.accounts.push_back({login.toStdString(), stored.toStdString(), 0});
        return prepared;
    }
    // Without a keyring the store keeps it for the run (storeOptions), so the start-up sign-in
    // still finds it.
    store.Write(settings::kPassword, password);
    prepared.passwordMade = true;
    return prepared;
}

void reset(SettingsStore& store, const Paths& paths) {
    store.RemoveSection();
    QDir folder(paths.folder);
    if (folder.exists() && !folder.removeRecursively())
        throw Error(QStringLiteral("Не удалось удалить папку демо-профиля %1").arg(paths.folder));
}

}  // namespace pelikon::demo
