#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "engine/net/http_client.h"

namespace kelbix::testing {

// An HTTP client whose answers the test writes: every request is recorded, answer() queues the
// reply to one of them, and the reply reaches the game only in deliver(), as with a real client.
class ScriptedHttpClient : public engine::HttpClient {
public:
    struct Sent {
        engine::HttpRequest request;
        engine::HttpCompletion done;
        bool answered = false;
    };

    void set_timeout(double seconds) override { timeout_seconds = seconds; }

    int start(const engine::HttpRequest& request, engine::HttpCompletion done) override {
        if (start_error != 0) return start_error;
        sent.push_back({request, std::move(done), false});
        return 0;
    }

    void deliver() override {
        std::vector<std::pair<std::size_t, engine::HttpResponse>> now;
        now.swap(ready_);
        for (auto& [index, response] : now) {
            // A completion may start the next request, which grows `sent` under it.
            const engine::HttpCompletion done = sent[index].done;
            done(response);
        }
    }

    int in_flight() const override {
        int n = 0;
        for (const auto& s : sent) n += s.answered ? 0 : 1;
        return n;
    }

    // Queues the reply to the latest unanswered request.
    void answer(engine::HttpResponse response) {
        for (std::size_t i = sent.size(); i-- > 0;) {
            if (sent[i].answered) continue;
            sent[i].answered = true;
            ready_.emplace_back(i, std::move(response));
            return;
        }
    }
    void answer(int status_code, const std::string& body) {
        engine::HttpResponse r;
        r.status_code = status_code;
        r.body.assign(body.begin(), body.end());
        answer(std::move(r));
    }
    void fail(engine::HttpResult result) {
        engine::HttpResponse r;
        r.result = result;
        answer(std::move(r));
    }

    const engine::HttpRequest& last() const { return sent.back().request; }

    std::vector<Sent> sent;
    double timeout_seconds = 0.0;
    // Non-zero: start() refuses with this number.
    int start_error = 0;

private:
    std::vector<std::pair<std::size_t, engine::HttpResponse>> ready_;
};

}  // namespace kelbix::testing
