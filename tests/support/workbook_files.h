// Workbooks made in the test that reads them: a zip archive written with libzip from named
// parts, and the few parts an .xlsx or an .ods needs around a sheet's XML.
#pragma once

#include <zip.h>

#include <QByteArray>
#include <QString>
#include <stdexcept>
#include <utility>
#include <vector>

namespace pelikon::test {

using ZipEntries = std::vector<std::pair<QString, QByteArray>>;

// A zip archive of `entries`, each deflated (stored when `store`, and OpenDocument's
// mimetype always), in memory.
inline QByteArray zipFile(const ZipEntries& entries, bool store = false) {
    zip_error_t error;
    zip_error_init(&error);
    zip_source_t* buffer = zip_source_buffer_create(nullptr, 0, 0, &error);
    zip_source_keep(buffer);
    zip_t* archive = zip_open_from_source(buffer, ZIP_TRUNCATE, &error);
    if (archive == nullptr) throw std::runtime_error("zip_open_from_source");
    for (const auto& [name, data] : entries) {
        zip_source_t* part =
            zip_source_buffer(archive, data.constData(), zip_uint64_t(data.size()), 0);
        const zip_int64_t index =
            zip_file_add(archive, name.toUtf8().constData(), part, ZIP_FL_ENC_UTF_8);
        if (index < 0) throw std::runtime_error("zip_file_add");
        if (store || name == u"mimetype")
            zip_set_file_compression(archive, zip_uint64_t(index), ZIP_CM_STORE, 0);
    }
    if (zip_close(archive) != 0) throw std::runtime_error("zip_close");
    QByteArray bytes;
    zip_source_open(buffer);
    zip_source_seek(buffer, 0, SEEK_END);
    bytes.resize(qsizetype(zip_source_tell(buffer)));
    zip_source_seek(buffer, 0, SEEK_SET);
    zip_source_read(buffer, bytes.data(), zip_uint64_t(bytes.size()));
    zip_source_close(buffer);
    zip_source_free(buffer);
    zip_error_fini(&error);
    return bytes;
}

// An .xlsx of sheets (name, the <sheetData> and what follows it) and shared strings (the <si>
// elements), parts named as Excel names them.
inline QByteArray xlsxFile(const std::vector<std::pair<QString, QString>>& sheets,
                           const QString& sharedStrings = {}) {
    const QString main =
        QStringLiteral("http://schemas.openxmlformats.org/spreadsheetml/2006/main");
    const QString rel =
        QStringLiteral("http://schemas.openxmlformats.org/officeDocument/2006/relationships");
    QString workbook = QStringLiteral(
                           "<?xml version=\"1.0\" encoding=\"UTF-8\"?><workbook "
                           "xmlns=\"%1\" xmlns:r=\"%2\"><sheets>")
                           .arg(main, rel);
    QString rels = QStringLiteral(
        "<?xml version=\"1.0\"?><Relationships "
        "xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">");
    ZipEntries entries;
    entries.push_back({QStringLiteral("[Content_Types].xml"),
                       "<?xml version=\"1.0\"?><Types xmlns=\"http://schemas.openxmlformats.org/"
                       "package/2006/content-types\"/>"});
    for (std::size_t i = 0; i < sheets.size(); ++i) {
        // Parts named out of the sheets' order, as after a sheet was moved.
        const QString part = QStringLiteral("worksheets/sheet%1.xml").arg(sheets.size() - i);
        workbook += QStringLiteral("<sheet name=\"%1\" sheetId=\"%2\" r:id=\"rId%2\"/>")
                        .arg(sheets[i].first)
                        .arg(i + 1);
        rels += QStringLiteral("<Relationship Id=\"rId%1\" Target=\"%2\" Type=\"%3/worksheet\"/>")
                    .arg(i + 1)
                    .arg(part, rel);
        entries.push_back({QStringLiteral("xl/") + part,
                           QStringLiteral("<?xml version=\"1.0\"?><worksheet xmlns=\"%1\">%2"
                                          "</worksheet>")
                               .arg(main, sheets[i].second)
                               .toUtf8()});
    }
    entries.push_back({QStringLiteral("xl/workbook.xml"),
                       (workbook + QStringLiteral("</sheets></workbook>")).toUtf8()});
    entries.push_back({QStringLiteral("xl/_rels/workbook.xml.rels"),
                       (rels + QStringLiteral("</Relationships>")).toUtf8()});
    if (!sharedStrings.isEmpty())
        entries.push_back({QStringLiteral("xl/sharedStrings.xml"),
                           QStringLiteral("<?xml version=\"1.0\"?><sst xmlns=\"%1\">%2</sst>")
                               .arg(main, sharedStrings)
                               .toUtf8()});
    return zipFile(entries);
}

// An .ods of sheets (name, the rows and columns of its <table:table>).
inline QByteArray odsFile(const std::vector<std::pair<QString, QString>>& sheets) {
    QString content = QStringLiteral(
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?><office:document-content "
        "xmlns:office=\"urn:oasis:names:tc:opendocument:xmlns:office:1.0\" "
        "xmlns:table=\"urn:oasis:names:tc:opendocument:xmlns:table:1.0\" "
        "xmlns:text=\"urn:oasis:names:tc:opendocument:xmlns:text:1.0\"><office:body>"
        "<office:spreadsheet>");
    for (const auto& [name, table] : sheets)
        content +=
            QStringLiteral("<table:table table:name=\"%1\">%2</table:table>").arg(name, table);
    content += QStringLiteral("</office:spreadsheet></office:body></office:document-content>");
    // The mimetype first, as OpenDocument asks.
    return zipFile({{QStringLiteral("mimetype"), "application/vnd.oasis.opendocument.spreadsheet"},
                    {QStringLiteral("content.xml"), content.toUtf8()}});
}

}  // namespace pelikon::test
