#include "utils/core/operator_text.h"

#include <array>
#include <cctype>
#include <utility>

namespace korvane::operator_text {

namespace {

bool starts_with(const std::string& s, const std::string& prefix) { return s.compare(0, prefix.size(), prefix) == 0; }

// Opens the technical text of a line; everything from here to the end is the log file's.
const char kDetail[] = "（技术信息：";

}  // namespace

const char* control_type_in_words(const std::string& type) {
    static const std::array<std::pair<const char*, const char*>, 21> kTypes{{
        {"Window", "窗口"},     {"Button", "按钮"},      {"Edit", "输入框"},      {"List", "列表"},
        {"ListItem", "列表项"}, {"Group", "分组"},       {"CheckBox", "复选框"},  {"RadioButton", "单选按钮"},
        {"Text", "文字"},       {"ToolBar", "工具栏"},   {"Pane", "面板"},        {"Image", "图片"},
        {"Menu", "菜单"},       {"MenuItem", "菜单项"},  {"Document", "文档"},    {"ComboBox", "下拉框"},
        {"ScrollBar", "滚动条"}, {"Hyperlink", "链接"},  {"Tab", "标签栏"},       {"TabItem", "标签页"},
        {"element", "控件"},
    }};
    for (const auto& [name, words] : kTypes)
        if (type == name) return words;
    return nullptr;
}

namespace {

// "Edit [Name="X", ClassName="Y"] within depth 3" -> "输入框“X”"; a description it cannot read
// is named only as a part of the WeChat window.
std::string element_in_words(const std::string& described) {
    const std::size_t space = described.find(' ');
    const char* type = control_type_in_words(described.substr(0, space));
    if (!type) return "所需的微信界面元素";
    const std::string name_key = "Name=\"";
    const std::size_t at = described.find(name_key);
    if (at != std::string::npos && (at == 0 || described[at - 1] == '[' || described[at - 1] == ' ')) {
        const std::size_t begin = at + name_key.size();
        const std::size_t end = described.find('"', begin);
        if (end != std::string::npos && end > begin) return std::string(type) + "“" + described.substr(begin, end - begin) + "”";
    }
    return std::string("微信界面中的") + type;
}

struct Fragment {
    const char* technical;
    const char* words;
};

// Whole technical texts that end a line.
constexpr std::array<Fragment, 6> kEndings{{
    {"the file is not a valid zip container", "文件不是有效的 Excel 文件（可能已损坏或不是 .xlsx）"},
    {"(element no longer available)", "界面元素已经消失"},
    {"the element is no longer available", "界面元素已经消失"},
    {"unknown failure", "原因不明的故障"},
    {"no element to use", "界面元素已经消失"},
    {"element no longer available", "界面元素已经消失"},
}};

}  // namespace

std::string with_detail(const std::string& words, const std::string& technical) {
    return technical.empty() ? words : words + kDetail + technical + "）";
}

namespace {

// "Button \"发送\"" (a type and a quoted name) -> "按钮“发送”"; a lookup description as
// element_in_words reads it.
std::string named_in_words(const std::string& described) {
    const std::size_t quote = described.find(" \"");
    if (quote != std::string::npos && described.size() > quote + 2 && described.back() == '"') {
        const char* type = control_type_in_words(described.substr(0, quote));
        const std::string name = described.substr(quote + 2, described.size() - quote - 3);
        if (type) return std::string(type) + "“" + name + "”";
    }
    return element_in_words(described);
}

// Why an input or a read of the desktop failed, in the operator's words; empty when the line
// has none of these texts. `at` is where the technical text starts.
std::string input_failure_in_words(const std::string& line, std::size_t& at) {
    const std::string clicking = "clicking ";
    const std::size_t c = line.find(clicking);
    if (c != std::string::npos) {
        const std::size_t colon = line.find(": ", c);
        if (colon != std::string::npos) {
            const std::string what = named_in_words(line.substr(c + clicking.size(), colon - c - clicking.size()));
            const std::string why = line.substr(colon + 2);
            std::string reason = "无法点击";
            if (why.rfind("another window lies on top", 0) == 0)
                reason = "另一个窗口挡在它上面";
            else if (why.find("lies on no monitor") != std::string::npos)
                reason = "它不在任何显示器上";
            else if (why.rfind("the pointer did not reach", 0) == 0)
                reason = "鼠标没能移到它上面";
            at = c;
            return "点击" + what + "失败：" + reason;
        }
    }
    const std::string off_screen = "\" is not on the screen (";
    const std::size_t o = line.find(off_screen);
    if (o != std::string::npos) {
        // The quoted name, and before it the type's name (ASCII letters).
        const std::size_t quote = o == 0 ? std::string::npos : line.rfind('"', o - 1);
        std::size_t from = quote == std::string::npos || quote == 0 ? 0 : quote - 1;
        while (from > 0 && std::isalpha(static_cast<unsigned char>(line[from - 1]))) --from;
        const std::string what = named_in_words(line.substr(from, o + 1 - from));
        at = from;
        return what + "不在屏幕上（" +
               (line.find("minimised)", o) != std::string::npos && line.find("its window", o) != std::string::npos
                    ? "它的窗口已最小化"
                    : "已最小化、滚出视野或尚未显示") +
               "）";
    }
    const std::string gone = "\" is no longer available";
    const std::size_t g = line.find(gone);
    const std::string element = "element \"";
    const std::size_t e = g == std::string::npos ? std::string::npos : line.rfind(element, g);
    if (e != std::string::npos) {
        at = e;
        return "界面元素“" + line.substr(e + element.size(), g - e - element.size()) + "”已经消失";
    }
    return {};
}

// Why a UI Automation call failed (as the Windows adapter says it), in the operator's words.
constexpr std::array<Fragment, 10> kCallFailures{{
    {"the element is no longer available", "界面元素已经消失"},
    {"the element is not enabled", "界面元素当前不可用"},
    {"the element does not support this operation", "界面元素不支持这个操作"},
    {"the element's process did not answer in time", "微信没有及时响应"},
    {"the element is read-only", "界面元素是只读的"},
    {"the element belongs to another thread", "界面元素属于程序的另一个线程"},
    {"the element refused the operation", "界面元素拒绝了这个操作"},
    {"no UI Automation client is registered on this system", "本机缺少系统的界面自动化组件"},
    {"COM is not initialised on this thread", "程序的线程未准备好读取界面"},
    {"the UI Automation call failed", "读取微信界面失败"},
}};

// What the call was doing ("reading the value of Edit \"搜索\""), in the operator's words.
std::string call_in_words(const std::string& action) {
    static const std::array<Fragment, 10> kActions{{
        {"reading the process of ", "读取%的进程"}, {"reading the window of ", "读取%的窗口"},
        {"reading the rectangle of ", "读取%的位置"}, {"reading the children of ", "读取%的内容"},
        {"reading the value of ", "读取%的文字"},   {"setting the value of ", "填写%"},
        {"focusing ", "选中%"},                      {"comparing ", "比较%"},
        {"searching below ", "在%中查找"},          {"searching the window ", "在窗口%中查找"},
    }};
    for (const Fragment& f : kActions)
        if (starts_with(action, f.technical)) {
            const std::string rest = action.substr(std::char_traits<char>::length(f.technical));
            std::string what = rest.size() > 1 && rest.front() == '"' && rest.back() == '"'
                                   ? "“" + rest.substr(1, rest.size() - 2) + "”"
                                   : named_in_words(rest);
            std::string words = f.words;
            return words.replace(words.find('%'), 1, what);
        }
    if (starts_with(action, "listing the desktop") || starts_with(action, "reading the desktop")) return "读取桌面";
    return "读取界面元素";
}

// A failed UI Automation call ("{action}: {why} (0x…)"); empty when the line has none. `at` is
// where the technical text starts.
std::string call_failure_in_words(const std::string& line, std::size_t& at) {
    for (const Fragment& f : kCallFailures) {
        const std::size_t w = line.find(f.technical);
        if (w == std::string::npos || w < 2 || line.compare(w - 2, 2, ": ") != 0) continue;
        at = w - 2;
        std::size_t verb = std::string::npos;
        for (const char* v : {"reading", "setting the value of ", "focusing ", "comparing ", "searching ", "listing "}) {
            const std::size_t found = line.rfind(v, w);
            if (found != std::string::npos && (verb == std::string::npos || found < verb)) verb = found;
        }
        if (verb == std::string::npos) return std::string("：") + f.words;
        at = verb;
        return call_in_words(line.substr(verb, w - 2 - verb)) + "失败：" + f.words;
    }
    // The desktop's own refusal to be read from a thread not set up for it.
    const std::size_t d = line.find("reading the desktop");
    if (d != std::string::npos && line.find(": this thread ", d) != std::string::npos) {
        at = d;
        return "读取桌面失败：" + std::string(kCallFailures[8].words);
    }
    return {};
}

}  // namespace

std::string for_operator(const std::string& full) {
    std::string line = full.substr(0, full.find(kDetail));
    // A step's failure line: its sign in Chinese, the rest read on below.
    static const std::array<Fragment, 3> kSigns{{
        {"Error: ", "错误："}, {"XlsxError: ", "Excel 文件错误："}, {"FileError: ", "文件错误："}}};
    for (const Fragment& sign : kSigns)
        if (starts_with(line, sign.technical)) {
            line = sign.words + line.substr(std::char_traits<char>::length(sign.technical));
            break;
        }
    // A client that kept not answering a lookup: what was sought in words, the platform's
    // reason left to the log file.
    const std::string busy = "微信无响应（查找 ";
    const std::string busy_why = " 时界面没有应答：";
    const std::size_t bz = line.find(busy);
    const std::size_t bw = bz == std::string::npos ? std::string::npos : line.find(busy_why, bz);
    const std::size_t bend = bw == std::string::npos ? std::string::npos : line.rfind("）");
    if (bend != std::string::npos && bend > bw) {
        const std::string sought = line.substr(bz + busy.size(), bw - bz - busy.size());
        return line.substr(0, bz) + "微信无响应（查找" + element_in_words(sought) + "时界面没有应答）" +
               line.substr(bend + std::char_traits<char>::length("）"));
    }
    std::size_t at = 0;
    const std::string input = input_failure_in_words(line, at);
    if (!input.empty()) return line.substr(0, at) + input;
    const std::string call = call_failure_in_words(line, at);
    if (!call.empty()) return line.substr(0, at) + call;
    const std::string not_found = "element not found: ";
    const std::size_t nf = line.find(not_found);
    if (nf != std::string::npos) {
        const std::string described = line.substr(nf + not_found.size());
        const std::string single_post = "the single post of ";
        const std::string words = starts_with(described, single_post)
                                      ? "未找到 " + described.substr(single_post.size()) + " 的朋友圈内容"
                                      : "未找到" + element_in_words(described);
        return line.substr(0, nf) + words;
    }
    const std::string no_window = "no native window behind ";
    const std::size_t nw = line.find(no_window);
    if (nw != std::string::npos)
        return line.substr(0, nw) + "无法操作" + element_in_words(line.substr(nw + no_window.size())) + "（没有对应的窗口）";
    // A JSON reader's message: where the file stops being JSON, in the operator's words.
    const std::size_t js = line.find("[json.exception.");
    if (js != std::string::npos) {
        std::string words = "文件不是程序能读取的 JSON";
        const std::size_t at = line.find(" at line ", js);
        if (at != std::string::npos) {
            const std::size_t l = at + 9;
            const std::size_t comma = line.find(", column ", l);
            const std::size_t end = comma == std::string::npos ? std::string::npos : line.find_first_not_of("0123456789", comma + 9);
            if (comma != std::string::npos && end != comma + 9)
                words += "（第 " + line.substr(l, comma - l) + " 行第 " + line.substr(comma + 9, end - comma - 9) + " 列附近）";
        }
        return line.substr(0, js) + words;
    }
    // The workbook writer's own reasons are its library's English.
    const std::string cannot_write = "cannot write ";
    const std::size_t cw = line.find(cannot_write);
    const std::size_t cw_end = cw == std::string::npos ? std::string::npos : line.find(": ", cw + cannot_write.size());
    if (cw_end != std::string::npos)
        return line.substr(0, cw) + "无法写入 " + line.substr(cw + cannot_write.size(), cw_end - cw - cannot_write.size()) +
               "（Excel 文件未能写入）";
    const std::size_t nb = line.find("not a workbook: ");
    if (nb != std::string::npos) return line.substr(0, nb) + "文件不是有效的 Excel 工作簿（可能已损坏）";
    for (const Fragment& f : kEndings) {
        const std::string technical = f.technical;
        if (line.size() >= technical.size() && line.compare(line.size() - technical.size(), technical.size(), technical) == 0)
            return line.substr(0, line.size() - technical.size()) + f.words;
    }
    return line;
}

Notice notice_of(const std::string& line) {
    // Normal states of a pass, written with "❌" by the flows that find nothing to do.
    static const std::array<const char*, 2> kNothingToDo{{
        "❌ 未找到底部的折叠置顶聊天按钮",
        "❌ 未找到有效内容或图片路径",
    }};
    for (const char* quiet : kNothingToDo)
        if (line == quiet) return Notice::None;
    // Refusals of an operator's request that are written without a sign.
    static const std::array<const char*, 4> kRefusals{{
        "请选择微信进程!",
        "请选择要发布的朋友圈数据!",
        "没有选择任务！",
        "请先设置微信安装目录！",
    }};
    for (const char* refusal : kRefusals)
        if (line == refusal) return Notice::Failure;
    for (const char* sign : {"❌", "Error: ", "错误发生在", "[账号获取错误]", "加载群发任务列表失败", "清空目录时发生错误",
                             "加载朋友圈数据文件失败"})
        if (starts_with(line, sign)) return Notice::Failure;
    if (starts_with(line, "⚠️")) return Notice::Warning;
    if (starts_with(line, "✅") || starts_with(line, "🗑️")) return Notice::Result;
    return Notice::None;
}

}  // namespace korvane::operator_text
