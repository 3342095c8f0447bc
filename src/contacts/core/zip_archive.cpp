/*
 * Reads entries of a zip archive held in memory, through libzip functions looked up at run time.
 * libZip() loads the library and fills a table of function pointers; the ZipArchive constructor
 * uses it to open the bytes, and contains and read work on that handle until the destructor
 * discards it. A null archive_ means nothing is open, and problem_ holds the reason for a failure.
 * The entry count is checked on opening, the unpacked sizes while reading, with the total running
 * across all reads of one archive.
 */
#include "contacts/core/zip_archive.h"

#include <zip.h>

#include <QLibrary>

namespace pelikon {
namespace {

constexpr qint64 kMegabyte = 1024 * 1024;

// libzip, opened the first time a workbook is read rather than linked into the program: it
// brings OpenSSL's libcrypto (for encrypted archives, which a workbook never is), and the
// program's start maps no TLS library.
struct LibZip {
    // decltype does not evaluate its operand, so each pointer takes its exact type from zip.h
    // without the program having to link to the function.
    decltype(&zip_error_init) errorInit = nullptr;
    decltype(&zip_error_fini) errorFini = nullptr;
    decltype(&zip_source_buffer_create) sourceBufferCreate = nullptr;
    decltype(&zip_source_free) sourceFree = nullptr;
    decltype(&zip_open_from_source) openFromSource = nullptr;
    decltype(&zip_get_num_entries) numEntries = nullptr;
    decltype(&zip_discard) discard = nullptr;
    decltype(&zip_name_locate) nameLocate = nullptr;
    decltype(&zip_fopen_index) fopenIndex = nullptr;
    decltype(&zip_get_error) getError = nullptr;
    decltype(&zip_error_code_zip) errorCodeZip = nullptr;
    decltype(&zip_fread) fread = nullptr;
    decltype(&zip_fclose) fclose = nullptr;
    QString problem;  // why it could not be opened; empty when every function was found
};

// A missing function leaves a null pointer and returns false, which stops the chain of lookups in
// libZip().
template <typename Function>
bool resolve(QLibrary& library, const char* name, Function& function) {
    function = reinterpret_cast<Function>(library.resolve(name));
    return function != nullptr;
}

const LibZip& libZip() {
    // A function's static is initialised once, even with several threads calling. A failed load is
    // kept as well, so later calls get the same problem and do not try again.
    static const LibZip api = [] {
        LibZip found;
        QLibrary library(QStringLiteral("zip"), 4);
        // The name with version 4 is tried first, then the plain one. The load() below simply
        // succeeds again if the library is already loaded.
        if (!library.load()) library.setFileName(QStringLiteral("zip"));
        const bool all = library.load() && resolve(library, "zip_error_init", found.errorInit) &&
                         resolve(library, "zip_error_fini", found.errorFini) &&
                         resolve(library, "zip_source_buffer_create", found.sourceBufferCreate) &&
                         resolve(library, "zip_source_free", found.sourceFree) &&
                         resolve(library, "zip_open_from_source", found.openFromSource) &&
                         resolve(library, "zip_get_num_entries", found.numEntries) &&
                         resolve(library, "zip_discard", found.discard) &&
                         resolve(library, "zip_name_locate", found.nameLocate) &&
                         resolve(library, "zip_fopen_index", found.fopenIndex) &&
                         resolve(library, "zip_get_error", found.getError) &&
                         resolve(library, "zip_error_code_zip", found.errorCodeZip) &&
                         resolve(library, "zip_fread", found.fread) &&
                         resolve(library, "zip_fclose", found.fclose);
        // Kept loaded for the rest of the run: the functions point into it.
        if (!all)
            found.problem = QStringLiteral(
                                "Книги .xlsx и .ods читаются библиотекой libzip, а она "
                                "не загружена (%1). Сохраните книгу как CSV.")
                                .arg(library.errorString());
        return found;
    }();
    return api;
}

QString damaged() {
    return QStringLiteral("Книга повреждена: архив внутри файла не читается.");
}

// The limit comes in bytes and is shown in whole megabytes, rounded down.
QString tooLarge(qint64 limit) {
    return QStringLiteral(
               "Книга распаковывается больше чем в %1 МБ: это не список контактов, а, возможно, "
               "«zip-бомба». Импорт остановлен.")
        .arg(limit / kMegabyte);
}

}  // namespace

ZipArchive::ZipArchive(QByteArrayView bytes, ZipLimits limits) : limits_(limits) {
    const LibZip& lib = libZip();
    if (!lib.problem.isEmpty()) {
        problem_ = lib.problem;
        return;
    }
    zip_error_t error;
    lib.errorInit(&error);
    // The 0 tells libzip not to free the buffer. It reads from the caller's memory without copying
    // it, so the bytes must outlive this object.
    zip_source_t* source =
        lib.sourceBufferCreate(bytes.data(), zip_uint64_t(bytes.size()), 0, &error);
    if (source == nullptr) {
        lib.errorFini(&error);
        problem_ = damaged();
        return;
    }
    archive_ = lib.openFromSource(source, ZIP_RDONLY, &error);
    // The error object serves only the calls made before there is an archive; later errors are
    // asked of the archive itself. It is released here for both outcomes of the opening.
    lib.errorFini(&error);
    if (archive_ == nullptr) {
        lib.sourceFree(source);  // the archive owns the source only once it has opened
        problem_ = damaged();
        return;
    }
    if (lib.numEntries(archive_, 0) > limits_.entries) {
        problem_ = QStringLiteral(
                       "В книге больше %L1 файлов: это не похоже на список контактов. Импорт "
                       "остановлен.")
                       .arg(limits_.entries);
        lib.discard(archive_);
        // With the handle null, the destructor does not discard it a second time, and contains and
        // read treat the archive as closed.
        archive_ = nullptr;
    }
}

ZipArchive::~ZipArchive() {
    // Discarding closes the archive without writing anything and releases its source too. A
    // non-null handle also means the library was loaded, so the function pointer is set.
    if (archive_ != nullptr) libZip().discard(archive_);
}

bool ZipArchive::contains(const QString& name) const {
    // Letter case is ignored, so "XL/Workbook.xml" is found as "xl/workbook.xml". The temporary
    // UTF-8 copy of the name lives until the whole expression has been evaluated.
    return archive_ != nullptr &&
           libZip().nameLocate(archive_, name.toUtf8().constData(), ZIP_FL_NOCASE) >= 0;
}

std::optional<QByteArray> ZipArchive::read(const QString& name) {
    // problem_ is left alone here, so the reason set by the constructor stays available to the
    // caller.
    if (archive_ == nullptr) return std::nullopt;
    const LibZip& lib = libZip();
    const zip_int64_t index = lib.nameLocate(archive_, name.toUtf8().constData(), ZIP_FL_NOCASE);
    if (index < 0) {
        problem_ = QStringLiteral("Книга повреждена: в ней нет части «%1».").arg(name);
        return std::nullopt;
    }
    zip_file_t* file = lib.fopenIndex(archive_, zip_uint64_t(index), 0);
    if (file == nullptr) {
        // The code is taken from the archive, where libzip records why an entry could not be
        // opened; a password problem gets its own advice, anything else counts as damage.
        const int code = lib.errorCodeZip(lib.getError(archive_));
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
        const zip_int64_t got = lib.fread(file, chunk, sizeof chunk);
        if (got < 0) {
            lib.fclose(file);
            problem_ = damaged();
            return std::nullopt;
        }
        if (got == 0) break;
        // The total is a member and is never reset: many entries that each fit can still exceed it
        // together, and reading the same entry twice counts twice.
        totalRead_ += got;
        // The check comes before the append, so data never grows past the entry limit, and at most
        // one chunk is unpacked beyond it. An entry of exactly the limit still passes.
        if (data.size() + got > limits_.entryBytes || totalRead_ > limits_.totalBytes) {
            lib.fclose(file);
            // Whichever limit was passed, the smaller of the two was passed as well, so the
            // message is true in both cases.
            problem_ = tooLarge(std::min(limits_.entryBytes, limits_.totalBytes));
            return std::nullopt;
        }
        data.append(chunk, qsizetype(got));
    }
    lib.fclose(file);
    return data;
}

}  // namespace pelikon
