// An .ods read from its bytes: the input itself as a zip archive, and the input's parts (two
// sheets' rows) zipped into a workbook, read by its first sheet, its second by number and by
// name. Whatever it reads keeps the sheets' properties; repeated rows and columns stay bounded.
#include "support/workbook_files.h"
#include "workbook_fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace pelikon;
    const QByteArray input = fuzz::bytesOf(data, size);
    fuzz::checkWorkbook(readWorkbook(input));

    const QList<QByteArray> parts = fuzz::workbookParts(input, 2);
    const QByteArray book =
        test::odsFile({{QStringLiteral("Лист1"), QString::fromUtf8(parts[0])},
                       {QStringLiteral("Клиенты"), QString::fromUtf8(parts[1])}});
    for (const char* sheet : {"", "2", "Клиенты", "3"}) {
        const Workbook read = readWorkbook(book, QString::fromUtf8(sheet));
        fuzz::checkWorkbook(read);
    }
    return 0;
}
