#include "tools/korvane_check/check_command.h"

#include <functional>
#include <map>

#include "utils/file_checks/check_modes.h"
#include "tools/korvane_check/check_surface.h"

namespace korvane::check {

namespace {

const char* const kUsage =
    "用法：korvane-check 模式 文件 [--json]\n"
    "      korvane-check moments 文件 --fix-keys\n"
    "      korvane-check contacts 原始.xlsx --dedup\n"
    "      korvane-check surface [--json] [--details] [--dump 文件] [--depth N] [--from 导出文件]\n"
    "模式：config replies rules content tasks moments contacts csv xlsx journal\n"
    "列出程序读取文件时会遇到的每个问题，最后一行是总结；加 --json 时改为输出程序读到的内容。\n"
    "退出码 0：读取没有问题；1：有问题；2：用法错误。\n"
    "journal 检查操作记录（完整性、结构版本），并按日期和类型汇总。\n"
    "surface 只读取正在运行的微信客户端（不点击、不输入），按功能说明它要找的控件是否都在；\n"
    "--details 在每行后附上控件的查找条件（类名、名字）；--dump 把它们的元素树写成 JSON（深度 N），--from 检查这样的导出文件而不是桌面。退出码 0：全部存在。\n";

int usage(std::ostream& err, const std::string& why) {
    err << "korvane-check：" << why << '\n' << kUsage;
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
        if (!desktop) return usage(err, "这里没有可读取的桌面");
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
            return usage(err, "未知选项 " + a);
        } else {
            positional.push_back(a);
        }
    }
    if (positional.size() != 2) return usage(err, "需要一个模式和一个文件");
    const std::string& mode = positional[0];
    const std::string& file = positional[1];
    const auto it = modes.find(mode);
    if (it == modes.end()) return usage(err, "未知模式 " + mode);
    if (fix_keys && mode != "moments") return usage(err, "--fix-keys 只用于 moments");
    if (dedup && mode != "contacts") return usage(err, "--dedup 只用于 contacts");
    if (int(json) + int(fix_keys) + int(dedup) > 1) return usage(err, "--json、--fix-keys 和 --dedup 不能同时使用");

    Report report = fix_keys ? fix_moments_keys(file) : dedup ? deduplicate_contacts(file) : it->second(file);
    if (json) {
        if (report.reading_later) report.reading = report.reading_later();
        if (!report.reading.is_null()) out << json_text(report.reading) << '\n';
        for (const auto& p : report.problems) err << "问题：" << p << '\n';
    } else {
        print_report(report, mode, file, out);
    }
    return report.problems.empty() ? 0 : 1;
}

}  // namespace korvane::check
