// Publishing to a real WordPress site: the one scripts/wordpress-local.sh installs on
// 127.0.0.1 (the CI stage .ci/stages/wordpress.sh runs it), or any site the environment names
// with KORVANE_WP_API (the posts endpoint), KORVANE_WP_USER and KORVANE_WP_PASSWORD (an
// application password). Without them the test is skipped with the reason.

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <nlohmann/json.hpp>

#include "platform/memory/memory_desktop.h"
#include "platform/png_writer.h"
#include "python_oracle.h"
#include "utils/formats/xlsx.h"
#include "utils/moments/md5.h"
#include "utils/wordpress/wordpress_publisher.h"

namespace korvane::wordpress {
namespace {

std::string env(const char* name) {
    const char* value = std::getenv(name);
    return value ? value : "";
}

std::vector<std::uint8_t> picture(std::uint8_t red) {
    std::vector<std::uint8_t> pixels(16 * 16 * 3, 0);
    for (std::size_t i = 0; i < pixels.size(); i += 3) pixels[i] = red;
    return pixels;
}

TEST(RealWordpress, APostWithTwoImagesIsStoredAndServedBack) {
    const std::string api = env("KORVANE_WP_API");
    if (api.empty() || env("KORVANE_WP_USER").empty() || env("KORVANE_WP_PASSWORD").empty())
        GTEST_SKIP() << "no WordPress site: set KORVANE_WP_API, KORVANE_WP_USER and KORVANE_WP_PASSWORD "
                        "(scripts/wordpress-local.sh prints them for a local one)";

    testing::TempDir dir;
    const std::string summer = dir.file("夏天.png");
    const std::string beach = dir.file("beach.png");
    ASSERT_TRUE(platform::write_png_rgb(summer, 16, 16, picture(200)));
    ASSERT_TRUE(platform::write_png_rgb(beach, 16, 16, picture(20)));
    const std::string text = "Korvane 测试文章 " + moments::md5_hex(dir.path().string()).substr(0, 8);
    const std::string database = dir.file("db.xlsx");
    formats::write_xlsx(database, formats::single_sheet_workbook(
                                      "Sheet1", {{"日期时间", "微信号", "内容", "图片路径", "发文状态", "跟圈状态", "key"},
                                                 {"", "", text, "", "未发布", "", moments::post_key(text)}}));

    LiveSettings settings;
    settings.set_text("wordpress_api", api);
    settings.set_text("wordpress_username", env("KORVANE_WP_USER"));
    settings.set_text("wordpress_password", env("KORVANE_WP_PASSWORD"));
    platform::VirtualClock clock;
    platform::memory::MemoryDesktop desktop(clock);
    std::atomic<bool> stop{false};
    std::vector<std::string> log, console;
    flow::FlowContext context(
        desktop, settings, stop, [&](const std::string& l) { log.push_back(l); }, {},
        [&](const std::string& l) { console.push_back(l); });
    CurlHttpClient http;
    moments::MomentsDatabase db(database, clock);
    WordpressPublisher publisher(context, http, db);
    ASSERT_EQ(publisher.publish_wp_post(database, text, {summer, beach}, moments::post_key(text)),
              PublishOutcome::published);
    EXPECT_NE(db.read_rows(database).at(1).at(4), "未发布");

    // Read everything back through the REST API.
    const auto get = [&](const std::string& url) {
        HttpRequest r;
        r.url = url;
        r.user = env("KORVANE_WP_USER");
        r.password = env("KORVANE_WP_PASSWORD");
        return http.send(r);
    };
    const auto endpoints = derive_endpoints(api);
    ASSERT_TRUE(endpoints);
    const HttpResponse posts = get(api + "?per_page=5&context=edit");
    ASSERT_EQ(posts.status, 200) << posts.body;
    nlohmann::json article;
    for (const auto& p : nlohmann::json::parse(posts.body))
        if (p["title"]["raw"] == text) article = p;
    ASSERT_FALSE(article.is_null()) << "article not found";
    EXPECT_EQ(article["status"], "publish");
    const std::string content = article["content"]["raw"];
    EXPECT_EQ(content.rfind(text, 0), 0u) << content;

    const HttpResponse media = get(endpoints->media + "?per_page=2&orderby=id&order=desc");
    ASSERT_EQ(media.status, 200) << media.body;
    const auto items = nlohmann::json::parse(media.body);
    ASSERT_EQ(items.size(), 2u);
    for (const auto& item : items) {
        const std::string url = item["source_url"];
        EXPECT_NE(content.find("<p><img src=\"" + url + "\"/></p>"), std::string::npos) << url;
        const HttpResponse image = get(url);
        EXPECT_EQ(image.status, 200) << url;
        EXPECT_EQ(image.body.substr(1, 3), "PNG") << url;
        // What the site made of each name: printed for the record.
        std::cout << "stored: title=" << item["title"]["rendered"] << " file=" << item["media_details"]["file"]
                  << " url=" << url << "\n";
    }
}

}  // namespace
}  // namespace korvane::wordpress
