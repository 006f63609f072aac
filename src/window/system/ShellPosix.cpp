// Shell requests on a freedesktop desktop, through GIO: the editor registered for plain text,
// and the default handler of a document's type or an address's scheme.

#include <gio/gio.h>

#include <algorithm>
#include <cctype>
#include <memory>

#include "Paths.h"
#include "Shell.h"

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

struct FileListRelease {
    void operator()(GList* files) const { g_list_free_full(files, g_object_unref); }
};
using FileList = std::unique_ptr<GList, FileListRelease>;

struct TextRelease {
    void operator()(gchar* text) const { g_free(text); }
};
using Text = std::unique_ptr<gchar, TextRelease>;

// GIO says why a start failed; like the shell's result, that is not reported here.
void Ignore(GError* error) { g_clear_error(&error); }

// One lookup and one request for all of them: the editor opens them in one go, or GIO starts it
// once per file when its desktop entry takes only one. Names are handed over as the bytes they
// are, and an empty text stands for no file.
void OpenInTextEditor(const std::vector<std::string>& files) {
    const AppInfo editor(g_app_info_get_default_for_type("text/plain", FALSE));
    if (!editor) return;
    GList* list = nullptr;
    for (auto file = files.rbegin(); file != files.rend(); ++file)
        if (!file->empty()) list = g_list_prepend(list, g_file_new_for_path(file->c_str()));
    const FileList owned(list);
    GError* error = nullptr;
    g_app_info_launch(editor.get(), list, nullptr, &error);
    Ignore(error);
}

// A web or mail address goes as it is; anything else is a file name, made absolute.
void OpenWithDefaultHandler(const std::string& document) {
    const bool address =
        !document.starts_with('/') && g_uri_peek_scheme(document.c_str()) != nullptr;
    const Text uri(address ? g_strdup(document.c_str())
                           : g_filename_to_uri(ExpandFileName(document).c_str(), nullptr, nullptr));
    if (!uri) return;
    GError* error = nullptr;
    g_app_info_launch_default_for_uri(uri.get(), nullptr, &error);
    Ignore(error);
}

// The working folder and the show state are the desktop entry's (its Path key) and the window
// manager's business here.
class DesktopLauncher final : public ShellLauncher {
  public:
    void Open(const std::string& file, const std::vector<std::string>& parameterTexts,
              const std::string& /*folder*/, int /*showCommand*/) override {
        if (IsPlainTextEditor(file))
            OpenInTextEditor(parameterTexts);
        else
            OpenWithDefaultHandler(file);
    }
};

}  // namespace

ShellLauncher& DesktopShellLauncher() {
    static DesktopLauncher desktop;
    return desktop;
}

}  // namespace tarvelin
