#pragma once

// A process's memory as Linux counts it (/proc/PID/smaps_rollup and smaps), for the start bench.

#include <QByteArray>
#include <QFile>
#include <QFileInfo>
#include <QList>
#include <QString>
#include <map>
#include <stdexcept>

namespace pelikon::bench {

struct Memory {
    double rssKiB = 0;
    double privateKiB = 0;  // Private_Clean + Private_Dirty
};

// Adds a line of smaps or smaps_rollup ("Rss: 1234 kB", split at blanks) to `memory`.
inline void count(Memory& memory, const QList<QByteArray>& fields) {
    if (fields.size() < 2) return;
    const double kib = fields.at(1).toDouble();
    if (fields.first() == "Rss:") memory.rssKiB += kib;
    if (fields.first() == "Private_Clean:" || fields.first() == "Private_Dirty:")
        memory.privateKiB += kib;
}

inline Memory memoryOf(qint64 pid) {
    QFile file(QStringLiteral("/proc/%1/smaps_rollup").arg(pid));
    if (!file.open(QIODevice::ReadOnly))
        throw std::runtime_error("cannot read " + file.fileName().toStdString());
    Memory memory;
    for (const QByteArray& line : file.readAll().split('\n'))
        count(memory, line.simplified().split(' '));
    if (memory.rssKiB <= 0) throw std::runtime_error("no Rss in " + file.fileName().toStdString());
    return memory;
}

// Resident and private memory per mapped file (the heap and other anonymous memory under
// their smaps names), for --mappings.
using Mappings = std::map<QString, Memory>;

inline Mappings mappingsOf(qint64 pid) {
    QFile file(QStringLiteral("/proc/%1/smaps").arg(pid));
    if (!file.open(QIODevice::ReadOnly))
        throw std::runtime_error("cannot read " + file.fileName().toStdString());
    Mappings mappings;
    Memory* current = nullptr;
    for (const QByteArray& line : file.readAll().split('\n')) {
        const QList<QByteArray> fields = line.simplified().split(' ');
        if (fields.size() >= 5 && fields.at(0).contains('-') && !fields.at(0).endsWith(':')) {
            const QString name = fields.size() >= 6
                                     ? QFileInfo(QString::fromLocal8Bit(fields.at(5))).fileName()
                                     : QStringLiteral("[anonymous]");
            current = &mappings[name];
            continue;
        }
        if (current != nullptr) count(*current, fields);
    }
    return mappings;
}

}  // namespace pelikon::bench
