#include "engine/net/fetch_http_client.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <string>

#include <emscripten.h>

namespace engine {

namespace {

// The page side of a request: checks what fetch would refuse, starts it with a timer of its own,
// reads the body in chunks against the limit and hands the outcome to kelbix_fetch_finished.
// Requests are kept per client so that a client that goes away aborts its own and hears nothing,
// even when a new client comes to live at its address and numbers its requests from 1 again.
// Returns 0, or start()'s error number.
// clang-format off
EM_JS(int, kelbix_fetch_start, (void* client, double id, const char* url_c, const char* method_c,
                                const char* headers_c, const char* body_c, int body_len,
                                double timeout_ms, double max_bytes, int max_redirects), {
    const url = UTF8ToString(url_c);
    let parsed;
    try { parsed = new URL(url); } catch (e) { return 1; }
    if (parsed.protocol !== 'http:' && parsed.protocol !== 'https:') return 2;
    const headers = new Headers();
    const lines = UTF8ToString(headers_c).split('\n');
    try {
        for (const line of lines) {
            if (line === "") continue;
            const colon = line.indexOf(':');
            if (colon <= 0) return 4;
            headers.append(line.slice(0, colon).trim(), line.slice(colon + 1).trim());
        }
    } catch (e) { return 4; }
    const method = UTF8ToString(method_c);
    // Redirects are followed here, not by fetch, so that none leaves the request's origin.
    const init = { method: method, headers: headers, redirect: 'manual', credentials: 'omit', cache: 'no-store' };
    if (method !== 'GET') init.body = HEAPU8.slice(body_c, body_c + body_len);
    const all = Module.kelbixFetches || (Module.kelbixFetches = new Map());
    if (!all.has(client)) all.set(client, new Map());
    const mine = all.get(client);
    const abort = new AbortController();
    init.signal = abort.signal;
    let timedOut = false;
    const timer = timeout_ms > 0 ? setTimeout(() => { timedOut = true; abort.abort(); }, timeout_ms) : 0;
    mine.set(id, abort);
    const finish = (result, status, head, chunks) => {
        if (timer) clearTimeout(timer);
        const live = Module.kelbixFetches && Module.kelbixFetches.get(client);
        if (!live || live.get(id) !== abort) return;
        live.delete(id);
        let size = 0;
        for (const c of chunks) size += c.length;
        const body = _malloc(Math.max(size, 1));
        let at = body;
        for (const c of chunks) { HEAPU8.set(c, at); at += c.length; }
        const headBytes = lengthBytesUTF8(head) + 1;
        const headText = _malloc(headBytes);
        stringToUTF8(head, headText, headBytes);
        _kelbix_fetch_finished(client, id, result, status, body, size, headText);
    };
    (async () => {
        let response;
        let target = parsed;
        for (let hops = 0; ; ++hops) {
            try {
                response = await fetch(target.href, init);
            } catch (e) {
                finish(timedOut ? 13 : 2, 0, "", []);
                return;
            }
            // A browser hides where a redirect leads, so it cannot be checked: none is followed.
            if (response.type === 'opaqueredirect') {
                finish(9, 0, "", []);
                return;
            }
            const location = response.headers.get('location');
            if (![301, 302, 303, 307, 308].includes(response.status) || location === null) break;
            let next;
            try { next = new URL(location, target); } catch (e) { next = null; }
            const refused = !next || next.protocol !== parsed.protocol || next.host !== parsed.host;
            if (response.body) response.body.cancel().catch(() => {});
            if (refused || hops >= max_redirects) {
                finish(refused ? 9 : 12, response.status, "", []);
                return;
            }
            // As browsers do: a 303, and a 301 or 302 after a POST, go on as a GET without a body.
            const as_get = response.status === 303 ? init.method !== 'GET' && init.method !== 'HEAD'
                                                   : response.status <= 302 && init.method === 'POST';
            if (as_get) {
                init.method = 'GET';
                delete init.body;
                headers.delete('content-type');
            }
            target = next;
        }
        const head = [];
        response.headers.forEach((value, name) => head.push(name + ': ' + value));
        const status = response.status;
        const declared = Number(response.headers.get('content-length'));
        if (declared > max_bytes) {
            abort.abort();
            finish(7, status, head.join('\n'), []);
            return;
        }
        const chunks = [];
        let total = 0;
        try {
            if (response.body) {
                const reader = response.body.getReader();
                for (;;) {
                    const part = await reader.read();
                    if (part.done) break;
                    total += part.value.length;
                    if (total > max_bytes) {
                        abort.abort();
                        finish(7, status, head.join('\n'), []);
                        return;
                    }
                    chunks.push(part.value);
                }
            }
        } catch (e) {
            finish(timedOut ? 13 : 4, status, head.join('\n'), []);
            return;
        }
        finish(0, status, head.join('\n'), chunks);
    })();
    return 0;
});

EM_JS(void, kelbix_fetch_forget, (void* client), {
    const all = Module.kelbixFetches;
    if (!all || !all.has(client)) return;
    for (const abort of all.get(client).values()) abort.abort();
    all.delete(client);
});
// clang-format on

double timeout_ms(double seconds) {
    if (!(seconds > 0.0)) return 0.0;  // none; NaN included
    return std::min(std::ceil(seconds * 1000.0), static_cast<double>(std::numeric_limits<int>::max()));
}

const char* method_name(HttpMethod method) {
    switch (method) {
    case HttpMethod::Post:
        return "POST";
    case HttpMethod::Put:
        return "PUT";
    case HttpMethod::Get:
        break;
    }
    return "GET";
}

std::vector<std::string> split_lines(const char* text) {
    std::vector<std::string> lines;
    std::string line;
    for (const char* p = text; *p != '\0'; ++p) {
        if (*p == '\n') {
            lines.push_back(line);
            line.clear();
        } else {
            line += *p;
        }
    }
    if (!line.empty()) lines.push_back(line);
    return lines;
}

}  // namespace

FetchHttpClient::FetchHttpClient() : FetchHttpClient(Options{}) {}

FetchHttpClient::FetchHttpClient(Options options) : options_(options) {}

FetchHttpClient::~FetchHttpClient() { kelbix_fetch_forget(this); }

void FetchHttpClient::set_timeout(double seconds) { options_.timeout_seconds = seconds; }

int FetchHttpClient::start(const HttpRequest& request, HttpCompletion done) {
    if (request.url.empty()) return START_INVALID_URL;
    std::string headers;
    for (const auto& line : request.headers) {
        // A line break would let a header value smuggle in headers of its own.
        if (line.find_first_of("\r\n") != std::string::npos) return START_INVALID_HEADER;
        headers += line;
        headers += '\n';
    }
    const std::uint64_t id = next_id_;
    const int error = kelbix_fetch_start(this, static_cast<double>(id), request.url.c_str(), method_name(request.method),
                                         headers.c_str(), request.body.data(), static_cast<int>(request.body.size()),
                                         timeout_ms(options_.timeout_seconds),
                                         static_cast<double>(options_.max_body_bytes), options_.max_redirects);
    if (error != 0) return error;
    ++next_id_;
    completions_.emplace(id, std::move(done));
    return 0;
}

void FetchHttpClient::finished(std::uint64_t id, HttpResponse response) {
    if (response.result != HttpResult::Success) response.body.clear();
    finished_.emplace_back(id, std::move(response));
}

void FetchHttpClient::deliver() {
    auto ready = std::move(finished_);
    finished_.clear();
    for (auto& [id, response] : ready) {
        const auto it = completions_.find(id);
        if (it == completions_.end()) continue;
        // Out of the table first: the completion may start the next request.
        HttpCompletion done = std::move(it->second);
        completions_.erase(it);
        if (done) done(response);
    }
}

int FetchHttpClient::in_flight() const { return static_cast<int>(completions_.size()); }

// The page's way back in. Takes ownership of the two buffers, which the page allocated with malloc.
extern "C" EMSCRIPTEN_KEEPALIVE void kelbix_fetch_finished(FetchHttpClient* client, double id, int result, int status,
                                                           std::uint8_t* body, int body_len, char* headers) {
    HttpResponse response;
    response.result = static_cast<HttpResult>(result);
    response.status_code = status;
    response.headers = split_lines(headers);
    response.body.assign(body, body + (body_len > 0 ? body_len : 0));
    std::free(body);
    std::free(headers);
    client->finished(static_cast<std::uint64_t>(id), std::move(response));
}

}  // namespace engine
