#include <curl/curl.h>

#include <memory>
#include <mutex>

#include "utils/wordpress/http_client.h"

namespace korvane::wordpress {

namespace {

void global_init_once() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

std::size_t append_body(char* data, std::size_t size, std::size_t count, void* target) {
    static_cast<std::string*>(target)->append(data, size * count);
    return size * count;
}

struct EasyDeleter {
    void operator()(CURL* c) const { curl_easy_cleanup(c); }
};
struct ListDeleter {
    void operator()(curl_slist* l) const { curl_slist_free_all(l); }
};

}  // namespace

CurlHttpClient::CurlHttpClient(HttpTimeouts timeouts) : timeouts_(timeouts) { global_init_once(); }

HttpResponse CurlHttpClient::send(const HttpRequest& request) {
    std::unique_ptr<CURL, EasyDeleter> easy(curl_easy_init());
    if (!easy) throw HttpError("libcurl could not start a request");
    CURL* c = easy.get();
    char error_text[CURL_ERROR_SIZE] = {0};
    HttpResponse response;

    curl_easy_setopt(c, CURLOPT_ERRORBUFFER, error_text);
    curl_easy_setopt(c, CURLOPT_URL, request.url.c_str());
    curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(c, CURLOPT_FOLLOWLOCATION, 0L);
    curl_easy_setopt(c, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(c, CURLOPT_SSL_VERIFYHOST, 2L);
    curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);  // worker threads: no SIGALRM for name look-ups
    curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT, timeouts_.connect_seconds);
    curl_easy_setopt(c, CURLOPT_TIMEOUT, timeouts_.total_seconds);
    curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, append_body);
    curl_easy_setopt(c, CURLOPT_WRITEDATA, &response.body);
    if (!request.user.empty() || !request.password.empty()) {
        curl_easy_setopt(c, CURLOPT_HTTPAUTH, static_cast<long>(CURLAUTH_BASIC));
        curl_easy_setopt(c, CURLOPT_USERNAME, request.user.c_str());
        curl_easy_setopt(c, CURLOPT_PASSWORD, request.password.c_str());
    }
    if (request.method == "POST") {
        curl_easy_setopt(c, CURLOPT_POST, 1L);
        curl_easy_setopt(c, CURLOPT_POSTFIELDS, request.body.data());
        curl_easy_setopt(c, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(request.body.size()));
    } else if (request.method == "GET") {
        curl_easy_setopt(c, CURLOPT_HTTPGET, 1L);
    } else {
        throw HttpError("unsupported HTTP method " + request.method);
    }

    curl_slist* raw_list = nullptr;
    for (const auto& [name, value] : request.headers) raw_list = curl_slist_append(raw_list, (name + ": " + value).c_str());
    // The whole body goes at once; no wait for a "100 Continue" the server may never send.
    raw_list = curl_slist_append(raw_list, "Expect:");
    std::unique_ptr<curl_slist, ListDeleter> headers(raw_list);
    curl_easy_setopt(c, CURLOPT_HTTPHEADER, headers.get());

    const CURLcode code = curl_easy_perform(c);
    if (code != CURLE_OK) {
        // The error text names the host or the TLS fault, never the request's headers.
        const std::string detail = error_text[0] != '\0' ? error_text : curl_easy_strerror(code);
        throw HttpError("HTTP 请求失败: " + detail);
    }
    curl_easy_getinfo(c, CURLINFO_RESPONSE_CODE, &response.status);
    return response;
}

}  // namespace korvane::wordpress
