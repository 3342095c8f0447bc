#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <optional>

struct zip;

namespace pelikon {

// What a zip archive may cost when it is read: a workbook of customers inflates to a few
// megabytes, so anything far beyond is refused before it fills the memory.
struct ZipLimits {
    qint64 entryBytes = 200 * 1024 * 1024;  // one entry, inflated
    qint64 totalBytes = 200 * 1024 * 1024;  // every entry read, inflated, together
    qint64 entries = 10000;                 // entries the archive lists
};

// A zip archive read from memory (the bytes must outlive it). The inflated bytes are counted
// as they come out, whatever the entry's header claims, so a zip bomb stops at the limit.
class ZipArchive {
  public:
    explicit ZipArchive(QByteArrayView bytes, ZipLimits limits = {});
    ~ZipArchive();
    ZipArchive(const ZipArchive&) = delete;
    ZipArchive& operator=(const ZipArchive&) = delete;

    // Why the archive, or the last entry read, cannot be read; empty while all is well.
    const QString& problem() const { return problem_; }
    bool isOpen() const { return archive_ != nullptr; }
    // Whether the archive holds an entry of that name (ASCII case ignored, as in OOXML).
    bool contains(const QString& name) const;
    // The inflated bytes of an entry; nothing, with problem() set, when it is missing, damaged,
    // encrypted or over a limit.
    std::optional<QByteArray> read(const QString& name);

  private:
    zip* archive_ = nullptr;
    ZipLimits limits_;
    qint64 totalRead_ = 0;
    QString problem_;
};

}  // namespace pelikon
