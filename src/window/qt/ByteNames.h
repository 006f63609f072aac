#pragma once

#include <QString>
#include <QUrl>
#include <cstddef>
#include <optional>
#include <string>
#include <vector>

class QMimeData;

namespace tarvelin {

// File names are bytes; Qt shows them as text. Every crossing between the two goes through
// here so that the same conversion is used both ways.

// The text that shows `bytes`: UTF-8 where they are valid UTF-8, U+FFFD for each byte where not.
QString FromBytes(const std::string& bytes);
// The UTF-8 bytes of `text`.
std::string ToBytes(const QString& text);

// `original` after its text, as FromBytes shows it, was edited into `edited`: the characters
// the edit left alone at the start and at the end keep the very bytes they showed, also where
// those are not UTF-8; only what was typed anew becomes UTF-8.
std::string EditedBytes(const std::string& original, const QString& edited);

// The exact bytes of a local file named by a URL (a dropped file), also when they are not
// valid UTF-8: the percent-encoded path is decoded byte by byte, never through text.
std::optional<std::string> LocalFileBytes(const QUrl& url);
// The local files a drag carries, each as LocalFileBytes gives it; none for a drag of text or
// of addresses.
std::vector<std::string> DroppedFiles(const QMimeData* data);

}  // namespace tarvelin
