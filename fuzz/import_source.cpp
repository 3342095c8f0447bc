// A contact file's whole way in, from its bytes, named as a table and as a vCard file: a file
// with a problem gives no one; never more people than the file has lines, each on a line of
// the file, in order; at most the head rows kept for the preview; the encoding the file tells
// unless the file is refused before it is decoded; a .vcf name is read as vCards.
#include "contacts/core/import_source.h"

#include "fuzz_support.h"

namespace {

using namespace pelikon;

void checkSource(QByteArrayView bytes, const QString& fileName) {
    const ImportSource source = readImportSource(bytes, fileName);
    if (!source.problem.isEmpty()) FUZZ_CHECK(source.records.empty());
    FUZZ_CHECK(source.table.rows.size() <= kImportHeadRows);
    if (source.records.empty()) return;

    FUZZ_CHECK(source.encoding == detectEncoding(bytes));
    if (fileName.endsWith(u".vcf")) FUZZ_CHECK(source.format == ImportFormat::VCard);
    const QString text = decodeText(bytes, source.encoding);
    const qsizetype lines = text.count(u'\n') + text.count(u'\r') + 1;
    FUZZ_CHECK(qsizetype(source.records.size()) <= lines);
    int lastLine = 0;
    for (const ImportRecord& record : source.records) {
        // Table rows start on lines of their own; cards too.
        FUZZ_CHECK(record.line > lastLine && record.line <= lines);
        lastLine = record.line;
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QByteArrayView bytes(data, qsizetype(size));
    checkSource(bytes, QStringLiteral("contacts.csv"));
    checkSource(bytes, QStringLiteral("contacts.vcf"));
    return 0;
}
