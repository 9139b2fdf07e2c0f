#include "utils/wordpress/wordpress_publisher.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>

#include "fake_wordpress.h"
#include "raw_http_peer.h"
#include "platform/memory/memory_desktop.h"
#include "python_oracle.h"
#include "utils/formats/file_io.h"
#include "utils/moments/md5.h"

namespace korvane::wordpress {
namespace {

using testing::FakeWordpress;

TEST(WordpressEndpoints, OnlyTheFinalPostsSegmentIsReplaced) {
    struct Case {
        std::string posts;
        std::string media;  // empty: refused
    };
    const std::vector<Case> cases = {
        {"https://blog.example.com/wp-json/wp/v2/posts", "https://blog.example.com/wp-json/wp/v2/media"},
        {"http://127.0.0.1:8080/wp-json/wp/v2/posts", "http://127.0.0.1:8080/wp-json/wp/v2/media"},
        // A host or folder named after posts stays where it is.
        {"https://posts.example.com/wp-json/wp/v2/posts", "https://posts.example.com/wp-json/wp/v2/media"},
        {"https://example.com/posts/wp-json/wp/v2/posts", "https://example.com/posts/wp-json/wp/v2/media"},
        // The collection's closing slash is taken.
        {"https://example.com/wp-json/wp/v2/posts/", "https://example.com/wp-json/wp/v2/media"},
        // Refused: the address does not end in the posts segment.
        {"https://example.com/wp-json/wp/v2/posts//", ""},
        {"https://example.com/", ""},
        {"https://example.com/wp-json/wp/v2/myposts", ""},
        {"https://example.com/?rest_route=/wp/v2/posts", ""},
        {"https://example.com/wp-json/wp/v2/posts?x=posts", ""},
        {"https://example.com/wp-json/wp/v2/posts#top", ""},
        {"https://posts.example.com", ""},
        {"ftp://example.com/wp-json/wp/v2/posts", ""},
        {"/wp-json/wp/v2/posts", ""},
        {"", ""},
    };
    for (const Case& c : cases) {
        const auto endpoints = derive_endpoints(c.posts);
        if (c.media.empty()) {
            EXPECT_FALSE(endpoints) << c.posts;
            continue;
        }
        ASSERT_TRUE(endpoints) << c.posts;
        EXPECT_EQ(endpoints->posts, c.posts);
        EXPECT_EQ(endpoints->media, c.media);
        EXPECT_EQ(endpoints->media_item("42"), c.media + "/42");
    }
}

TEST(WordpressText, TitlesAndEncodedNames) {
    EXPECT_EQ(percent_encode("夏天.jpeg"), "%E5%A4%8F%E5%A4%A9.jpeg");
    EXPECT_EQ(percent_encode("a b+c&d=e/f_g-h~i.j"), "a%20b%2Bc%26d%3De/f_g-h~i.j");
    EXPECT_EQ(media_title("夏天.jpeg"), "夏天");
    EXPECT_EQ(media_title("archive.tar.gz"), "archive.tar");
    EXPECT_EQ(media_title("README"), "README");
    const std::string sixty = std::string(30, 'a') + [] {
        std::string s;
        for (int i = 0; i < 30; ++i) s += "图";
        return s;
    }();
    std::string fifty = std::string(30, 'a');
    for (int i = 0; i < 20; ++i) fifty += "图";
    EXPECT_EQ(media_title(sixty + ".png"), fifty);
}

TEST(WordpressText, ArticleJsonEscapesEveryNonAsciiCharacter) {
    // 100 characters: the title keeps the first 60, the content all of them.
    std::string text;
    for (int i = 0; i < 50; ++i) text += "夏a";
    const std::string json = article_json(text, text + "<p>\"q\"</p>");
    std::string title, content;
    for (int i = 0; i < 30; ++i) title += "\\u590fa";
    for (int i = 0; i < 50; ++i) content += "\\u590fa";
    EXPECT_EQ(json, "{\"title\":\"" + title + "\",\"content\":\"" + content +
                        "<p>\\\"q\\\"</p>\",\"status\":\"publish\"}");
    // Beyond U+FFFF: a surrogate pair; control characters escaped, "/" left alone.
    EXPECT_EQ(article_json("😀\n/", "é"),
              "{\"title\":\"\\ud83d\\ude00\\n/\",\"content\":\"\\u00e9\",\"status\":\"publish\"}");
}

// The publisher against the fake site, with a Moments database holding one unpublished post.
class WordpressPublisherTest : public ::testing::Test {
protected:
    void SetUp() override {
        database_path_ = dir_.file("朋友圈数据库文件.xlsx");
        formats::write_xlsx(database_path_,
                            formats::single_sheet_workbook(
                                "Sheet1", {{"日期时间", "微信号", "内容", "图片路径", "发文状态", "跟圈状态", "unique_key"},
                                           {"2024-03-01 08:00", "小王", kText, "", "未发布", "未跟圈", kKey}}));
        settings_.set_text("wordpress_api", site_.posts_endpoint());
        settings_.set_text("wordpress_username", "editor");
        settings_.set_text("wordpress_password", kPassword);
        clock_.set_local_time({2024, 3, 5, 14, 7, 0, 0, 2});
    }
    void TearDown() override {
        // Whatever happened, neither the password nor the Authorization value was written out.
        const std::string basic = "ZWRpdG9yOnMzY3JldCBwYXNz";  // base64 of "editor:s3cret pass"
        for (const std::string& line : all_lines()) {
            EXPECT_EQ(line.find(kPassword), std::string::npos) << line;
            EXPECT_EQ(line.find(basic), std::string::npos) << line;
        }
    }
    std::string image(const std::string& name) { return image(name, kJpeg); }
    std::string image(const std::string& name, const std::string& bytes) {
        const std::string path = dir_.file(name);
        testing::write_bytes(path, bytes);
        return path;
    }
    PublishOutcome publish(const std::vector<std::string>& images) {
        moments::MomentsDatabase db(database_path_, clock_);
        CurlHttpClient http(HttpTimeouts{2, 10});
        WordpressPublisher publisher(context_, http, db);
        return publisher.publish_wp_post(database_path_, kText, images, kKey);
    }
    std::string publish_state() {
        return moments::MomentsDatabase(database_path_, clock_).read_rows(database_path_).at(1).at(4);
    }
    std::vector<std::string> all_lines() const {
        std::vector<std::string> lines = log_;
        for (const std::string& c : console_) lines.push_back(c);
        return lines;
    }
    bool logged(const std::string& line) const { return std::count(log_.begin(), log_.end(), line) > 0; }
    bool console_has(const std::string& line) const {
        return std::count(console_.begin(), console_.end(), line) > 0;
    }
    std::vector<testing::RecordedRequest> requests_to(const std::string& path_start) const {
        std::vector<testing::RecordedRequest> out;
        for (const auto& r : site_.requests())
            if (r.path.rfind(path_start, 0) == 0) out.push_back(r);
        return out;
    }

    static constexpr const char* kText = "春天来了，去公园走走";
    static constexpr const char* kPassword = "s3cret pass";
    const std::string kJpeg = std::string("\xFF\xD8jpeg bytes\x00\x01", 14);
    const std::string kKey = moments::post_key(kText);

    testing::TempDir dir_;
    std::string database_path_;
    FakeWordpress site_;
    LiveSettings settings_;
    platform::VirtualClock clock_;
    platform::memory::MemoryDesktop desktop_{clock_};
    std::atomic<bool> stop_{false};
    std::vector<std::string> log_, console_;
    flow::FlowContext context_{
        desktop_, settings_, stop_, [this](const std::string& l) { log_.push_back(l); }, {},
        [this](const std::string& l) { console_.push_back(l); }};
};

TEST_F(WordpressPublisherTest, ChineseNamedImageIsUploadedAndTheArticlePublishedAndStamped) {
    const std::string summer = image("夏天.jpeg");
    const std::string beach = image("beach.png", "PNG bytes");
    EXPECT_EQ(publish({summer, beach}), PublishOutcome::published);

    const auto uploads = requests_to("/wp-json/wp/v2/media");
    ASSERT_EQ(uploads.size(), 4u);  // two uploads, two look-ups
    EXPECT_EQ(uploads[0].method, "POST");
    EXPECT_EQ(uploads[0].title, "夏天");
    EXPECT_EQ(uploads[0].headers.at("Content-Type"), "image/jpg");
    EXPECT_EQ(uploads[0].body, kJpeg);
    EXPECT_EQ(uploads[0].headers.at("Authorization"), "Basic ZWRpdG9yOnMzY3JldCBwYXNz");
    EXPECT_EQ(uploads[1].method, "GET");
    EXPECT_EQ(uploads[1].path, "/wp-json/wp/v2/media/41");
    EXPECT_EQ(uploads[2].headers.at("Content-Type"), "image/jpg");  // a PNG too
    EXPECT_EQ(uploads[2].title, "beach");

    const std::string body = std::string(kText) + "<p><img src=\"" + site_.url_of("夏天.jpeg") +
                             "\"/></p><p><img src=\"" + site_.url_of("beach.png") + "\"/></p>";
    ASSERT_EQ(site_.articles.size(), 1u);
    EXPECT_EQ(site_.articles[0], article_json(kText, body));
    const auto posts = requests_to("/wp-json/wp/v2/posts");
    ASSERT_EQ(posts.size(), 1u);
    EXPECT_EQ(posts[0].headers.at("Content-Type"), "application/json");

    EXPECT_TRUE(logged("上传图片41: " + summer));
    EXPECT_TRUE(logged("上传图片42: " + beach));
    EXPECT_TRUE(logged("文章 '" + body + "' 发布成功！"));
    EXPECT_TRUE(console_has(summer));
    EXPECT_TRUE(console_has("41 " + site_.url_of("夏天.jpeg")));
    EXPECT_TRUE(console_has("上传图片成功，URL: " + site_.url_of("beach.png")));
    EXPECT_EQ(publish_state(), "2024-03-05 14:07");
}

// The fake site reads header values decoded; the bytes on the wire are checked here.
TEST_F(WordpressPublisherTest, UploadRequestOnTheWire) {
    testing::RawHttpPeer peer({{201, R"({"id":9,"guid":{"rendered":"g"}})"}, {404, "{}"}, {201, "{}"}});
    settings_.set_text("wordpress_api", peer.base() + "/wp/wp-json/wp/v2/posts");
    EXPECT_EQ(publish({image("夏天.jpeg")}), PublishOutcome::published);
    const std::vector<std::string> seen = peer.requests();
    ASSERT_EQ(seen.size(), 3u);
    const std::string& upload = seen[0];
    EXPECT_EQ(upload.rfind("POST /wp/wp-json/wp/v2/media?title=%E5%A4%8F%E5%A4%A9 HTTP/1.1\r\n", 0), 0u) << upload;
    EXPECT_NE(upload.find("\r\nContent-Disposition: attachment; filename=%E5%A4%8F%E5%A4%A9.jpeg\r\n"),
              std::string::npos);
    EXPECT_NE(upload.find("\r\nContent-Type: image/jpg\r\n"), std::string::npos);
    EXPECT_NE(upload.find("\r\nAuthorization: Basic ZWRpdG9yOnMzY3JldCBwYXNz\r\n"), std::string::npos);
    EXPECT_EQ(upload.substr(upload.size() - kJpeg.size()), kJpeg);
    EXPECT_EQ(seen[1].rfind("GET /wp/wp-json/wp/v2/media/9 HTTP/1.1\r\n", 0), 0u);
    EXPECT_TRUE(console_has("请求失败，状态码: 404"));
    EXPECT_TRUE(logged("❌ 图片地址获取失败，未放入文章: " + image("夏天.jpeg")));
    EXPECT_EQ(seen[2].rfind("POST /wp/wp-json/wp/v2/posts HTTP/1.1\r\n", 0), 0u);
    EXPECT_EQ(seen[2].substr(seen[2].find("\r\n\r\n") + 4), article_json(kText, kText));
}

TEST_F(WordpressPublisherTest, AnImageRefusedFourTimesIsLeftOutOfTheArticle) {
    site_.upload_statuses = {500, 500, 500, 500};
    const std::string summer = image("夏天.jpeg");
    EXPECT_EQ(publish({summer}), PublishOutcome::published);

    EXPECT_EQ(requests_to("/wp-json/wp/v2/media").size(), 4u);
    const std::string failure = R"(图片上传失败，状态码: 500, 错误信息: {"code":"rest_upload_unknown_error"})";
    EXPECT_EQ(std::count(log_.begin(), log_.end(), failure), 3);
    EXPECT_EQ(clock_.slept_seconds(), 6.0);
    EXPECT_TRUE(logged("❌ 图片上传失败，未放入文章: " + summer));
    EXPECT_FALSE(logged("上传图片: " + summer));
    ASSERT_EQ(site_.articles.size(), 1u);
    EXPECT_EQ(site_.articles[0], article_json(kText, kText));
    EXPECT_EQ(publish_state(), "2024-03-05 14:07");
}

TEST_F(WordpressPublisherTest, OddUploadAnswersGiveNoImage) {
    struct Case {
        std::string body;
        std::string console;
    };
    const std::vector<Case> cases = {
        {R"({"id":5,"source_url":"x"})", R"(响应数据不包含预期的 'guid' 字段: {"id":5,"source_url":"x"})"},
        {"<html>busy</html>", "无法解析响应为 JSON 格式: <html>busy</html>"},
        {R"({"id":5,"guid":"plain"})", R"(响应数据不包含预期的 'guid' 字段: {"id":5,"guid":"plain"})"},
    };
    for (const Case& c : cases) {
        site_.upload_body = c.body;
        console_.clear();
        const std::string path = image("a.jpg");
        EXPECT_EQ(publish({path}), PublishOutcome::published) << c.body;
        EXPECT_TRUE(console_has(c.console)) << c.body;
        EXPECT_TRUE(logged("❌ 图片上传失败，未放入文章: " + path));
        EXPECT_EQ(site_.articles.back(), article_json(kText, kText));
    }
    EXPECT_EQ(requests_to("/wp-json/wp/v2/media/").size(), 0u);  // no look-up without an ID
}

TEST_F(WordpressPublisherTest, RefusedArticleLeavesThePostUnpublished) {
    site_.post_status = 401;
    EXPECT_EQ(publish({image("a.jpg")}), PublishOutcome::refused);
    EXPECT_TRUE(logged(
        R"(❌ 文章发布失败，状态码: 401（用户名或密码不对，或该用户不能发文）, 错误信息: {"code":"rest_cannot_create","message":"Sorry, you are not allowed."})"));
    EXPECT_EQ(publish_state(), "未发布");
}

TEST_F(WordpressPublisherTest, StopBetweenImagesCreatesNoArticle) {
    site_.after_upload = [this] { stop_.store(true); };
    EXPECT_EQ(publish({image("a.jpg"), image("b.jpg")}), PublishOutcome::stopped);
    EXPECT_EQ(requests_to("/wp-json/wp/v2/media").size(), 2u);  // one upload and its look-up
    EXPECT_TRUE(requests_to("/wp-json/wp/v2/posts").empty());
    EXPECT_EQ(log_.back(), flow::kStoppedLine);
    EXPECT_EQ(publish_state(), "未发布");
}

TEST_F(WordpressPublisherTest, AnAddressThatIsNotAPostsEndpointSendsNothing) {
    for (const std::string& address : std::vector<std::string>{site_.base() + "/wp-json/wp/v2/posts?next=http://evil/posts",
                                       "http://posts.127.0.0.1.nip.io/wp-json/wp/v2/post"}) {
        settings_.set_text("wordpress_api", address);
        log_.clear();
        EXPECT_EQ(publish({image("a.jpg")}), PublishOutcome::address_refused);
        EXPECT_EQ(log_, std::vector<std::string>{kRefusedAddressLine});
    }
    EXPECT_TRUE(site_.requests().empty());
}

// Basic credentials in the clear to another machine: the operator is warned once per run.
TEST_F(WordpressPublisherTest, PlainHttpToAnotherHostIsWarnedOfOnce) {
    struct RefusingSite final : HttpClient {
        HttpResponse send(const HttpRequest&) override { return {401, "{}"}; }
    };
    struct Case {
        std::string address;
        std::vector<std::string> warnings;
    };
    const Case cases[] = {
        {"http://blog.example.com/wp-json/wp/v2/posts",
         {"⚠️ WordPress 地址使用 http：用户名和密码将以明文发送到 blog.example.com，建议改用 https"}},
        {"http://[2001:db8::1]:8080/wp/v2/posts",
         {"⚠️ WordPress 地址使用 http：用户名和密码将以明文发送到 2001:db8::1，建议改用 https"}},
        {"https://blog.example.com/wp-json/wp/v2/posts", {}},
        {"http://localhost:8080/wp-json/wp/v2/posts", {}},
        {"http://127.0.0.1/wp-json/wp/v2/posts/", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.address);
        settings_.set_text("wordpress_api", c.address);
        log_.clear();
        moments::MomentsDatabase db(database_path_, clock_);
        RefusingSite site;
        WordpressPublisher publisher(context_, site, db);
        for (int pass = 0; pass < 2; ++pass)
            EXPECT_EQ(publisher.publish_wp_post(database_path_, kText, {}, kKey), PublishOutcome::refused);
        std::vector<std::string> warnings;
        for (const auto& l : log_)
            if (l.rfind("⚠️ WordPress 地址使用 http", 0) == 0) warnings.push_back(l);
        EXPECT_EQ(warnings, c.warnings);
    }
}

TEST_F(WordpressPublisherTest, UnreachableSiteAndUnreadableImageThrow) {
    settings_.set_text("wordpress_api", "http://127.0.0.1:1/wp-json/wp/v2/posts");
    EXPECT_THROW(publish({}), HttpError);
    settings_.set_text("wordpress_api", site_.posts_endpoint());
    EXPECT_THROW(publish({dir_.file("missing.jpg")}), formats::FileError);
    EXPECT_TRUE(site_.requests().empty());
}

TEST(CurlHttpClient, ASiteThatStallsIsGivenUpAfterTheTotalTimeOut) {
    httplib::Server server;
    server.Get("/slow", [](const httplib::Request&, httplib::Response& res) {
        std::this_thread::sleep_for(std::chrono::milliseconds(2500));
        res.set_content("late", "text/plain");
    });
    const int port = server.bind_to_any_port("127.0.0.1");
    std::thread thread([&] { server.listen_after_bind(); });
    while (!server.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(2));

    CurlHttpClient http(HttpTimeouts{1, 1});
    HttpRequest request;
    request.url = "http://127.0.0.1:" + std::to_string(port) + "/slow";
    EXPECT_THROW(http.send(request), HttpError);
    server.stop();
    thread.join();
}

}  // namespace
}  // namespace korvane::wordpress
