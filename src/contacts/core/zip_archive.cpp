#include "contacts/core/zip_archive.h"

#include <zip.h>

namespace pelikon {
namespace {

constexpr qint64 kMegabyte = 1024 * 1024;

QString damaged() {
    return QStringLiteral("Книга повреждена: архив внутри файла не читается.");
}

QString tooLarge(qint64 limit) {
    return QStringLiteral(
               "Книга распаковывается больше чем в %1 МБ: это не список контактов, а, возможно, "
               "«zip-бомба». Импорт остановлен.")
        .arg(limit / kMegabyte);
}

}  // namespace

ZipArchive::ZipArchive(QByteArrayView bytes, ZipLimits limits) : limits_(limits) {
    zip_error_t error;
    zip_error_init(&error);
    zip_source_t* source =
        zip_source_buffer_create(bytes.data(), zip_uint64_t(bytes.size()), 0, &error);
    if (source == nullptr) {
        zip_error_fini(&error);
        problem_ = damaged();
        return;
    }
    archive_ = zip_open_from_source(source, ZIP_RDONLY, &error);
    zip_error_fini(&error);
    if (archive_ == nullptr) {
        zip_source_free(source);  // the archive owns the source only once it has opened
        problem_ = damaged();
        return;
    }
    if (zip_get_num_entries(archive_, 0) > limits_.entries) {
        problem_ = QStringLiteral(
                       "В книге больше %L1 файлов: это не похоже на список контактов. Импорт "
                       "остановлен.")
                       .arg(limits_.entries);
        zip_discard(archive_);
        archive_ = nullptr;
    }
}

ZipArchive::~ZipArchive() {
    if (archive_ != nullptr) zip_discard(archive_);
}

bool ZipArchive::contains(const QString& name) const {
    return archive_ != nullptr &&
           zip_name_locate(archive_, name.toUtf8().constData(), ZIP_FL_NOCASE) >= 0;
}

std::optional<QByteArray> ZipArchive::read(const QString& name) {
    if (archive_ == nullptr) return std::nullopt;
    const zip_int64_t index = zip_name_locate(archive_, name.toUtf8().constData(), ZIP_FL_NOCASE);
    if (index < 0) {
        problem_ = QStringLiteral("Книга повреждена: в ней нет части «%1».").arg(name);
        return std::nullopt;
    }
    zip_file_t* file = zip_fopen_index(archive_, zip_uint64_t(index), 0);
    if (file == nullptr) {
        const int code = zip_error_code_zip(zip_get_error(archive_));
        problem_ =
            code == ZIP_ER_NOPASSWD || code == ZIP_ER_WRONGPASSWD || code == ZIP_ER_ENCRNOTSUPP
                ? QStringLiteral(
                      "Книга защищена паролем: откройте её, снимите пароль, сохраните и "
                      "импортируйте снова.")
                : damaged();
        return std::nullopt;
    }
    // The header's size is only a claim: the buffer grows with what really comes out.
    QByteArray data;
    char chunk[64 * 1024];
    for (;;) {
        const zip_int64_t got = zip_fread(file, chunk, sizeof chunk);
        if (got < 0) {
            zip_fclose(file);
            problem_ = damaged();
            return std::nullopt;
        }
        if (got == 0) break;
        totalRead_ += got;
        if (data.size() + got > limits_.entryBytes || totalRead_ > limits_.totalBytes) {
            zip_fclose(file);
            problem_ = tooLarge(std::min(limits_.entryBytes, limits_.totalBytes));
            return std::nullopt;
        }
        data.append(chunk, qsizetype(got));
    }
    zip_fclose(file);
    return data;
}

}  // namespace pelikon
