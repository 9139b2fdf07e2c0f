#pragma once
// A small WordPress REST site on 127.0.0.1 for tests: media uploads, media look-ups and post
// creation, with answers a test can script (failed uploads, odd bodies, a refused article).
// Every request is recorded as it arrived.

#include <httplib.h>

#include <atomic>
#include <chrono>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace korvane::testing {

struct RecordedRequest {
    std::string method;
    std::string path;
    std::string title;  // the decoded query parameter "title"
    std::map<std::string, std::string> headers;
    std::string body;
};

class FakeWordpress {
public:
    struct Media {
        std::string file_name;
        std::string bytes;
    };

    FakeWordpress() {
        server_.Post("/wp-json/wp/v2/media", [this](const httplib::Request& req, httplib::Response& res) {
            upload(req, res);
        });
        server_.Get(R"(/wp-json/wp/v2/media/(\d+))", [this](const httplib::Request& req, httplib::Response& res) {
            record(req);
            std::lock_guard<std::mutex> lock(mutex_);
            const auto it = media_.find(std::stoi(req.matches[1]));
            if (it == media_.end()) {
                res.status = 404;
                res.set_content(R"({"code":"rest_post_invalid_id"})", "application/json");
                return;
            }
            nlohmann::json item{{"id", it->first}, {"source_url", url_of(it->second.file_name)}};
            res.status = 200;
            res.set_content(item.dump(), "application/json");
        });
        server_.Post("/wp-json/wp/v2/posts", [this](const httplib::Request& req, httplib::Response& res) {
            record(req);
            std::lock_guard<std::mutex> lock(mutex_);
            res.status = post_status;
            if (post_status == 201) {
                articles.push_back(req.body);
                res.set_content(R"({"id":7,"status":"publish"})", "application/json");
            } else {
                res.set_content(R"({"code":"rest_cannot_create","message":"Sorry, you are not allowed."})",
                                "application/json");
            }
        });
        port_ = server_.bind_to_any_port("127.0.0.1");
        thread_ = std::thread([this] { server_.listen_after_bind(); });
        while (!server_.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    ~FakeWordpress() {
        server_.stop();
        thread_.join();
    }
    FakeWordpress(const FakeWordpress&) = delete;
    FakeWordpress& operator=(const FakeWordpress&) = delete;

    std::string base() const { return "http://127.0.0.1:" + std::to_string(port_); }
    std::string posts_endpoint() const { return base() + "/wp-json/wp/v2/posts"; }
    std::string url_of(const std::string& file_name) const { return base() + "/wp-content/uploads/" + file_name; }

    std::vector<RecordedRequest> requests() const {
        std::lock_guard<std::mutex> lock(mutex_);
        return requests_;
    }
    std::map<int, Media> media() const {
        std::lock_guard<std::mutex> lock(mutex_);
        return media_;
    }

    // Scripted answers, set before the requests they shape. Each upload first takes the next
    // status of upload_statuses (an error body goes with it); an empty queue stores the image.
    std::deque<int> upload_statuses;
    // When set, a stored image is answered 201 with this body instead of the media item.
    std::optional<std::string> upload_body;
    // Called after each upload was answered.
    std::function<void()> after_upload;
    int post_status = 201;
    std::vector<std::string> articles;  // bodies of created articles

private:
    void record(const httplib::Request& req) {
        RecordedRequest r{req.method, req.path, req.has_param("title") ? req.get_param_value("title") : "", {},
                          req.body};
        for (const auto& [name, value] : req.headers) r.headers[name] = value;  // values arrive decoded
        std::lock_guard<std::mutex> lock(mutex_);
        requests_.push_back(std::move(r));
    }
    void upload(const httplib::Request& req, httplib::Response& res) {
        record(req);
        {
            std::lock_guard<std::mutex> lock(mutex_);
            if (!upload_statuses.empty()) {
                res.status = upload_statuses.front();
                upload_statuses.pop_front();
                res.set_content(R"({"code":"rest_upload_unknown_error"})", "application/json");
            } else if (upload_body) {
                res.status = 201;
                res.set_content(*upload_body, "application/json");
            } else {
                const int id = next_id_++;
                std::string name = req.get_header_value("Content-Disposition");
                name = name.substr(name.find('=') + 1);
                media_[id] = Media{name, req.body};
                nlohmann::json item{{"id", id}, {"guid", {{"rendered", url_of(name)}}}};
                res.status = 201;
                res.set_content(item.dump(), "application/json");
            }
        }
        if (after_upload) after_upload();
    }

    httplib::Server server_;
    int port_ = 0;
    std::thread thread_;
    mutable std::mutex mutex_;
    std::vector<RecordedRequest> requests_;
    std::map<int, Media> media_;
    int next_id_ = 41;
};

}  // namespace korvane::testing
