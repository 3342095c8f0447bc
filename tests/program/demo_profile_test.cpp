// The demo profile without windows: what a run's service must know, and a reset.
#include "program/demo_profile.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QLocale>
#include <QTemporaryDir>

#include "base/password_vault.h"
#include "base/program_profile.h"
#include "base/values_in_effect.h"
#include "contacts/core/contact_book.h"
#include "contacts/core/contact_snapshot.h"
#include "gateway/core/account.h"
#include "gateway/core/gateway_client.h"
#include "gateway/core/sender_list.h"
#include "support/temp_env.h"

namespace pelikon {
namespace {

// Members are built in the order they are declared, and each needs the ones before it: the paths
// come from the temporary folder, the options from the paths, the store from the options, and
// objects_ refers to all the program's parts. Destruction runs backwards, so the book goes before
// the folder that holds the test's data. Keep this order when adding a member.
class DemoProfileTest : public ::testing::Test {
  protected:
    DemoProfileTest() {
        QDir().mkpath(paths_.folder);
        book_.open(paths_.book);
    }

    // Static because it runs while the members are still being initialised. It keeps the demo's
    // own options except the keyring service, so passwords go under the test's name instead of the
    // demo's.
    static SettingsStore::Options storeOptions(const demo::Paths& paths) {
        SettingsStore::Options options = demo::storeOptions(paths);
        options.keyringService = test::uniqueKeyringService();
        return options;
    }

    // Stands for one start of the program. The first call in a test must report a first run and
    // later ones must not, which seeded_ keeps track of. Calling it again on the same fixture
    // plays a later run over the same book, store and keyring.
    std::vector<emulator::Account> prepare(const QString& address = QStringLiteral("http://x")) {
        const demo::Prepared prepared = demo::prepare(objects_, address);
        EXPECT_EQ(prepared.firstRun, !seeded_);
        seeded_ = true;
        passwordMade_ = prepared.passwordMade;
        return prepared.accounts;
    }
    // Reads through a vault of its own, not through store_, so it shows what the keyring really
    // holds. A missing entry reads as an empty password, which the reset test relies on.
    QString passwordInKeyring() const {
        return PasswordVault(options_.keyringService, std::chrono::seconds(10))
            .read(QStringLiteral("Orlund/pelko-demo/pasw"))
            .password;
    }

    test::TempSettings settings_;
    QTemporaryDir data_;
    const demo::Paths paths_ = demo::Paths::under(data_.path());
    const SettingsStore::Options options_ = storeOptions(paths_);
    SettingsStore store_{options_};
    ContactBook book_;
    ValuesInEffect values_;
    GatewayClient gateway_;
    SenderList senders_;
    ProgramProfile profile_;
    Account account_{values_};
    ProgramObjects objects_{store_, values_, book_, gateway_, senders_, profile_, account_};
    bool seeded_ = false;
    bool passwordMade_ = false;  // by the last prepare()
};

TEST_F(DemoProfileTest, SeedsOnceWithNumbersNoPhoneHasAndARandomPassword) {
    const std::vector<emulator::Account> first = prepare(QStringLiteral("http://127.0.0.1:1"));
    ASSERT_EQ(first.size(), 1u);
    EXPECT_EQ(first[0].login, demo::kLogin);
    EXPECT_EQ(first[0].balance, demo::kBalance);
    EXPECT_EQ(QString::fromStdString(first[0].password), passwordInKeyring());
    EXPECT_EQ(first[0].password.size(), 12u);
    // A freshly made password must differ from the seeded one; a fixed password would be equal
    // here.
    EXPECT_NE(QString::fromStdString(first[0].password), demo::newPassword());
    EXPECT_TRUE(passwordMade_);

    int groups = 0;
    int contacts = 0;
    for (const ContactRow& row : book_.snapshot()->rows()) {
        // A row whose kod is 0 is a group, any other a contact. The 4 groups and 12 contacts make
        // up the 16 rows expected again after the second run.
        if (row.kod == 0) {
            ++groups;
            continue;
        }
        ++contacts;
        // 7, then 0: no Russian number has a code that starts with 0.
        EXPECT_TRUE(row.tel.startsWith(QStringLiteral("70")) && row.tel.size() == 11)
            << row.tel.toStdString();
    }
    EXPECT_EQ(groups, 4);  // "Общая" and the demo's three
    EXPECT_EQ(contacts, 12);

    // A later run keeps the book and the password, and follows the service's new address.
    const std::vector<emulator::Account> second = prepare(QStringLiteral("http://127.0.0.1:2"));
    ASSERT_EQ(second.size(), 1u);
    EXPECT_EQ(second[0].password, first[0].password);
    EXPECT_FALSE(passwordMade_);
    EXPECT_EQ(book_.snapshot()->size(), 16);
    EXPECT_EQ(store_.Read(settings::kWeb), QStringLiteral("http://127.0.0.1:2"));
    // Only the demo's section was written.
    EXPECT_FALSE(QFile::exists(settings_.file()));
}

TEST_F(DemoProfileTest, AnAccountRegisteredInAnEarlierRunIsKnownAgain) {
    prepare();
    // Puts another login and password in the store between two runs. The next prepare() must
    // return the demo account first and this one second, and leave both stored values as they are.
    store_.Write(settings::kLogin, QStringLiteral("mine@example.test"));
    store_.Write(settings::kPassword, QStringLiteral("my-pass"));

    const std::vector<emulator::Account> accounts = prepare();
    ASSERT_EQ(accounts.size(), 2u);
    EXPECT_EQ(accounts[0].login, demo::kLogin);
    EXPECT_EQ(accounts[1].login, "mine@example.test");
    EXPECT_EQ(accounts[1].password, "my-pass");
    EXPECT_FALSE(passwordMade_) << "the demo account's new password is no one's to be told";
    EXPECT_EQ(store_.Read(settings::kLogin), QStringLiteral("mine@example.test"));
    EXPECT_EQ(store_.Read(settings::kPassword), QStringLiteral("my-pass"));
}

TEST_F(DemoProfileTest, AGoneKeyringEntryGivesANewPasswordToTell) {
    const std::string first = prepare()[0].password;
    // Checked at once, since the rest of the test means something only if the entry is really
    // gone.
    ASSERT_TRUE(PasswordVault(options_.keyringService, std::chrono::seconds(10))
                    .remove(QStringLiteral("Orlund/pelko-demo/pasw"))
                    .ok());

    const std::vector<emulator::Account> accounts = prepare();
    ASSERT_EQ(accounts.size(), 1u);
    EXPECT_NE(accounts[0].password, first);
    EXPECT_EQ(QString::fromStdString(accounts[0].password), passwordInKeyring());
    EXPECT_TRUE(passwordMade_);
}

TEST_F(DemoProfileTest, ThePriceIsWrittenInTheUsersRegionalFormat) {
    // A default-constructed QLocale holds the default of this moment. The default belongs to the
    // whole process, so it is put back at the end; the loop uses EXPECT, not ASSERT, so that a
    // failed case still gets there.
    const QLocale before;
    struct Case {
        QLocale locale;
        const char* price;
    };
    const Case cases[] = {
        {QLocale(QLocale::Russian, QLocale::Russia), "1,20"},
        {QLocale(QLocale::German, QLocale::Germany), "1,20"},
        {QLocale::c(), "1.20"},
        {QLocale(QLocale::English, QLocale::UnitedStates), "1.20"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.locale.name().toStdString());
        QLocale::setDefault(c.locale);
        EXPECT_EQ(demo::serviceConfig().price, c.price);
    }
    QLocale::setDefault(before);
}

TEST_F(DemoProfileTest, AResetLeavesNothingOfTheProfile) {
    prepare();
    // Without a password here, finding none after the reset would prove nothing.
    ASSERT_FALSE(passwordInKeyring().isEmpty());
    book_.open(data_.filePath(QStringLiteral("elsewhere.lst")));  // the demo's file is let go

    demo::reset(store_, paths_);
    EXPECT_TRUE(passwordInKeyring().isEmpty());
    EXPECT_FALSE(QFile::exists(settings_.path() + QStringLiteral("/Orlund/pelko-demo.conf")));
    EXPECT_FALSE(QDir(paths_.folder).exists());
}

}  // namespace
}  // namespace pelikon
