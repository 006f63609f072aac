/*
 * Converts between UTF-8 and the UTF-16 of the Windows API, and builds on that to prepare full
 * paths, order names, fetch system error texts and quote command lines. Text comes in as UTF-8, is
 * worked on in wide form, and error texts go back out as UTF-8. Malformed input never fails a
 * conversion: bad UTF-8 becomes replacement characters, and unpaired surrogates pass through in
 * both directions.
 */
#include "WinStrings.h"

#include <vector>

namespace tarvelin {

namespace {

constexpr wchar_t kReplacement = 0xFFFD;

// Length of a sequence from its lead byte, 0 for a byte that cannot start one.
int SequenceLength(unsigned char lead) {
    if (lead < 0x80) return 1;
    if (lead >= 0xC2 && lead <= 0xDF) return 2;
    if (lead >= 0xE0 && lead <= 0xEF) return 3;
    if (lead >= 0xF0 && lead <= 0xF4) return 4;
    return 0;
}

void AppendCodePoint(std::wstring& out, char32_t c) {
    if (c < 0x10000) {
        out.push_back(static_cast<wchar_t>(c));
    } else {
        // U+1F600 leaves 0xF600 here: the top ten bits, 0x3D, give 0xD83D and the low ten, 0x200,
        // give 0xDE00.
        c -= 0x10000;
        out.push_back(static_cast<wchar_t>(0xD800 + (c >> 10)));
        out.push_back(static_cast<wchar_t>(0xDC00 + (c & 0x3FF)));
    }
}

void AppendUtf8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out.push_back(static_cast<char>(c));
    } else if (c < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (c >> 6)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else if (c < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (c >> 12)));
        out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (c >> 18)));
        out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    }
}

bool IsHigh(wchar_t unit) { return unit >= 0xD800 && unit <= 0xDBFF; }
bool IsLow(wchar_t unit) { return unit >= 0xDC00 && unit <= 0xDFFF; }

}  // namespace

std::wstring Utf8ToWide(std::string_view text) {
    std::wstring out;
    // Enough for any input, as no sequence yields more units than it has bytes: four bytes make
    // two units, and a bad byte makes one.
    out.reserve(text.size());
    std::size_t i = 0;
    while (i < text.size()) {
        const auto lead = static_cast<unsigned char>(text[i]);
        const int length = SequenceLength(lead);
        if (length == 1) {
            out.push_back(static_cast<wchar_t>(lead));
            ++i;
            continue;
        }
        char32_t c = length == 2 ? lead & 0x1F : length == 3 ? lead & 0x0F : lead & 0x07;
        int taken = 1;
        // Stops at the first byte that is not a continuation, leaving it to be read as a lead of
        // its own. E2 82 41 ends with `taken` at 2, so it gives one replacement character and then
        // "A".
        for (; length > 0 && taken < length && i + taken < text.size(); ++taken) {
            const auto next = static_cast<unsigned char>(text[i + taken]);
            if ((next & 0xC0) != 0x80) break;
            c = (c << 6) | (next & 0x3F);
        }
        const bool whole = length > 0 && taken == length;
        // Overlong forms and values beyond Unicode are refused; surrogates are let through.
        const bool valid =
            whole && !(length == 3 && c < 0x800) && !(length == 4 && c < 0x10000) && c <= 0x10FFFF;
        if (valid) {
            AppendCodePoint(out, c);
            i += static_cast<std::size_t>(length);
        } else {
            out.push_back(kReplacement);
            // `taken` is at least 1, even for a byte that cannot lead, so the loop always moves
            // on.
            i += static_cast<std::size_t>(taken);
        }
    }
    return out;
}

std::string WideToUtf8(std::wstring_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        const wchar_t unit = text[i];
        // A surrogate without its partner falls to the other branch and is written as three bytes,
        // which Utf8ToWide accepts, so such a name survives the round trip. Utf8SequenceLength,
        // being strict, refuses those bytes.
        if (IsHigh(unit) && i + 1 < text.size() && IsLow(text[i + 1])) {
            AppendUtf8(out, 0x10000 + ((char32_t(unit) - 0xD800) << 10) + (text[i + 1] - 0xDC00));
            ++i;
        } else {
            AppendUtf8(out, static_cast<char32_t>(unit));
        }
    }
    return out;
}

std::wstring SystemPath(const std::string& path) {
    std::wstring wide = Utf8ToWide(path);
    // An already prefixed path must not get a second prefix, and an empty one stays empty.
    if (wide.starts_with(L"\\\\?\\") || wide.empty()) return wide;
    std::vector<wchar_t> full(MAX_PATH);
    for (;;) {
        const DWORD n =
            ::GetFullPathNameW(wide.c_str(), static_cast<DWORD>(full.size()), full.data(), nullptr);
        if (n == 0) return wide;  // let the call that uses it report the error
        // On success the count leaves out the terminator and so is below the buffer size; when the
        // buffer is too small it is the size needed, terminator included, and the loop tries again
        // with that.
        if (n < full.size()) {
            wide.assign(full.data(), n);
            break;
        }
        full.resize(n);
    }
    // Folders stop at 248 characters without the prefix (room for an 8.3 name): stay below that.
    if (wide.size() < MAX_PATH - 12) return wide;
    // Windows takes a prefixed path literally, without resolving "." or ".." or turning slashes,
    // so the prefix goes on only after the full path is known. A network path trades its two
    // leading backslashes for the UNC form: \\server\share becomes \\?\UNC\server\share.
    if (wide.starts_with(L"\\\\")) return L"\\\\?\\UNC\\" + wide.substr(2);
    return L"\\\\?\\" + wide;
}

bool ListedBefore(std::wstring_view a, std::wstring_view b) {
    const auto compare = [&](BOOL ignoreCase) {
        return ::CompareStringOrdinal(a.data(), static_cast<int>(a.size()), b.data(),
                                      static_cast<int>(b.size()), ignoreCase);
    };
    // Comparing without case first puts "a" before "B"; "README" and "readme" tie here, and the
    // second comparison puts "README" first.
    const int withoutCase = compare(TRUE);
    // Names that differ in case alone (a Unix folder under Wine may hold both) keep an order.
    return withoutCase == CSTR_EQUAL ? compare(FALSE) == CSTR_LESS_THAN
                                     : withoutCase == CSTR_LESS_THAN;
}

std::string SystemErrorText(DWORD error) {
    wchar_t* buffer = nullptr;
    // With ALLOCATE_BUFFER the function stores a pointer to memory it allocates, hence the cast of
    // the pointer's address and the LocalFree below. IGNORE_INSERTS leaves placeholders such as %1
    // alone, as no arguments are passed for them.
    const DWORD n = ::FormatMessageW(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
        nullptr, error, 0, reinterpret_cast<wchar_t*>(&buffer), 0, nullptr);
    std::wstring text = n > 0 ? std::wstring(buffer, n) : L"error " + std::to_wstring(error);
    if (buffer != nullptr) ::LocalFree(buffer);
    while (!text.empty() && (text.back() == L'\n' || text.back() == L'\r' || text.back() == L' ' ||
                             text.back() == L'.'))
        text.pop_back();
    return WideToUtf8(text);
}

namespace {

// Quotes one argument so that the C runtime's parser (CommandLineToArgvW's rules) gives it back
// unchanged: backslashes double only where they precede a quote.
void AppendQuoted(std::wstring& line, const std::wstring& argument) {
    if (!line.empty()) line += L' ';
    // An empty argument needs the quotes too, or it would vanish from the line.
    if (!argument.empty() && argument.find_first_of(L" \t\n\v\"") == std::wstring::npos) {
        line += argument;
        return;
    }
    line += L'"';
    std::size_t backslashes = 0;
    for (const wchar_t c : argument) {
        if (c == L'\\') {
            ++backslashes;
            continue;
        }
        // Backslashes are held back until the next character shows whether they need doubling.
        // Before a quote, n of them become 2n + 1, the last one escaping the quote: a\"b is
        // written as "a\\\"b". Before anything else they stay as they were.
        line.append(c == L'"' ? backslashes * 2 + 1 : backslashes, L'\\');
        backslashes = 0;
        line += c;
    }
    // The closing quote comes next, so trailing backslashes double as well; otherwise the last one
    // would escape it and the argument would run into the next.
    line.append(backslashes * 2, L'\\');
    line += L'"';
}

}  // namespace

std::wstring QuotedArgument(const std::string& argument) {
    std::wstring line;
    AppendQuoted(line, Utf8ToWide(argument));
    return line;
}

std::wstring CommandLine(const std::string& program, const std::vector<std::string>& arguments) {
    std::wstring line;
    AppendQuoted(line, Utf8ToWide(program));
    for (const std::string& argument : arguments) AppendQuoted(line, Utf8ToWide(argument));
    return line;
}

}  // namespace tarvelin
