#pragma once

#include <windows.h>

// What the end-to-end helper and its hook share: the names of a drop, each ending in a NUL and
// the list in two, as wide text.
struct DropNames {
    DWORD bytes;
    wchar_t names[1];
};

inline constexpr const wchar_t* kDropNames = L"Local\\TarvelinEndToEndDropNames";
inline constexpr const wchar_t* kDropDone = L"Local\\TarvelinEndToEndDropDone";
inline constexpr const wchar_t* kDropRequest = L"TarvelinEndToEndDrop";

// The start of the status text the helper waits for, which the hook compares with each text the
// window gives its status bar; the event is set once the bar has been given one that begins so.
struct WatchedStatus {
    wchar_t text[1024];
};

inline constexpr const wchar_t* kWatchedStatus = L"Local\\TarvelinEndToEndWatchedStatus";
inline constexpr const wchar_t* kStatusSeen = L"Local\\TarvelinEndToEndStatusSeen";
