#include "utils/operations/operations_run.h"

#include <stdexcept>

#include "utils/contacts/contact_export.h"
#include "utils/contacts/tag_export.h"
#include "utils/core/utf8.h"
#include "utils/moments/album_collect.h"
#include "utils/moments/moments_database.h"
#include "utils/moments/selected_collect.h"
#include "utils/settings/setting_keys.h"
#include "utils/settings/settings_table.h"
#include "utils/wordpress/wordpress_publisher.h"

namespace korvane::operations {

namespace {

const char* const kWordpressStep = "发布到WordPress";

void require(bool present, const char* what) {
    if (!present) throw std::runtime_error(std::string(what) + "尚未接入，无法执行");
}

// The status bar's line for the run: the step under way and, where known, its progress.
void report_step(const flow::FlowContext& context, const std::string& doing, long done = -1, long total = -1) {
    context.status({flow::Activity::Operations, flow::RunStatus::State::Running, doing, done, total});
}

std::vector<std::string> image_list(const std::string& paths) {
    std::vector<std::string> out;
    for (std::string& piece : utf8::split(paths, ","))
        if (!piece.empty()) out.push_back(std::move(piece));
    return out;
}

// The WordPress step; false when the run ends in it.
bool publish_to_wordpress(flow::FlowContext& context, const OperationsSteps& steps) {
    const LiveSettings& s = context.settings;
    if (!settings::keys::wordpress.read(s)) return true;
    std::vector<std::string> missing;
    if (settings::keys::wordpress_username.read(s).empty()) missing.push_back("用户名");
    if (settings::keys::wordpress_password.read(s).empty()) missing.push_back("密码");
    if (settings::keys::wordpress_api.read(s).empty()) missing.push_back("API 地址");
    if (!missing.empty()) {
        std::string what;
        for (const std::string& m : missing) what += (what.empty() ? "" : "、") + m;
        context.log("❌ 已勾选启用API发布，但 WordPress " + what + "为空，未发布");
        context.failed_steps.push_back(kWordpressStep);
        return true;
    }
    context.log("检查到WordPress相关字段，准备读取Excel数据");
    std::shared_ptr<wordpress::HttpClient> http = steps.http;
    if (!http) http = std::make_shared<wordpress::CurlHttpClient>();
    moments::MomentsDatabase database(settings::keys::circle_database.read(s), context.clock());
    database.report_failures_to(context.log_sink);
    wordpress::WordpressPublisher publisher(context, *http, database);
    const std::int64_t passes = settings::keys::post_mounts.read(s);
    bool refused = false;
    for (std::int64_t pass = 0; pass < passes; ++pass) {
        if (context.stopped_with_line()) return false;
        report_step(context, "发布到WordPress", static_cast<long>(pass), static_cast<long>(passes));
        const std::string path = database.database_path();
        const moments::MomentsPost post = database.read_one_post_from_excel(path, moments::kNotPublished, "");
        if (post.text.empty() || post.image_paths.empty() || post.publish_state != moments::kNotPublished) continue;
        context.log("开始往WordPress发文章..");
        switch (publisher.publish_wp_post(path, post.text, image_list(post.image_paths), post.key)) {
            case wordpress::PublishOutcome::stopped:
            case wordpress::PublishOutcome::address_refused:
                return false;
            case wordpress::PublishOutcome::refused:
                refused = true;
                break;
            case wordpress::PublishOutcome::published:
                break;
        }
    }
    if (refused) context.failed_steps.push_back(kWordpressStep);
    return true;
}

}  // namespace

OperationsSteps standard_operations() {
    OperationsSteps steps;
    steps.collect_friend_circle = [](flow::FlowContext& context, const std::string& target, int pages) {
        return moments::collect_friend_circle(context, target, pages).has_value();
    };
    steps.collect_selected_friend_circle = [](flow::FlowContext& context) {
        return moments::collect_selected_friend_circle(context);
    };
    steps.export_contact_tags = [](flow::FlowContext& c) { return contacts::export_contact_tags(c, c.served_window); };
    steps.export_contact_list = [](flow::FlowContext& c) { return contacts::export_contact_list(c, c.served_window); };
    return steps;
}

namespace {

// A step that drives the client is one unit of the desktop lease. A stop while waiting for the
// lease ends the run as a stop inside the step does.
template <class Step>
bool leased(flow::FlowContext& context, Step&& step) {
    const auto unit = context.lease_unit();
    if (!unit) {
        context.log(flow::kStoppedLine);
        return false;
    }
    return step();
}

}  // namespace

namespace {
// "✅ 朋友圈采集完成：3 条，6 张图片": what the operator finds in the Moments table afterwards.
std::string collected_line(const std::string& what, const flow::FlowContext::Collected& collected) {
    return "✅ " + what + "：" + std::to_string(collected.posts) + " 条，" + std::to_string(collected.pictures) +
           " 张图片";
}
}  // namespace

bool run_operations(flow::FlowContext& context, const OperationsSteps& steps) {
    const LiveSettings& s = context.settings;
    if (settings::keys::collect_data.read(s)) {
        if (settings::keys::collect_selected_circle.read(s))
            context.log("⚠️ 同时勾选了采集朋友圈和采集指定朋友圈，只执行采集朋友圈");
        context.log("开始收集朋友圈数据");
        report_step(context, "采集朋友圈");
        require(static_cast<bool>(steps.collect_friend_circle), "朋友圈采集");
        bool collected = false;
        if (!leased(context, [&] {
                collected = steps.collect_friend_circle(context, settings::keys::collect_object.read(s),
                                                        static_cast<int>(settings::keys::collect_mount.read(s)));
                return true;
            }))
            return false;
        // A stop noticed by the step's searches ends the run here, not with a claim of success.
        if (context.stopped_with_line()) return false;
        if (collected) {
            context.log("朋友圈数据收集完成");
            context.log(collected_line("朋友圈采集完成", context.collected));
        } else {
            context.log("❌ 朋友圈数据收集失败");
            context.failed_steps.push_back("采集朋友圈");
        }
    } else if (settings::keys::collect_selected_circle.read(s)) {
        context.log("「采集指定朋友圈」，确保要采集的朋友圈头像完整显示在第一条");
        report_step(context, "采集指定朋友圈");
        require(static_cast<bool>(steps.collect_selected_friend_circle), "指定朋友圈采集");
        bool collected = false;
        if (!leased(context, [&] {
                collected = steps.collect_selected_friend_circle(context);
                return true;
            }))
            return false;
        if (context.stopped_with_line()) return false;
        if (collected) {
            context.log(collected_line("指定朋友圈采集完成", context.collected));
        } else {
            context.log("❌ 指定朋友圈采集失败");
            context.failed_steps.push_back("采集指定朋友圈");
        }
    }
    if (settings::keys::collect_contacts.read(s)) {
        if (settings::keys::export_contact_tags.read(s)) {
            context.log("导出联系人标签...");
            report_step(context, "导出联系人标签");
            require(static_cast<bool>(steps.export_contact_tags), "联系人标签导出");
            if (!leased(context, [&] { return steps.export_contact_tags(context); })) return false;
        }
        if (settings::keys::export_contact_list.read(s)) {
            context.log("获取好友...");
            report_step(context, "导出好友");
            require(static_cast<bool>(steps.export_contact_list), "好友导出");
            if (!leased(context, [&] { return steps.export_contact_list(context); })) return false;
        }
    }
    return publish_to_wordpress(context, steps);
}

}  // namespace korvane::operations
