#include "SettingsStore.h"

#include <QSettings>
#include <atomic>

namespace tarvelin::test {

std::map<std::string, std::string> QtValuesOf(const std::string& path) {
    // A copy under a name never used before: QSettings keeps what it read of a path for as long
    // as the file's size and time stay the same.
    static std::atomic<int> copies{0};
    const TempFolder scratch;
    const std::string copy = scratch / ("copy" + std::to_string(copies++) + ".conf");
    WriteBytes(copy, ReadBytes(path));
    const QSettings settings(QString::fromStdString(copy), QSettings::IniFormat);
    std::map<std::string, std::string> values;
    for (const QString& key : settings.allKeys())
        values[key.toStdString()] = settings.value(key).toString().toStdString();
    return values;
}

}  // namespace tarvelin::test
