// A settings file as anyone may have left it (the input, written as the profile's INI file in
// a scratch folder), read through the store's own reads, for every setting of the table and
// every key the file holds: a read gives a value or raises StoreError, never anything else,
// and the same value for every read of the same key; an integer is the key's text when that
// is strictly decimal within the int range, the caller's default otherwise; a Boolean is that
// integer other than 0; the table's reads are the plain reads with the table's defaults; the
// password is the file's text, or nothing where the file holds the keyring's marker (the
// keyring is out of reach here).
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QSettings>
#include <QTemporaryDir>

#include "base/settings_store.h"
#include "base/store_error.h"
#include "fuzz_support.h"

namespace {

using namespace pelikon;

// Defaults no file gives by chance, so that a default is told from a value.
const QString kNoText = QStringLiteral("\x01no text\x01");
constexpr int kNoNumber = -1234567;
constexpr int kOtherNoNumber = 7654321;

// Strictly decimal: a sign, then digits only, nothing around them.
std::optional<int> strictInteger(const QString& text) {
    if (text.startsWith(u' ')) return std::nullopt;
    return fuzz::expectedWholeNumber(text);
}

template <typename Read>
auto attempt(Read read) -> std::optional<decltype(read())> {
    try {
        return read();
    } catch (const StoreError&) {
        return std::nullopt;
    }
}

// Every read of one key against its text.
void checkKey(const SettingsStore& store, const QString& section, const QString& name) {
    const auto text = attempt([&] { return store.ReadString(section, name, kNoText); });
    const auto again = attempt([&] { return store.ReadString(section, name, kNoText); });
    FUZZ_CHECK(text == again);
    const auto number = attempt([&] { return store.ReadInteger(section, name, kNoNumber); });
    const auto other = attempt([&] { return store.ReadInteger(section, name, kOtherNoNumber); });
    const auto yes = attempt([&] { return store.ReadBool(section, name, true); });
    const auto no = attempt([&] { return store.ReadBool(section, name, false); });
    if (!text) {
        FUZZ_CHECK(!number && !other && !yes && !no);
        return;
    }
    FUZZ_CHECK(number && other && yes && no);
    const bool missing = *text == kNoText;
    const std::optional<int> expected = missing ? std::nullopt : strictInteger(*text);
    FUZZ_CHECK(*number == expected.value_or(kNoNumber));
    FUZZ_CHECK(*other == expected.value_or(kOtherNoNumber));
    FUZZ_CHECK(*yes == (expected.value_or(1) != 0));
    FUZZ_CHECK(*no == (expected.value_or(0) != 0));
}

QString expectedSecret(const SettingsStore& store, const QString& section, const QString& name) {
    const QString text = store.ReadString(section, name, QString());
    return text == SettingsStore::passwordMarker() ? QString() : text;
}

void checkTable(const SettingsStore& store, const QString& section) {
    using namespace settings;
    for (const TextSetting& s : {kWeb, kLogin}) {
        const auto value = attempt([&] { return store.Read(s); });
        const auto plain =
            attempt([&] { return store.ReadString(section, s.name, s.defaultValue()); });
        FUZZ_CHECK(value == plain);
    }
    for (const IntegerSetting& s : {kSender, kLowBalance, kWidth, kHeight}) {
        const auto value = attempt([&] { return store.Read(s); });
        FUZZ_CHECK(value == attempt([&] { return store.ReadInteger(section, s.name, s.def); }));
    }
    for (const BoolSetting& s : {kAskPassword, kUpdate, kDemoSeeded}) {
        const auto value = attempt([&] { return store.Read(s); });
        FUZZ_CHECK(value == attempt([&] { return store.ReadBool(section, s.name, s.def); }));
    }
    const auto secret = attempt([&] { return store.Read(kPassword); });
    FUZZ_CHECK(secret == attempt([&] { return expectedSecret(store, section, kPassword.name); }));
}

QTemporaryDir* scratch = nullptr;

SettingsStore::Options storeOptions() {
    SettingsStore::Options options;
    options.organization = QStringLiteral("fuzz");
    options.keyringService = QStringLiteral("pelikon-fuzz");
    options.keyringTimeout = std::chrono::milliseconds(200);
    return options;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    // The keyring is never asked for real: no session bus, and no long wait for one.
    qputenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/pelikon-fuzz");
    // A windowed application, as the program's: Qt reads "@Variant(...)" values of any type
    // while it parses the file, and its image types abort a process without one.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static int argc = 1;
    static char name[] = "pelikon-fuzz";
    static char* argv[] = {name, nullptr};
    static QGuiApplication app(argc, argv);
    // Qt warns of every oddity of a damaged file; thousands of files a second would drown
    // libFuzzer's own output.
    qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString&) {});
    scratch = new QTemporaryDir;
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, scratch->path());
    QDir().mkpath(scratch->filePath(storeOptions().organization));
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const SettingsStore::Options options = storeOptions();
    const QString file =
        scratch->filePath(options.organization + u'/' + options.section + QStringLiteral(".conf"));
    {
        QFile out(file);
        FUZZ_CHECK(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
        FUZZ_CHECK(out.write(reinterpret_cast<const char*>(data), qint64(size)) == qint64(size));
        // The store remembers a damaged file, and Qt what it parsed, by size and time: each
        // input is a file written a second after the last, so none is taken for the one before.
        static qint64 written = 1'000'000'000'000;
        written += 1000;
        FUZZ_CHECK(out.setFileTime(QDateTime::fromMSecsSinceEpoch(written),
                                   QFileDevice::FileModificationTime));
    }

    const SettingsStore store(options);
    const QString section = options.section;
    checkTable(store, section);
    QStringList keys;
    {
        const QSettings raw(file, QSettings::IniFormat);
        keys = raw.allKeys();
    }
    // An empty name is none the program asks for (Qt refuses it outright).
    for (const QString& name : keys)
        if (!name.isEmpty()) checkKey(store, section, name);
    for (const QString& name :
         {QStringLiteral("web"), QStringLiteral("ot"), QStringLiteral("pasw")})
        checkKey(store, section, name);
    return 0;
}
