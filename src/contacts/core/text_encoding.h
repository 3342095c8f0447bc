#pragma once

#include <QByteArrayView>
#include <QString>
#include <span>

namespace pelikon {

// The encodings an imported file may come in; the preview offers each of them.
enum class TextEncoding { Utf8, Windows1251, Koi8R, Cp866, Utf16LE, Utf16BE };

// Whether the encoding writes each character in pairs of bytes, a line feed included.
inline bool isUtf16(TextEncoding encoding) {
    return encoding == TextEncoding::Utf16LE || encoding == TextEncoding::Utf16BE;
}

// Every encoding, in the order the preview lists them.
std::span<const TextEncoding> importEncodings();
// The encoding's common name, as the preview shows it ("UTF-8", "Windows-1251", ...).
QString encodingName(TextEncoding encoding);

// The file's own encoding as well as its bytes tell it: a byte order mark decides; else
// UTF-16 without a mark is recognised by its zero bytes (in the first 64 KiB); else a file
// that is valid UTF-8 throughout is UTF-8; else Windows-1251.
TextEncoding detectEncoding(QByteArrayView bytes);

// Whether the bytes are well-formed UTF-8 to their end (a value, not a file's start).
bool isValidUtf8(QByteArrayView bytes);

// The bytes as text in `encoding`. A byte order mark of that encoding at the start is dropped;
// bytes the encoding cannot read become U+FFFD.
QString decodeText(QByteArrayView bytes, TextEncoding encoding);
// A piece of a text after its start, cut between characters: decoded as decodeText does, but a
// byte order mark is a character like any other.
QString decodeTextPart(QByteArrayView bytes, TextEncoding encoding);

}  // namespace pelikon
