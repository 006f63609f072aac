#pragma once

#include <QString>
#include <QUrl>
#include <optional>
#include <string>
#include <vector>

class QMimeData;

namespace tarvelin {

// File names are bytes; Qt shows them as text. Every crossing between the two goes through
// here so that the same conversion is used both ways.
QString FromBytes(const std::string& bytes);
std::string ToBytes(const QString& text);

// The exact bytes of a local file named by a URL (a dropped file), also when they are not
// valid UTF-8: the percent-encoded path is decoded byte by byte, never through text.
std::optional<std::string> LocalFileBytes(const QUrl& url);
// The local files a drag carries, each as LocalFileBytes gives it; none for a drag of text or
// of addresses.
std::vector<std::string> DroppedFiles(const QMimeData* data);

}  // namespace tarvelin
