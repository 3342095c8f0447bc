// A program that writes its settings over and over, for the crash trials to kill at any moment.
//   pelikon_crash_settings_writer FOLDER ROUNDS
// Each round writes its number into every key of a batch through one QSettings and one sync(),
// then the low-balance warning through SettingsStore, as the settings dialog stores a value.
// It goes on from the round the file holds. Status 1 with the error on stderr when a write
// fails, 2 for a wrong command line.
#include <QCoreApplication>
#include <QSettings>
#include <QStringList>
#include <cstdio>

#include "base/settings_store.h"
#include "base/settings_table.h"
#include "base/store_error.h"
#include "settings_rounds.h"

namespace {

// The store's own file: organisation "Orlund", section "pelko".
QSettings storeFile() {
    return QSettings(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("Orlund"),
                     pelikon::settings::kSection);
}

}  // namespace

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    bool number = false;
    const int rounds = args.size() == 3 ? args[2].toInt(&number) : 0;
    if (!number || rounds <= 0) {
        std::fputs("usage: pelikon_crash_settings_writer FOLDER ROUNDS\n", stderr);
        return 2;
    }
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, args[1]);
    const int first =
        pelikon::crash::roundOf(storeFile().value(pelikon::crash::batchKey(0)).toString(), 0)
            .value_or(0) +
        1;
    pelikon::SettingsStore store;
    for (int round = first; round < first + rounds; ++round) {
        {
            QSettings batch = storeFile();
            for (int key = 0; key < pelikon::crash::kBatchKeys; ++key)
                batch.setValue(pelikon::crash::batchKey(key),
                               pelikon::crash::batchValue(round, key));
            batch.sync();
            if (batch.status() != QSettings::NoError) {
                std::fprintf(stderr, "round %d not written: status %d\n", round,
                             int(batch.status()));
                return 1;
            }
        }
        try {
            store.Write(pelikon::settings::kLowBalance, round);
        } catch (const pelikon::StoreError& e) {
            std::fprintf(stderr, "%s\n", e.what());
            return 1;
        }
    }
    return 0;
}
