#pragma once
// Publishing one Moments post as a WordPress article through the site's REST API: each image
// goes to the media library, its public URL is looked up, and the article (text, then the
// images) is created published; on success the post's "发文状态" is stamped with the time.

#include <optional>
#include <string>
#include <vector>

#include "utils/flow/flow_context.h"
#include "utils/moments/moments_database.h"
#include "utils/wordpress/http_client.h"

namespace korvane::wordpress {

// The media endpoints of a site, made from its posts endpoint by replacing the final path
// segment "posts" only. Anything else (a query, a fragment, another last segment) is refused:
// a blind text replacement could turn the host name into another host and send it the
// site's credentials.
struct WordpressEndpoints {
    std::string posts;
    std::string media;
    std::string media_item(const std::string& id) const { return media + "/" + id; }
};
std::optional<WordpressEndpoints> derive_endpoints(const std::string& posts_url);

// The log line for an address derive_endpoints refuses (the address itself is not shown:
// it may carry a user name and password).
inline constexpr const char* kRefusedAddressLine =
    "❌ WordPress 接口地址须以 “/wp-json/wp/v2/posts” 这样以 posts 结尾的路径结束（不带查询参数），已拒绝发布";

// UTF-8 bytes percent-encoded; letters, digits and "_.-~/" stay.
std::string percent_encode(const std::string& text);
// The media title of a file: the name without its last extension, its first 50 characters.
std::string media_title(const std::string& file_name);
// The article as JSON text: "title" (first 60 characters), "content", "status" = "publish",
// every non-ASCII character written as a \u escape.
std::string article_json(const std::string& post_text, const std::string& body);

enum class PublishOutcome {
    published,        // 201: the post is stamped
    refused,          // the site answered another status: the post stays "未发布"
    stopped,          // the stop flag ended it before the article was created
    address_refused,  // the configured address is not a posts endpoint: nothing was sent
};

class WordpressPublisher {
public:
    // Reads `wordpress_api`, `wordpress_username` and `wordpress_password` from the context's
    // settings at each publication.
    WordpressPublisher(const flow::FlowContext& context, HttpClient& http, moments::MomentsDatabase& database);

    PublishOutcome publish_wp_post(const std::string& workbook_path, const std::string& text,
                                   const std::vector<std::string>& image_paths, const std::string& key);
    // The new media item's ID, or nothing. An unreadable file throws FileError.
    std::optional<std::string> upload_image_to_wp(const std::string& image_path);
    // The public URL of a media item, or nothing. A 200 whose body is not JSON throws.
    std::optional<std::string> get_wp_image_url(const std::string& media_id);

private:
    // Refreshes the endpoints and credentials from the settings; false for a refused address.
    // Credentials bound for another machine over plain http are warned of once.
    bool read_site();
    HttpRequest request(const std::string& method, const std::string& url) const;

    const flow::FlowContext& context_;
    HttpClient& http_;
    moments::MomentsDatabase& database_;
    WordpressEndpoints endpoints_;
    std::string user_;
    std::string password_;
    bool warned_plain_http_ = false;
};

}  // namespace korvane::wordpress
