#include "utils/wordpress/wordpress_publisher.h"

#include <cstdio>
#include <nlohmann/json.hpp>

#include "utils/core/utf8.h"
#include "utils/flow/retry.h"
#include "utils/formats/file_io.h"
#include "utils/settings/setting_keys.h"
#include "utils/settings/settings_table.h"

namespace korvane::wordpress {

namespace {

using Json = nlohmann::ordered_json;

constexpr int kUploadRetries = 3;
constexpr double kUploadRetryWait = 2.0;

std::string json_text(const Json& value) { return value.is_string() ? value.get<std::string>() : value.dump(); }

std::string two_digits(int n) {
    char text[8];
    std::snprintf(text, sizeof text, "%02d", n);
    return text;
}

std::string stamp(const platform::LocalTime& t) {
    return std::to_string(t.year) + "-" + two_digits(t.month) + "-" + two_digits(t.day) + " " + two_digits(t.hour) +
           ":" + two_digits(t.minute);
}

// The host of an http(s) address, without port or brackets.
std::string host_of(const std::string& url) {
    const std::size_t start = url.find("://") + 3;
    std::size_t end = url.find('/', start);
    std::string authority = url.substr(start, end == std::string::npos ? std::string::npos : end - start);
    if (const std::size_t at = authority.rfind('@'); at != std::string::npos) authority = authority.substr(at + 1);
    if (!authority.empty() && authority.front() == '[') return authority.substr(1, authority.find(']') - 1);
    return authority.substr(0, authority.find(':'));
}

bool is_this_machine(const std::string& host) {
    return host == "localhost" || host == "::1" || host.rfind("127.", 0) == 0;
}

std::string last_component(const std::string& path) {
    const std::size_t slash = path.find_last_of("/\\");
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace

std::optional<WordpressEndpoints> derive_endpoints(const std::string& posts_url) {
    const std::size_t scheme_end = posts_url.find("://");
    if (scheme_end == std::string::npos) return std::nullopt;
    const std::string scheme = posts_url.substr(0, scheme_end);
    if (scheme != "http" && scheme != "https") return std::nullopt;
    if (posts_url.find_first_of("?#") != std::string::npos) return std::nullopt;
    const std::size_t path_start = posts_url.find('/', scheme_end + 3);
    if (path_start == std::string::npos) return std::nullopt;
    static const std::string kSegment = "/posts";
    // The collection's address is written with or without its closing slash.
    const std::string trimmed =
        posts_url.size() > path_start + 1 && posts_url.back() == '/' ? posts_url.substr(0, posts_url.size() - 1) : posts_url;
    if (trimmed.size() < path_start + kSegment.size() ||
        trimmed.compare(trimmed.size() - kSegment.size(), kSegment.size(), kSegment) != 0)
        return std::nullopt;
    const std::string base = trimmed.substr(0, trimmed.size() - kSegment.size());
    return WordpressEndpoints{posts_url, base + "/media"};
}

std::string percent_encode(const std::string& text) {
    static const char* kHex = "0123456789ABCDEF";
    std::string out;
    for (const char ch : text) {
        const auto b = static_cast<unsigned char>(ch);
        const bool keep = (b >= 'A' && b <= 'Z') || (b >= 'a' && b <= 'z') || (b >= '0' && b <= '9') || b == '_' ||
                          b == '.' || b == '-' || b == '~' || b == '/';
        if (keep) {
            out += ch;
        } else {
            out += '%';
            out += kHex[b >> 4];
            out += kHex[b & 0x0F];
        }
    }
    return out;
}

std::string media_title(const std::string& file_name) {
    const std::size_t dot = file_name.rfind('.');
    return utf8::substr(dot == std::string::npos ? file_name : file_name.substr(0, dot), 0, 50);
}

std::string article_json(const std::string& post_text, const std::string& body) {
    Json article;
    article["title"] = utf8::substr(post_text, 0, 60);
    article["content"] = body;
    article["status"] = "publish";
    // ensure_ascii: \uXXXX escapes, surrogate pairs beyond U+FFFF; ill-formed bytes become U+FFFD.
    return article.dump(-1, ' ', true, Json::error_handler_t::replace);
}

WordpressPublisher::WordpressPublisher(const flow::FlowContext& context, HttpClient& http,
                                       moments::MomentsDatabase& database)
    : context_(context), http_(http), database_(database) {}

bool WordpressPublisher::read_site() {
    const std::optional<WordpressEndpoints> endpoints = derive_endpoints(settings::keys::wordpress_api.read(context_.settings));
    if (!endpoints) return false;
    endpoints_ = *endpoints;
    user_ = settings::keys::wordpress_username.read(context_.settings);
    password_ = settings::keys::wordpress_password.read(context_.settings);
    const std::string host = host_of(endpoints_.posts);
    if (endpoints_.posts.rfind("http://", 0) == 0 && !is_this_machine(host) && !warned_plain_http_) {
        warned_plain_http_ = true;
        context_.log("⚠️ WordPress 地址使用 http：用户名和密码将以明文发送到 " + host + "，建议改用 https");
    }
    return true;
}

HttpRequest WordpressPublisher::request(const std::string& method, const std::string& url) const {
    HttpRequest r;
    r.method = method;
    r.url = url;
    r.user = user_;
    r.password = password_;
    return r;
}

std::optional<std::string> WordpressPublisher::upload_image_to_wp(const std::string& image_path) {
    context_.console(image_path);
    HttpRequest upload = request("POST", "");
    upload.body = formats::read_file(image_path);
    const std::string file_name = last_component(image_path);
    upload.url = endpoints_.media + "?title=" + percent_encode(media_title(file_name));
    upload.headers = {{"Content-Type", "image/jpg"},
                      {"Content-Disposition", "attachment; filename=" + percent_encode(file_name)}};

    HttpResponse response;
    int sends = 0;
    flow::retry_times(context_.clock(), kUploadRetries + 1, kUploadRetryWait, nullptr, [&] {
        response = http_.send(upload);
        if (response.status == 201) return true;
        if (sends++ < kUploadRetries)
            context_.log("图片上传失败，状态码: " + std::to_string(response.status) + ", 错误信息: " + response.body);
        return false;
    });

    const Json parsed = Json::parse(response.body, nullptr, false);
    if (parsed.is_discarded()) {
        context_.console("无法解析响应为 JSON 格式: " + response.body);
        return std::nullopt;
    }
    if (parsed.is_object() && parsed.contains("guid") && parsed["guid"].is_object() &&
        parsed["guid"].contains("rendered") && parsed.contains("id") && !parsed["id"].is_null()) {
        const std::string id = json_text(parsed["id"]);
        context_.console(id + " " + json_text(parsed["guid"]["rendered"]));
        return id;
    }
    context_.console("响应数据不包含预期的 'guid' 字段: " + parsed.dump());
    return std::nullopt;
}

std::optional<std::string> WordpressPublisher::get_wp_image_url(const std::string& media_id) {
    const HttpResponse response = http_.send(request("GET", endpoints_.media_item(percent_encode(media_id))));
    if (response.status != 200) {
        context_.console("请求失败，状态码: " + std::to_string(response.status));
        return std::nullopt;
    }
    const Json parsed = Json::parse(response.body);  // not JSON: the run's catch-all reports it
    if (parsed.is_object() && parsed.contains("source_url") && parsed["source_url"].is_string())
        return parsed["source_url"].get<std::string>();
    context_.console("图片URL未找到");
    return std::nullopt;
}

PublishOutcome WordpressPublisher::publish_wp_post(const std::string& workbook_path, const std::string& text,
                                                   const std::vector<std::string>& image_paths,
                                                   const std::string& key) {
    if (!read_site()) {
        context_.log(kRefusedAddressLine);
        return PublishOutcome::address_refused;
    }
    std::string body = text;
    for (const std::string& path : image_paths) {
        if (context_.stopped_with_line()) return PublishOutcome::stopped;
        const std::optional<std::string> id = upload_image_to_wp(path);
        if (!id) {
            context_.log("❌ 图片上传失败，未放入文章: " + path);
            continue;
        }
        context_.log("上传图片" + *id + ": " + path);
        if (const std::optional<std::string> url = get_wp_image_url(*id)) {
            body += "<p><img src=\"" + *url + "\"/></p>";
            context_.console("上传图片成功，URL: " + *url);
        } else {
            context_.log("❌ 图片地址获取失败，未放入文章: " + path);
        }
    }

    HttpRequest create = request("POST", endpoints_.posts);
    create.headers = {{"Content-Type", "application/json"}};
    create.body = article_json(text, body);
    const HttpResponse response = http_.send(create);
    if (response.status != 201) {
        const bool credentials = response.status == 401 || response.status == 403;
        context_.log("❌ 文章发布失败，状态码: " + std::to_string(response.status) +
                     (credentials ? "（用户名或密码不对，或该用户不能发文）" : "") + ", 错误信息: " +
                     utf8::substr(response.body, 0, 300));
        return PublishOutcome::refused;
    }
    context_.log("文章 '" + body + "' 发布成功！");
    database_.update_excel_status(key, moments::kPublishHeader, stamp(context_.clock().local_now()), workbook_path);
    return PublishOutcome::published;
}

}  // namespace korvane::wordpress
