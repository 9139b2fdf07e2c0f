#include "tools/korvane_check/check_command.h"

#include <functional>
#include <map>

#include "utils/file_checks/check_modes.h"
#include "tools/korvane_check/check_surface.h"

namespace korvane::check {

namespace {

const char* const kUsage =
    "usage: korvane-check MODE FILE [--json]\n"
    "       korvane-check moments FILE --fix-keys\n"
    "       korvane-check contacts RAW.xlsx --dedup\n"
    "       korvane-check surface [--json] [--dump FILE] [--depth N] [--from DUMP]\n"
    "modes: config replies rules content tasks moments contacts csv xlsx journal\n"
    "Prints every problem the program would meet reading FILE, then a summary; with --json,\n"
    "prints what the program reads instead. Exit 0: read without a problem; 1: not; 2: usage.\n"
    "journal checks the journal of actions (integrity, schema version) and sums it up by day and kind.\n"
    "surface reads the running WeChat clients without clicking or typing and tells, per flow,\n"
    "whether the controls it looks for are there; --dump writes their element trees as JSON\n"
    "(to depth N), --from checks such a dump instead of the desktop. Exit 0: all present.\n";

int usage(std::ostream& err, const std::string& why) {
    err << "korvane-check: " << why << '\n' << kUsage;
    return 2;
}

}  // namespace

int run_check(const std::vector<std::string>& args, std::ostream& out, std::ostream& err,
              const DesktopSource& desktop) {
    static const std::map<std::string, std::function<Report(const std::string&)>> modes = {
        {"config", check_config},   {"replies", check_replies},   {"rules", check_rules},
        {"content", check_content}, {"tasks", check_tasks},       {"moments", check_moments},
        {"contacts", check_contacts}, {"csv", check_csv},         {"xlsx", check_xlsx},
        {"journal", check_journal}};

    if (args.size() == 1 && (args[0] == "--help" || args[0] == "-h")) {
        out << kUsage;
        return 0;
    }
    if (!args.empty() && args[0] == "surface") {
        if (!desktop) return usage(err, "no desktop to read here");
        return run_surface(std::vector<std::string>(args.begin() + 1, args.end()), desktop, out, err);
    }
    std::vector<std::string> positional;
    bool json = false, fix_keys = false, dedup = false;
    for (const auto& a : args) {
        if (a == "--json") {
            json = true;
        } else if (a == "--fix-keys") {
            fix_keys = true;
        } else if (a == "--dedup") {
            dedup = true;
        } else if (a.size() > 1 && a[0] == '-' && a[1] == '-') {
            return usage(err, "unknown option " + a);
        } else {
            positional.push_back(a);
        }
    }
    if (positional.size() != 2) return usage(err, "expected a mode and one file");
    const std::string& mode = positional[0];
    const std::string& file = positional[1];
    const auto it = modes.find(mode);
    if (it == modes.end()) return usage(err, "unknown mode " + mode);
    if (fix_keys && mode != "moments") return usage(err, "--fix-keys is for moments only");
    if (dedup && mode != "contacts") return usage(err, "--dedup is for contacts only");
    if (int(json) + int(fix_keys) + int(dedup) > 1) return usage(err, "--json, --fix-keys and --dedup exclude each other");

    Report report = fix_keys ? fix_moments_keys(file) : dedup ? deduplicate_contacts(file) : it->second(file);
    if (json) {
        if (report.reading_later) report.reading = report.reading_later();
        if (!report.reading.is_null()) out << json_text(report.reading) << '\n';
        for (const auto& p : report.problems) err << "problem: " << p << '\n';
    } else {
        print_report(report, mode, file, out);
    }
    return report.problems.empty() ? 0 : 1;
}

}  // namespace korvane::check
