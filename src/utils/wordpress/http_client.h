#pragma once
// The HTTP seam of WordPress publishing: one request in, status and body out. Production
// uses libcurl; tests put a server on 127.0.0.1 behind the same client.

#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace korvane::wordpress {

struct HttpRequest {
    std::string method = "GET";  // "GET" or "POST"
    std::string url;
    std::vector<std::pair<std::string, std::string>> headers;
    std::string body;
    // HTTP Basic authentication; both empty: none.
    std::string user;
    std::string password;
};

struct HttpResponse {
    long status = 0;
    std::string body;
};

// The exchange did not complete (no connection, name not resolved, TLS refused, time-out).
// The message never holds the credentials.
class HttpError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class HttpClient {
public:
    virtual ~HttpClient() = default;
    // Throws HttpError when no answer came back.
    virtual HttpResponse send(const HttpRequest& request) = 0;
};

// How long a request may take. A site that accepts the connection and then stalls must not
// hold the operations run for ever; a large image over a slow uplink still fits in two minutes.
struct HttpTimeouts {
    long connect_seconds = 15;
    long total_seconds = 120;
};

// libcurl: certificates and host names verified, no redirects followed (a redirect could carry
// the credentials elsewhere), only http and https.
class CurlHttpClient final : public HttpClient {
public:
    explicit CurlHttpClient(HttpTimeouts timeouts = {});
    HttpResponse send(const HttpRequest& request) override;

private:
    HttpTimeouts timeouts_;
};

}  // namespace korvane::wordpress
