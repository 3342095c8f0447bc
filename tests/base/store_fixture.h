#pragma once

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <chrono>
#include <ostream>

#include "base/settings_store.h"
#include "base/values_in_effect.h"
#include "support/qt_printers.h"
#include "support/temp_env.h"

namespace pelikon::test {

// A settings store on a private settings folder, with a keyring service of its own so that
// runs never meet each other's passwords.
class StoreFixture : public ::testing::Test {
  protected:
    explicit StoreFixture(std::chrono::milliseconds keyringTimeout = std::chrono::seconds(10))
        : store_(options(keyringTimeout)) {}

    SettingsStore::Options options(std::chrono::milliseconds keyringTimeout) const {
        SettingsStore::Options options;
        options.keyringService = service_;
        options.keyringTimeout = keyringTimeout;
        return options;
    }

    QString file() const { return settings_.file(); }

    QByteArray fileBytes() const {
        QFile in(file());
        return in.open(QIODevice::ReadOnly) ? in.readAll() : QByteArray();
    }

    // Puts the settings file in place as someone else (an older program, the user) wrote it.
    void writeFile(const QByteArray& bytes) const {
        ASSERT_TRUE(QDir().mkpath(QFileInfo(file()).path()));
        QFile out(file());
        ASSERT_TRUE(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
        ASSERT_EQ(out.write(bytes), bytes.size());
    }

    // The value as a plain INI reader sees it, without the store in between.
    QVariant rawValue(const QString& name) const {
        const QSettings raw(file(), QSettings::IniFormat);
        return raw.value(name);
    }

    const QString section_ = settings::kSection;
    TempSettings settings_;
    const QString service_ = uniqueKeyringService();
    SettingsStore store_;
};

}  // namespace pelikon::test
