// What the operator reads of a message-log line: technical texts in their words, and which
// lines the window's notice shows.

#include <gtest/gtest.h>

#include "utils/core/operator_text.h"

namespace korvane::testing {
namespace {

using operator_text::for_operator;
using operator_text::Notice;
using operator_text::notice_of;

TEST(OperatorText, TechnicalFragmentsAreSaidInTheOperatorsWords) {
    const struct {
        const char* written;
        const char* read;
    } cases[] = {
        {"❌ 错误：element not found: Edit [Name=\"搜索\", ClassName=\"SearchEdit\"] within depth 3",
         "❌ 错误：未找到输入框“搜索”"},
        {"❌ 发布朋友圈失败: element not found: ToolBar [ClassName=\"SnsToolBar\"]", "❌ 发布朋友圈失败: 未找到微信界面中的工具栏"},
        {"错误发生在: element not found: Window [Name=\"通过朋友验证\"]", "错误发生在: 未找到窗口“通过朋友验证”"},
        // A name that only contains the key, and a description of no known type.
        {"❌ 错误：element not found: List [ClassName=\"XName=\\\"a\\\"\"]", "❌ 错误：未找到微信界面中的列表"},
        {"❌ 错误：element not found: something odd", "❌ 错误：未找到所需的微信界面元素"},
        {"❌ 错误：element not found: the single post of 钱七 3月20日", "❌ 错误：未找到 钱七 3月20日 的朋友圈内容"},
        {"❌ 错误：no native window behind Window [Name=\"保存\"]", "❌ 错误：无法操作窗口“保存”（没有对应的窗口）"},
        // A client that kept not answering: what was sought, without the platform's reason.
        {"[账号获取错误] 微信无响应（查找 control [ClassName=\"mmui::ProfileUniquePop\"] 时界面没有应答：element "
         "\"微信\": its process did not answer in time）",
         "[账号获取错误] 微信无响应（查找所需的微信界面元素时界面没有应答）"},
        {"Error: 微信无响应（查找 Button [Name=\"发送(S)\"] 时界面没有应答：searching the window \"微信\": the "
         "element's process did not answer in time (0x80131505)）",
         "错误：微信无响应（查找按钮“发送(S)”时界面没有应答）"},
        {"❌ 加载联系人文件时发生错误：the file is not a valid zip container",
         "❌ 加载联系人文件时发生错误：文件不是有效的 Excel 文件（可能已损坏或不是 .xlsx）"},
        {"❌ 发送失败 张三: (element no longer available)", "❌ 发送失败 张三: 界面元素已经消失"},
        {"加载群发任务列表失败，JSON文件格式错误: [json.exception.parse_error.101] parse error at line 1, column 7: "
         "syntax error while parsing object key - unexpected end of input; expected string literal",
         "加载群发任务列表失败，JSON文件格式错误: 文件不是程序能读取的 JSON（第 1 行第 7 列附近）"},
        {"加载群发任务列表失败: [json.exception.type_error.302] type must be array, but is object",
         "加载群发任务列表失败: 文件不是程序能读取的 JSON"},
        {"❌ 读取朋友圈数据失败: not a workbook: xl/workbook.xml is missing", "❌ 读取朋友圈数据失败: 文件不是有效的 Excel 工作簿（可能已损坏）"},
        // A technical text the log file keeps is dropped whole, and read no further.
        {"⚠️ 系统凭据存储不可用（本机没有可用的凭据存储服务），WordPress 密码只保留到本次运行结束。（技术信息：QtKeychain 7: "
         "Unknown error）",
         "⚠️ 系统凭据存储不可用（本机没有可用的凭据存储服务），WordPress 密码只保留到本次运行结束。"},
        {"  缺失        搜索框（技术信息：element not found: Edit [Name=\"搜索\"]）", "  缺失        搜索框"},
        // A step's failures at an input or a read of the desktop.
        {"Error: clicking Button [Name=\"微信\"]: another window lies on top at (30, 100)",
         "错误：点击按钮“微信”失败：另一个窗口挡在它上面"},
        {"Error: clicking Button \"发送(S)\": the pointer did not reach (5, 6)", "错误：点击按钮“发送(S)”失败：鼠标没能移到它上面"},
        {"Error: clicking ListItem [Name=\"张三\"]: (9000, 10) lies on no monitor", "错误：点击列表项“张三”失败：它不在任何显示器上"},
        {"Error: Button \"微信\" is not on the screen (its window is minimised)", "错误：按钮“微信”不在屏幕上（它的窗口已最小化）"},
        {"❌ 发送失败: ListItem \"张三 你好\" is not on the screen (minimised, scrolled out of view or not laid out)",
         "❌ 发送失败: 列表项“张三 你好”不在屏幕上（已最小化、滚出视野或尚未显示）"},
        {"Error: element \"周三午饭很好吃包含1张图片2小时前\" is no longer available", "错误：界面元素“周三午饭很好吃包含1张图片2小时前”已经消失"},
        // Failed UI Automation calls as the Windows adapter says them.
        {"Error: reading Name: the element is no longer available", "错误：读取界面元素失败：界面元素已经消失"},
        {"❌ 发送失败: reading the value of Edit \"输入\": the element's process did not answer in time (0x80131505)",
         "❌ 发送失败: 读取输入框“输入”的文字失败：微信没有及时响应"},
        {"[刷新错误] setting the value of Edit \"搜索\": the element is read-only (0x80040203)",
         "[刷新错误] 填写输入框“搜索”失败：界面元素是只读的"},
        {"Error: searching the window \"微信\": the UI Automation call failed (0x80004005)",
         "错误：在窗口“微信”中查找失败：读取微信界面失败"},
        {"Error: reading the children of List \"会话\": the element belongs to another thread (0x8001010E); elements are "
         "used on the thread that found them",
         "错误：读取列表“会话”的内容失败：界面元素属于程序的另一个线程"},
        {"Error: reading the desktop root: COM is not initialised on this thread (0x800401F0)",
         "错误：读取桌面失败：程序的线程未准备好读取界面"},
        {"Error: reading the desktop: this thread owns windows; the element tree is read on a worker thread",
         "错误：读取桌面失败：程序的线程未准备好读取界面"},
        {"Error: element not found: List [Name=\"会话\"]", "错误：未找到列表“会话”"},
        {"Error: unknown failure", "错误：原因不明的故障"},
        {"❌ 写入 EXCEL 失败: cannot write D:\\db\\a.xlsx: Error creating output xlsx file. Usually a permissions error.",
         "❌ 写入 EXCEL 失败: 无法写入 D:\\db\\a.xlsx（Excel 文件未能写入）"},
        {"XlsxError: the file is not a valid zip container", "Excel 文件错误：文件不是有效的 Excel 文件（可能已损坏或不是 .xlsx）"},
        {"FileError: 无法读取 a.csv：没有权限", "文件错误：无法读取 a.csv：没有权限"},
        // Lines already in the operator's words, and an element name in English, stay.
        {"✅ 写入 EXCEL 成功", "✅ 写入 EXCEL 成功"},
        {"🔎 搜索 element", "🔎 搜索 element"},
        {"", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(for_operator(c.written), c.read) << c.written;
}

TEST(OperatorText, ADetailIsAddedOnlyWhenThereIsOne) {
    EXPECT_EQ(operator_text::with_detail("❌ 失败", ""), "❌ 失败");
    EXPECT_EQ(for_operator(operator_text::with_detail("❌ 失败", "E_FAIL")), "❌ 失败");
    EXPECT_NE(operator_text::with_detail("❌ 失败", "E_FAIL").find("E_FAIL"), std::string::npos);
}

TEST(OperatorText, FailuresAndResultsAreShownNormalStatesAndProgressAreNot) {
    const struct {
        const char* line;
        Notice notice;
    } cases[] = {
        {"❌ Excel 文件缺少必要的列：'微信号'", Notice::Failure},
        {"⚠️ 微信运营任务已结束，以下步骤失败：采集朋友圈", Notice::Warning},
        {"请选择微信进程!", Notice::Failure},
        {"没有选择任务！", Notice::Failure},
        {"清空目录时发生错误：目录不存在", Notice::Failure},
        {"Error: element not found: List [Name=\"会话\"]", Notice::Failure},
        {"❌ 未找到底部的折叠置顶聊天按钮", Notice::None},
        {"❌ 未找到有效内容或图片路径", Notice::None},
        {"❌ 未找到有效内容或图片路径: a.png", Notice::Failure},
        {"✅ 朋友圈采集完成：3 条，6 张图片", Notice::Result},
        {"🗑️ 已删除 1 个已完成/已取消的任务。", Notice::Result},
        {"开始收集朋友圈数据", Notice::None},
        {"请选择微信进程!!", Notice::None},
    };
    for (const auto& c : cases) EXPECT_EQ(notice_of(c.line), c.notice) << c.line;
}

}  // namespace
}  // namespace korvane::testing
