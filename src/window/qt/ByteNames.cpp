#include "ByteNames.h"

#include <QByteArray>
#include <QFile>
#include <QMimeData>

namespace tarvelin {

QString FromBytes(const std::string& bytes) {
    return QFile::decodeName(QByteArray(bytes.data(), static_cast<qsizetype>(bytes.size())));
}

std::string ToBytes(const QString& text) { return QFile::encodeName(text).toStdString(); }

std::optional<std::string> LocalFileBytes(const QUrl& url) {
    if (!url.isLocalFile()) return std::nullopt;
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
