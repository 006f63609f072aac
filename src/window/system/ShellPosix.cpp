// Shell requests on a freedesktop desktop, through GIO: the editor registered for plain text,
// and the default handler of a document's type or an address's scheme, never Tarvelin itself.

#include <gio/gdesktopappinfo.h>
#include <gio/gio.h>
#include <stdlib.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <memory>
#include <string_view>

#include "Paths.h"
#include "Shell.h"
#include "engine/io/OpenFileLimit.h"

namespace tarvelin {

namespace {

bool IsPlainTextEditor(std::string file) {
    std::transform(file.begin(), file.end(), file.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return file == "notepad.exe" || file == "notepad";
}

struct GObjectRelease {
    void operator()(gpointer object) const { g_object_unref(object); }
};
using AppInfo = std::unique_ptr<GAppInfo, GObjectRelease>;

struct TextRelease {
    void operator()(gchar* text) const { g_free(text); }
};
using Text = std::unique_ptr<gchar, TextRelease>;

// GIO says why a start failed; the window only says that no program took the request.
bool Started(GError* error) {
    const bool started = error == nullptr;
    g_clear_error(&error);
    return started;
}

// The program starts with the limit on open files the user had, not the one this program
// raised for its batches.
void RestoreLimitInChild(gpointer) { RestoreOpenFileLimit(); }

// Starts `application` on `uris` (a list of address texts); false where it could not be.
bool Launch(GAppInfo* application, GList* uris) {
    GError* error = nullptr;
    if (G_IS_DESKTOP_APP_INFO(application))
        g_desktop_app_info_launch_uris_as_manager(G_DESKTOP_APP_INFO(application), uris, nullptr,
                                                  G_SPAWN_SEARCH_PATH, RestoreLimitInChild, nullptr,
                                                  nullptr, nullptr, &error);
    else
        g_app_info_launch_uris(application, uris, nullptr, &error);
    return Started(error);
}

struct UriListRelease {
    void operator()(GList* uris) const { g_list_free_full(uris, g_free); }
};
using UriList = std::unique_ptr<GList, UriListRelease>;

// The desktop entry that this program is installed with.
constexpr const char* kOwnDesktopId = "tarvelin.desktop";

std::string RealPath(const char* path) {
    char* resolved = ::realpath(path, nullptr);
    std::string result = resolved ? resolved : "";
    std::free(resolved);
    return result;
}

// This program's own entry, by its name or by the program it starts (as an entry that a file
// manager makes for a command typed in). Set as the default for plain text, it would otherwise
// open the manual and View's files in another Tarvelin.
bool IsOwnEntry(GAppInfo* application) {
    const char* id = g_app_info_get_id(application);
    if (id != nullptr && std::string_view(id) == kOwnDesktopId) return true;
    static const std::string self = RealPath("/proc/self/exe");
    const char* executable = g_app_info_get_executable(application);
    const Text program(executable ? g_find_program_in_path(executable) : nullptr);
    return !self.empty() && program && RealPath(program.get()) == self;
}

// The application the desktop has for `contentType`: its default, or when that is this program
// itself, the next one registered for the type (or a type it belongs to).
AppInfo ApplicationFor(const char* contentType) {
    AppInfo chosen(g_app_info_get_default_for_type(contentType, FALSE));
    if (!chosen || !IsOwnEntry(chosen.get())) return chosen;
    chosen.reset();
    GList* all = g_app_info_get_all_for_type(contentType);
    for (GList* entry = all; entry != nullptr && !chosen; entry = entry->next)
        if (!IsOwnEntry(G_APP_INFO(entry->data)))
            chosen.reset(G_APP_INFO(g_object_ref(entry->data)));
    g_list_free_full(all, g_object_unref);
    return chosen;
}

// One lookup and one request for all of them: the editor opens them in one go, or GIO starts it
// once per file when its desktop entry takes only one. Names are handed over as the bytes they
// are, and an empty text stands for no file.
bool OpenInTextEditor(const std::vector<std::string>& files) {
    const AppInfo editor = ApplicationFor("text/plain");
    if (!editor) return false;
    GList* list = nullptr;
    for (auto file = files.rbegin(); file != files.rend(); ++file) {
        if (file->empty()) continue;
        const std::unique_ptr<GFile, GObjectRelease> named(g_file_new_for_path(file->c_str()));
        list = g_list_prepend(list, g_file_get_uri(named.get()));
    }
    const UriList owned(list);
    return Launch(editor.get(), list);
}

// A web or mail address goes as it is to the handler of its scheme; anything else is a file
// name, made absolute, for the application of its content type. A document that cannot be read
// has no type and opens nothing, which is not the lack of a program.
bool OpenWithDefaultHandler(const std::string& document) {
    const char* scheme = document.starts_with('/') ? nullptr : g_uri_peek_scheme(document.c_str());
    if (scheme != nullptr) {
        const Text type(g_strconcat("x-scheme-handler/", scheme, nullptr));
        const AppInfo handler = ApplicationFor(type.get());
        if (!handler) return false;
        GList address{const_cast<char*>(document.c_str()), nullptr, nullptr};
        return Launch(handler.get(), &address);
    }
    const std::string path = ExpandFileName(document);
    const std::unique_ptr<GFile, GObjectRelease> file(g_file_new_for_path(path.c_str()));
    const std::unique_ptr<GFileInfo, GObjectRelease> info(
        g_file_query_info(file.get(), G_FILE_ATTRIBUTE_STANDARD_CONTENT_TYPE,
                          G_FILE_QUERY_INFO_NONE, nullptr, nullptr));
    if (!info) return true;
    const char* type = g_file_info_get_content_type(info.get());
    const AppInfo handler = type ? ApplicationFor(type) : AppInfo();
    if (!handler) return false;
    const Text uri(g_file_get_uri(file.get()));
    GList uris{uri.get(), nullptr, nullptr};
    return Launch(handler.get(), &uris);
}

// The working folder and the show state are the desktop entry's (its Path key) and the window
// manager's business here.
class DesktopLauncher final : public ShellLauncher {
  public:
    bool Open(const std::string& file, const std::vector<std::string>& parameterTexts,
              const std::string& /*folder*/, int /*showCommand*/) override {
        return IsPlainTextEditor(file) ? OpenInTextEditor(parameterTexts)
                                       : OpenWithDefaultHandler(file);
    }
};

}  // namespace

ShellLauncher& DesktopShellLauncher() {
    static DesktopLauncher desktop;
    return desktop;
}

}  // namespace tarvelin
