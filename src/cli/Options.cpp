/*
 * Turns the argument list into options to run with, or into a text and an exit status to end with.
 * ParseCommandLine runs a Parser, which walks the arguments once, looks each option up in
 * kKnownOptions and records its effect through Apply. A UsageError thrown on the way ends the walk
 * and is caught in ParseCommandLine. Rules between options are checked after the walk, so they
 * hold whatever the order of the arguments.
 */
#include "Options.h"

#include <optional>
#include <string_view>

#include "HelpText.h"
#include "Version.h"

namespace tarvelin::cli {

namespace {

// Carries the bare message; ParseCommandLine adds the program's name and the short usage.
struct UsageError {
    std::string message;
};

// Several spellings may share a style; ParseStyle compares them exactly, case included.
struct StyleName {
    std::string_view name;
    LineBreakStyle style;
};
// git and .editorconfig call the styles lf, crlf and cr.
constexpr StyleName kStyleNames[] = {{"unix", kUnix},       {"lf", kUnix},     {"mac", kMacintosh},
                                     {"cr", kMacintosh},    {"dos", kDos},     {"crlf", kDos},
                                     {"auto", kAutoDetect}, {"any", kAnyBreak}};

// A new entry needs a row in kKnownOptions to be found and a case in Apply to have an effect.
enum class Id {
    From,
    To,
    InPlace,
    Info,
    Check,
    Null,
    KeepDate,
    SkipBinary,
    Force,
    Recursive,
    CrossFileSystems,
    EditorConfig,
    Backup,
    Files0From,
    Quiet,
    Verbose,
    Help,
    Version
};

// Tells Long and Cluster where a value may stand. Required also takes the next argument, whatever
// it looks like: in "--files0-from -q" the file is "-q".
enum class Value { None, Required, Optional };

// No short name.
constexpr char kLongOnly = '\0';

// One row per option; value is left out in the table for plain flags.
struct KnownOption {
    char shortName;
    std::string_view longName;
    Id id;
    Value value = Value::None;
};
constexpr KnownOption kKnownOptions[] = {
    {'f', "from", Id::From, Value::Required},
    {'t', "to", Id::To, Value::Required},
    {'i', "in-place", Id::InPlace},
    {'n', "info", Id::Info},
    {'c', "check", Id::Check},
    {'0', "null", Id::Null},
    {'k', "keep-date", Id::KeepDate},
    {kLongOnly, "skip-binary", Id::SkipBinary},
    {kLongOnly, "force", Id::Force},
    {'r', "recursive", Id::Recursive},
    {kLongOnly, "cross-file-systems", Id::CrossFileSystems},
    {kLongOnly, "editorconfig", Id::EditorConfig},
    {kLongOnly, "backup", Id::Backup, Value::Optional},
    {kLongOnly, "files0-from", Id::Files0From, Value::Required},
    {'q', "quiet", Id::Quiet},
    {'v', "verbose", Id::Verbose},
    {'h', "help", Id::Help},
    {'V', "version", Id::Version},
};

const KnownOption* FindLong(std::string_view name) {
    for (const KnownOption& option : kKnownOptions)
        if (option.longName == name) return &option;
    return nullptr;
}

const KnownOption* FindShort(char name) {
    // Rows without a short name hold this same NUL, so a NUL byte inside an argument would
    // otherwise match the first of them, skip-binary.
    if (name == kLongOnly) return nullptr;
    for (const KnownOption& option : kKnownOptions)
        if (option.shortName == name) return &option;
    return nullptr;
}

// source is true for --from, which accepts every row of kStyleNames; --to accepts only those that
// IsTargetStyle admits.
LineBreakStyle ParseStyle(const std::string& spelling, const std::string& value, bool source) {
    const std::string_view choices = source ? "unix (lf), mac (cr), dos (crlf), auto or any"
                                            : "unix (lf), mac (cr) or dos (crlf)";
    // Both "--to=" and a --to that ends the arguments arrive here as an empty value.
    if (value.empty())
        throw UsageError{"option '" + spelling + "' needs a value: " + std::string(choices)};
    // A style that cannot be a target falls through to the same error as an unknown word.
    for (const StyleName& style : kStyleNames)
        if (style.name == value && (source || IsTargetStyle(style.style))) return style.style;
    throw UsageError{"invalid value '" + value + "' for '" + spelling + "': choose " +
                     std::string(choices)};
}

// The backup takes the file's name plus the suffix in the file's own folder: a separator would
// move it into another folder, reached through whatever link has that folder's name.
void RefuseSeparators(const std::string& spelling, const std::string& suffix) {
#ifdef _WIN32
    // In a Windows path a colon sets off a drive or an alternate data stream, so it is refused
    // along with both slashes.
    constexpr std::string_view kSeparators = "/\\:";
#else
    constexpr std::string_view kSeparators = "/";
#endif
    const auto at = suffix.find_first_of(kSeparators);
    if (at != std::string::npos)
        throw UsageError{"invalid suffix '" + suffix + "' for '" + spelling +
                         "': it cannot hold '" + suffix[at] + "'"};
}

// Good for one Run, whose results Help and Version complete. It keeps a reference to the
// arguments, which must outlive it.
class Parser {
  public:
    explicit Parser(const std::vector<std::string>& arguments) : arguments_(arguments) {}

    Options Run() {
        bool optionsEnded = false;
        // The loop has no step of its own: next_ moves on as each argument is taken, here or in
        // NextValue, so a value taken there is not read again as an option.
        for (next_ = 0; next_ < arguments_.size();) {
            const std::string& argument = arguments_[next_++];
            // An empty argument does not start with a dash, so it too is kept as a file name.
            if (optionsEnded || argument == "-" || !argument.starts_with('-')) {
#ifdef _WIN32
                // After "--" this is an ordinary file name again.
                if (!optionsEnded && argument == "/?") {
                    help_ = true;
                    continue;
                }
#endif
                options_.files.push_back(argument);
            } else if (argument == "--") {
                optionsEnded = true;
            } else if (argument.starts_with("--")) {
                Long(argument);
            } else {
                Cluster(argument);
            }
        }
        return options_;
    }

    bool Help() const { return help_; }
    bool Version() const { return version_; }

  private:
    void Long(const std::string& argument) {
        // Only the first equals sign splits: "--backup=a=b" gives the suffix "a=b". Without one,
        // npos makes substr take the whole argument.
        const auto equals = argument.find('=');
        const std::string spelling = argument.substr(0, equals);
        const KnownOption* option = FindLong(std::string_view(spelling).substr(2));
        if (option == nullptr) throw UsageError{"unknown option '" + spelling + "'"};
        // Apply must tell "--backup" (nullopt, the default suffix) from "--backup=" (an empty
        // string, an error). The next argument is never taken, so in "--backup notes.txt" the
        // second word stays a FILE.
        if (option->value == Value::Optional) {
            Apply(*option, spelling,
                  equals != std::string::npos ? std::optional(argument.substr(equals + 1))
                                              : std::nullopt);
        } else if (option->value == Value::None) {
            if (equals != std::string::npos)
                throw UsageError{"option '" + spelling + "' takes no value"};
            Apply(*option, spelling, {});
        } else if (equals != std::string::npos) {
            Apply(*option, spelling, argument.substr(equals + 1));
        } else {
            Apply(*option, spelling, NextValue());
        }
    }

    // -qi, -fdos, -if dos: flags up to the first option that takes a value, which takes the rest
    // of the argument or else the next one.
    void Cluster(const std::string& argument) {
        // Starts after the dash. Run treats a lone "-" as a file, so at least one letter follows.
        for (std::size_t i = 1; i < argument.size(); ++i) {
            const std::string spelling = std::string("-") + argument[i];
            const KnownOption* option = FindShort(argument[i]);
            if (option == nullptr) throw UsageError{"unknown option '" + spelling + "'"};
            // For "-fdos" the rest, "dos", is the value at i = 1. For "-if dos" the f at i = 2 is
            // the last letter, so the next argument is used. In "-f=dos" the equals sign is part
            // of the value, which ParseStyle then refuses.
            if (option->value == Value::Required) {
                Apply(*option, spelling,
                      i + 1 < argument.size() ? argument.substr(i + 1) : NextValue());
                return;
            }
            // Without this check "-i=x" would set the flag and then complain of an unknown option
            // "-=".
            if (i + 1 < argument.size() && argument[i + 1] == '=')
                throw UsageError{"option '" + spelling + "' takes no value"};
            Apply(*option, spelling, {});
        }
    }

    // Empty when the arguments end here, which the value's check reports as missing.
    std::string NextValue() { return next_ < arguments_.size() ? arguments_[next_++] : ""; }

    // Records one option. A repeated option overwrites what was stored before, so the last one
    // given counts.
    void Apply(const KnownOption& option, const std::string& spelling,
               const std::optional<std::string>& given) {
        // Here a missing value and an empty one look the same; where the difference matters, the
        // case looks at given.
        const std::string value = given.value_or("");
        switch (option.id) {
            case Id::From:
                options_.from = ParseStyle(spelling, value, true);
                break;
            case Id::To:
                options_.to = ParseStyle(spelling, value, false);
                break;
            case Id::InPlace:
                options_.inPlace = true;
                break;
            case Id::Info:
                options_.info = true;
                break;
            case Id::Check:
                options_.check = true;
                break;
            case Id::Null:
                options_.nullTerminated = true;
                break;
            case Id::KeepDate:
                options_.keepDate = true;
                break;
            case Id::SkipBinary:  // the default now; scripts may still say it
                // Shares its field with --force, so the later of the two decides.
                options_.force = false;
                break;
            case Id::Force:
                options_.force = true;
                break;
            case Id::Recursive:
                options_.recursive = true;
                break;
            case Id::CrossFileSystems:
                options_.crossFileSystems = true;
                break;
            case Id::EditorConfig:
                options_.editorconfig = true;
                break;
            case Id::Backup:
                // With an empty suffix the backup would have the very name of the file it is to
                // preserve.
                if (given && given->empty())
                    throw UsageError{"option '" + spelling + "' needs a suffix after '='"};
                if (given) RefuseSeparators(spelling, *given);
                options_.backupSuffix = given.value_or(kDefaultBackupSuffix);
                break;
            case Id::Files0From:
                if (value.empty())
                    throw UsageError{"option '" + spelling + "' needs a value: a FILE or -"};
                options_.files0From = value;
                break;
            case Id::Quiet:
                options_.quiet = true;
                break;
            case Id::Verbose:
                options_.verbose = true;
                break;
            case Id::Help:
                // The walk goes on, so a bad option after --help is still reported as an error.
                help_ = true;
                break;
            case Id::Version:
                version_ = true;
                break;
        }
    }

    const std::vector<std::string>& arguments_;
    // Index of the first argument not yet taken.
    std::size_t next_ = 0;
    Options options_;
    bool help_ = false;
    bool version_ = false;
};

}  // namespace

// Fills options only when every check has passed; an empty options tells the caller to print out
// or err and end with exitStatus.
ParsedCommandLine ParseCommandLine(const std::vector<std::string>& arguments) {
    ParsedCommandLine result;
    try {
        Parser parser(arguments);
        Options options = parser.Run();
        // Tested before the rules between options, so "--help --quiet --verbose" prints the help.
        // Help also wins over --version when both are given.
        if (parser.Help()) {
            result.out = HelpText();
            return result;
        }
        if (parser.Version()) {
            result.out = VersionText();
            return result;
        }
        if (options.quiet && options.verbose)
            throw UsageError{"options '--quiet' and '--verbose' exclude each other"};
        if (options.check && options.info)
            throw UsageError{"options '--check' and '--info' exclude each other"};
        if (options.files0From && !options.files.empty())
            throw UsageError{"FILE operands cannot be combined with '--files0-from'"};
        // Must follow the check above, which would otherwise take this added name for a FILE
        // operand. With --files0-from the list stays empty here.
        if (!options.files0From && options.files.empty())
            options.files.emplace_back(kStandardStreams);
        result.options = std::move(options);
    } catch (const UsageError& e) {
        // The throw skipped the assignment to result.options, so no half-read options get out.
        result.exitStatus = kExitUsage;
        result.err = "tarvelin-cli: " + e.message + "\n" + ShortUsage();
    }
    return result;
}

}  // namespace tarvelin::cli
