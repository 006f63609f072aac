#include "Options.h"

#include <CLI/CLI.hpp>
#include <iostream>
#include <map>

#include "Version.h"

namespace tarvelin::cli {

namespace {

constexpr const char* kUsage =
    "Usage: tarvelin-cli [--from=unix|mac|dos|auto] [--to=unix|mac|dos] [--in-place] [--info]\n"
    "                    [--quiet] [--verbose] [--] FILE...\n"
    "Try 'tarvelin-cli --help' for more information.\n";

const std::map<std::string, LineBreakStyle> kSourceStyles = {
    {"unix", kUnix}, {"mac", kMacintosh}, {"dos", kDos}, {"auto", kAutoDetect}};
const std::map<std::string, LineBreakStyle> kTargetStyles = {
    {"unix", kUnix}, {"mac", kMacintosh}, {"dos", kDos}};

// Accepts exactly the names of `styles`; the type name in the help already lists them.
CLI::Validator NameOf(const std::map<std::string, LineBreakStyle>& styles) {
    return CLI::IsMember(styles).description("");
}

}  // namespace

ParsedCommandLine ParseCommandLine(int argc, const char* const* argv) {
    CLI::App app{
        "Converts the line breaks of text files between Unix (LF), Macintosh (CR) and DOS (CR "
        "LF).\n"
        "Without --in-place each FILE is left as it is and the result is written to FILE.tLv.\n"
        "A FILE of - converts standard input to standard output.",
        "tarvelin-cli"};
    Options options;
    std::string from = "auto";
    std::string to = "dos";
    app.add_option("-f,--from", from, "Line breaks of the files (default auto: detect them)")
        ->check(NameOf(kSourceStyles))
        ->multi_option_policy(CLI::MultiOptionPolicy::TakeLast)
        ->type_name("unix|mac|dos|auto");
    app.add_option("-t,--to", to, "Line breaks to write (default dos)")
        ->check(NameOf(kTargetStyles))
        ->multi_option_policy(CLI::MultiOptionPolicy::TakeLast)
        ->type_name("unix|mac|dos");
    app.add_flag("-i,--in-place", options.inPlace, "Replace each FILE instead of writing FILE.tLv");
    app.add_flag("-n,--info", options.info,
                 "Write nothing; print CR LF, LF and CR counts, the detected style and the path");
    auto* quiet = app.add_flag("-q,--quiet", options.quiet, "Print nothing but errors");
    auto* verbose = app.add_flag("-v,--verbose", options.verbose, "Print a line for each file");
    quiet->excludes(verbose);
    app.add_option("FILE", options.files, "Files to convert, in this order")->required();
    app.footer(
        "Exit status: 0 when every FILE was converted, 1 when any failed, 2 for a usage error.\n");
    app.set_version_flag("-V,--version", std::string("tarvelin-cli ") + kVersion);
    app.failure_message([](const CLI::App*, const CLI::Error& e) {
        return std::string("tarvelin-cli: ") + e.what() + "\n" + kUsage;
    });

    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        const int status = app.exit(e, std::cout, std::cerr);
        return {std::nullopt, status == 0 ? kExitOk : kExitUsage};
    }
    options.from = kSourceStyles.at(from);
    options.to = kTargetStyles.at(to);
    return {std::move(options), kExitOk};
}

}  // namespace tarvelin::cli
