#pragma once

#include <QByteArrayView>
#include <vector>

#include "contacts/core/import_record.h"
#include "contacts/core/text_encoding.h"

namespace pelikon {

// Whether the bytes (after any byte order mark and blank lines) begin a vCard.
bool looksLikeVCard(QByteArrayView bytes);

// The people of a vCard file (2.1, 3.0 or 4.0; several cards in one file), the file read in
// `encoding`: folded lines unfolded; quoted-printable soft breaks joined before the value is
// decoded (a break may fall inside a multi-byte letter); each value read in its CHARSET (UTF-8,
// Windows-1251, KOI8-R; in any parameter order), else as UTF-8 when it is valid UTF-8, else in
// the file's encoding; the name from FN, else from N (given names before the family name); of
// several TEL lines the CELL (mobile) ones first, then mobile numbers by their range;
// CATEGORIES as groups. A card without END runs to the end of the
// file; lines outside a card are ignored.
std::vector<ImportRecord> readVCards(QByteArrayView bytes, TextEncoding encoding);

}  // namespace pelikon
