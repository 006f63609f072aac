/*
 * Turns byte-string names into Qt text and back without losing bytes that are not valid UTF-8. One
 * decoding loop feeds both the plain conversion and a variant that records where each character's
 * bytes begin. An edit of the shown text uses those offsets to re-encode just the changed middle
 * and copy the rest from the original bytes. Dropped URLs skip text decoding and give their bytes
 * directly.
 */
#include "ByteNames.h"

#include <QByteArray>
#include <QMimeData>
#include <algorithm>

#include "engine/io/Utf8.h"

namespace tarvelin {

namespace {

// Text shown for bytes, with the offset in the bytes where each UTF-16 unit's sequence begins,
// and one more entry: the bytes' size.
struct ShownBytes {
    QString text;
    std::vector<std::size_t> offsets;
};

char32_t CodePoint(const std::string& bytes, std::size_t at, std::size_t length) {
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(bytes[at + i]); };
    static constexpr unsigned char kLeadBits[] = {0, 0x7F, 0x1F, 0x0F, 0x07};
    // Needs a length of 1 to 4. For E2 82 AC the lead byte leaves 2, then 0x82, then 0x20AC.
    char32_t point = byte(0) & kLeadBits[length];
    for (std::size_t i = 1; i < length; ++i) point = (point << 6) | (byte(i) & 0x3F);
    return point;
}

// Calls `unit(character, offset)` for each UTF-16 unit of the text that shows `bytes`, with
// the offset where the unit's byte sequence begins.
template <class Unit>
void Decode(const std::string& bytes, Unit unit) {
    for (std::size_t at = 0; at < bytes.size();) {
        const std::size_t length = Utf8SequenceLength(bytes, at);
        if (length == 0) {
            // Each undecodable byte gets its own replacement character and offset, so it can be
            // kept or deleted singly.
            unit(QChar(QChar::ReplacementCharacter), at++);
            continue;
        }
        const char32_t point = CodePoint(bytes, at, length);
        if (QChar::requiresSurrogates(point)) {
            unit(QChar(QChar::highSurrogate(point)), at);
            // Both halves share the offset of the character's first byte, so a cut between them
            // has no byte position of its own.
            unit(QChar(QChar::lowSurrogate(point)), at);
        } else {
            unit(QChar(static_cast<char16_t>(point)), at);
        }
        at += length;
    }
}

ShownBytes Show(const std::string& bytes) {
    ShownBytes shown;
    shown.text.reserve(static_cast<qsizetype>(bytes.size()));
    shown.offsets.reserve(bytes.size() + 1);
    Decode(bytes, [&](QChar c, std::size_t offset) {
        shown.text += c;
        shown.offsets.push_back(offset);
    });
    shown.offsets.push_back(bytes.size());
    return shown;
}

}  // namespace

QString FromBytes(const std::string& bytes) {
    QString text;
    text.reserve(static_cast<qsizetype>(bytes.size()));
    Decode(bytes, [&](QChar c, std::size_t) { text += c; });
    return text;
}

// A replacement character becomes its own three bytes EF BF BD here, not the byte it stood for;
// EditedBytes avoids that for unchanged text.
std::string ToBytes(const QString& text) { return text.toUtf8().toStdString(); }

std::string EditedBytes(const std::string& original, const QString& edited) {
    const ShownBytes shown = Show(original);
    const QString& before = shown.text;
    const qsizetype common = std::min(before.size(), edited.size());
    qsizetype prefix = 0;
    while (prefix < common && before[prefix] == edited[prefix]) ++prefix;
    qsizetype suffix = 0;
    // Stopping at common - prefix keeps head and tail from overlapping: "aa" edited to "a" has
    // prefix 1 and suffix 0.
    while (suffix < common - prefix &&
           before[before.size() - 1 - suffix] == edited[edited.size() - 1 - suffix])
        ++suffix;
    // Never between the two halves of a character outside the Basic Multilingual Plane.
    if (prefix < before.size() && before[prefix].isLowSurrogate()) --prefix;
    if (suffix > 0 && before[before.size() - suffix].isLowSurrogate()) --suffix;
    // With bytes 61 FF 62 and a "c" typed at the end, prefix is 3 and suffix 0; both offsets are
    // 3, so FF survives and "c" is appended.
    const std::size_t keptHead = shown.offsets[static_cast<std::size_t>(prefix)];
    const std::size_t keptTail = shown.offsets[static_cast<std::size_t>(before.size() - suffix)];
    return original.substr(0, keptHead) +
           ToBytes(edited.mid(prefix, edited.size() - prefix - suffix)) + original.substr(keptTail);
}

std::optional<std::string> LocalFileBytes(const QUrl& url) {
    if (!url.isLocalFile()) return std::nullopt;
    // The fully encoded path is plain ASCII, so Latin-1 loses nothing, and %FF decodes to the
    // single byte FF.
    const QByteArray encoded = url.path(QUrl::FullyEncoded).toLatin1();
    return QByteArray::fromPercentEncoding(encoded).toStdString();
}

std::vector<std::string> DroppedFiles(const QMimeData* data) {
    std::vector<std::string> files;
    if (data == nullptr || !data->hasUrls()) return files;
    for (const QUrl& url : data->urls())
        if (auto file = LocalFileBytes(url)) files.push_back(std::move(*file));
    return files;
}

}  // namespace tarvelin
