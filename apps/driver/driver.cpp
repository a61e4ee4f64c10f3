/*
 * Sets up a headless game from command line options, then turns text commands into calls on it and
 * answers with JSON objects. The first word of a line picks the branch in execute(): some branches
 * call the game's Main directly, others send input events through GameHost, which runs a frame of
 * no length for each event. Two clocks are in play: game time moves on by `advance`, while
 * wait_idle and the recorded system time follow the real one. The pointer position, the virtual
 * time and the wait deadline carry over from one command to the next. The host keeps raw pointers
 * to the services built here, so they are made before it and live longer.
 */
#include "apps/driver/driver.h"

#include <charconv>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <ctime>
#include <random>
#include <sstream>
#include <algorithm>
#include <thread>
#include <vector>

#include "engine/app/sdl_offscreen_view.h"
#include "engine/audio/sdl_audio_device.h"
#include "engine/render/font_library.h"
#include "engine/render/font_text_measurer.h"
#include "engine/render/sdl_image_decoder.h"
#include "engine/ui/button.h"
#include "engine/ui/text_input.h"
#include "engine/ui/ui_node_info.h"
#include "game/state_json.h"

namespace kelbix {

namespace {

using nlohmann::ordered_json;

// The longest virtual time one advance may run; keeps a typo from hanging a script.
constexpr double MAX_ADVANCE_SECONDS = 3600.0;
// How long wait_idle waits for the service in real time, by default and at most.
constexpr double DEFAULT_WAIT_IDLE_SECONDS = 10.0;
// The usage messages spell these limits out as digits, so a changed limit needs its message
// changed with it.
constexpr double MAX_WAIT_IDLE_SECONDS = 300.0;

// Splits at runs of whitespace, so repeated spaces vanish and a blank line gives an empty list.
// Commands whose text must keep its spacing use rest_of_line instead.
std::vector<std::string> split_words(const std::string& line) {
    std::istringstream in(line);
    std::vector<std::string> words;
    for (std::string w; in >> w;) words.push_back(w);
    return words;
}

// The whole text has to be the number: for "12x" from_chars stops at the x, ptr differs from last
// and the parse fails. A leading plus sign or space is refused too, and a value beyond 64 bits
// comes back as an error in ec.
bool parse_int(const std::string& text, long long& out) {
    const char* first = text.data();
    const char* last = first + text.size();
    auto [ptr, ec] = std::from_chars(first, last, out);
    return ec == std::errc() && ptr == last;
}

bool parse_real(const std::string& text, double& out) {
    // With nothing to read, strtod leaves end at the start, which is also the end of an empty
    // text, so the test below would accept it as 0.
    if (text.empty()) return false;
    char* end = nullptr;
    out = std::strtod(text.c_str(), &end);
    // strtod also reads "inf" and "nan" and turns an overflow into infinity; isfinite refuses
    // these, so the callers' range checks only ever see real numbers.
    return end == text.c_str() + text.size() && std::isfinite(out);
}

// What follows the command word after one space, kept exactly.
std::string rest_of_line(const std::string& line, const std::string& cmd) {
    // Only whitespace can stand before the command word, so the first match is the word itself.
    // For "click Play now" at is 5 and the rest is "Play now"; for "click " at + 1 equals the
    // length, which substr allows and answers with an empty string.
    const std::size_t at = line.find(cmd) + cmd.size();
    return at < line.size() ? line.substr(at + 1) : std::string();
}

// A view size in pixels, within what a GL target can hold.
bool valid_view_size(long long w, long long h) { return w >= 1 && h >= 1 && w <= 16384 && h <= 16384; }

// The failure answer shared by the commands: ok is false and error holds the message.
ordered_json fail(const std::string& error) { return {{"ok", false}, {"error", error}}; }

ordered_json ok() { return {{"ok", true}}; }

// The visible interface as a tree: each control with its type, name, text, rect and whether it
// is disabled, children nested under their parent; the focused control says so.
ordered_json ui_tree_json(engine::UiRoot& ui) {
    ordered_json root;
    // The path from the root to the node added last, one pointer per depth. The pointers lead into
    // root's own storage, so root must stay in place while the visit runs.
    std::vector<ordered_json*> stack;
    const engine::Control* focused = ui.focused();
    ui.visit([&](const engine::UiNodeInfo& info) {
        ordered_json node = {{"type", info.type},
                             {"name", info.name},
                             {"text", info.text},
                             {"rect", ordered_json::array({info.rect.x, info.rect.y, info.rect.w, info.rect.h})},
                             {"disabled", info.disabled}};
        if (!info.placeholder.empty()) node["placeholder"] = info.placeholder;
        if (focused != nullptr && info.control == focused) node["focused"] = true;
        const auto depth = static_cast<std::size_t>(info.depth);
        // The visit has to begin with a node of depth 0, because stack.back() below needs an
        // entry. A further node of depth 0 would replace the tree built so far.
        if (depth == 0) {
            root = std::move(node);
            stack.assign(1, &root);
            return;
        }
        // Drops the entries at this depth and deeper, leaving the parent on top. After root, A
        // (depth 1) and B (depth 2), a node C of depth 1 cuts the stack to one entry and lands
        // under root. It also discards pointers to earlier siblings, which push_back may
        // invalidate when the children array grows.
        stack.resize(std::min(depth, stack.size()));
        ordered_json& parent = *stack.back();
        ordered_json& children = parent["children"];
        children.push_back(std::move(node));
        stack.push_back(&children.back());
    });
    return root;
}

// A key as the window names it, "Shift+" before it for the key with Shift held.
bool parse_key_name(std::string name, engine::KeyEvent& out) {
    using engine::Key;
    struct Named {
        const char* name;
        Key key;
    };
    static constexpr Named KEYS[] = {
        {"Tab", Key::Tab},           {"Return", Key::Enter},   {"Enter", Key::Enter},
        {"Escape", Key::Escape},     {"Backspace", Key::Backspace}, {"Delete", Key::Delete},
        {"Left", Key::Left},         {"Right", Key::Right},    {"Home", Key::Home},
        {"End", Key::End},
    };
    const std::string shift = "Shift+";
    // rfind with position 0 can match only at the start, which makes it a prefix test. "Shift+Tab"
    // sets shift and leaves "Tab" for the table, whose names are compared with their exact case.
    out.shift = name.rfind(shift, 0) == 0;
    if (out.shift) name.erase(0, shift.size());
    for (const Named& k : KEYS) {
        if (name == k.name) {
            out.key = k.key;
            return true;
        }
    }
    return false;
}

// Ids and levels arrive as 64-bit numbers; anything beyond int is outside every list anyway.
int to_int_saturated(long long v) {
    // A plain cast would wrap a large number round to some other int, possibly a valid id:
    // 4294967297 would become 1. Here it becomes 2147483647.
    if (v > 2147483647LL) return 2147483647;
    if (v < -2147483647LL) return -2147483647;
    return static_cast<int>(v);
}

}  // namespace

// GameHost::Options takes bare pointers, so each service is stored in a member first and the host
// is built from them afterwards. A failed set-up step does not stop the run: the reason goes into
// setup_error_, and the game starts with what could be made.
Driver::Driver(DriverOptions options) : options_(std::move(options)) {
    GameHost::Options host;
    host.display = !options_.no_display;
    host.view_size_px = {static_cast<float>(options_.width), static_cast<float>(options_.height)};
    host.content_root = options_.content_dir;
    host.user_dir = options_.user_dir;
    if (host.user_dir.empty()) {
        // No folder given: a fresh one of our own, removed on exit, never the current folder.
        const std::string pattern = "/tmp/kelbix-driver-XXXXXX";
        // mkdtemp writes the chosen name over the X's, so it works on a copy and the pattern stays
        // intact for the fallback below.
        std::string temp = pattern;
        if (::mkdtemp(temp.data())) {
            temp_user_dir_ = temp;
            host.user_dir = temp;
        } else {
            // The pattern names no folder, so the run writes nothing anywhere.
            setup_error_ = "cannot create a temporary user folder";
            host.user_dir = pattern;
        }
    }
    host.service_origin = options_.service_origin;
    // Without an origin no client is made, host.http stays null and the game runs offline.
    if (!options_.service_origin.empty()) {
        http_ = make_driver_http_client(options_);
        host.http = http_.get();
    }
    // The recorded system needs its time and random value before start() below, which may already
    // read them.
    sync_clock();
    os_.random_value = std::random_device{}();
    host.os = &os_;
    if (options_.audio) {
        audio_ = engine::SdlAudioDevice::open();
        host.audio = audio_.get();
    }
    if (host.display) {
        images_ = std::make_unique<engine::SdlImageDecoder>();
        host.images = images_.get();
        // Without fonts there is no text measurer, and GameHost then builds the world but no
        // interface, so `click`, `type`, `key`, `text` and `ui` answer with an error.
        fonts_ = engine::FontLibrary::create("DejaVu Sans", &setup_error_);
        if (fonts_) {
            measurer_ = std::make_unique<engine::FontTextMeasurer>(*fonts_);
            host.text = measurer_.get();
            if (options_.render)
                view_ = engine::SdlOffscreenView::create({options_.width, options_.height}, *fonts_, &setup_error_);
        }
    }
    owned_host_ = std::make_unique<GameHost>(host);
    host_ = owned_host_.get();
    host_->start();
}

// owned_host_ stays empty here, so the destructor leaves the caller's game alone; that game has to
// outlive this object.
Driver::Driver(GameHost& host) : host_(&host) { sync_clock(); }

// Expects w[0] to be one of the six names in KINDS, which execute() checks before calling; kind
// would stay null for another word. Press and release take a position, move and drag a distance
// from the last one. After "press 100 200", "move 10 -5" sends position (110, 195) with relative
// (10, -5).
ordered_json Driver::pointer_command(const std::vector<std::string>& w) {
    using engine::PointerKind;
    struct Kind {
        const char* name;
        PointerKind kind;
        bool relative;
    };
    static constexpr Kind KINDS[] = {
        {"press", PointerKind::MouseButtonPress, false},   {"release", PointerKind::MouseButtonRelease, false},
        {"move", PointerKind::MouseMotion, true},          {"touch_press", PointerKind::TouchPress, false},
        {"touch_release", PointerKind::TouchRelease, false}, {"touch_drag", PointerKind::TouchDrag, true},
    };
    const Kind* kind = nullptr;
    for (const Kind& k : KINDS)
        if (w[0] == k.name) kind = &k;
    double a = 0.0;
    double b = 0.0;
    // Checked before pointer_ changes, so a bad line leaves the position as it was.
    if (w.size() != 3 || !parse_real(w[1], a) || !parse_real(w[2], b))
        return fail(std::string("usage: ") + kind->name + (kind->relative ? " DX DY" : " X Y"));
    engine::PointerEvent e;
    e.kind = kind->kind;
    e.button = engine::MouseButton::Left;
    const glm::vec2 v(static_cast<float>(a), static_cast<float>(b));
    if (kind->relative) {
        pointer_ += v;
        e.relative = v;
        e.button = engine::MouseButton::None;
    } else {
        pointer_ = v;
    }
    e.position = pointer_;
    host_->pointer(e);
    return ok();
}

Driver::~Driver() {
    // The game's interface measures with the fonts: it goes first.
    owned_host_.reset();
    view_.reset();
    // Set only when the constructor made the folder, so one given by the user is never deleted. It
    // goes after the host, when the game can no longer write into it, and the error_code form
    // keeps a failed removal from throwing out of the destructor.
    if (!temp_user_dir_.empty()) {
        std::error_code ec;
        std::filesystem::remove_all(temp_user_dir_, ec);
    }
}

void Driver::sync_clock() {
    const std::time_t now = std::time(nullptr);
    os_.unix_seconds = static_cast<std::int64_t>(now);
    // tm counts years from 1900 and months from 0, so March 2024 arrives as 124 and 2 and is
    // stored as 2024 and 3. Should the conversion fail, date_time keeps its former value while
    // unix_seconds has moved on.
    std::tm parts{};
    if (localtime_r(&now, &parts))
        os_.date_time = {parts.tm_year + 1900, parts.tm_mon + 1, parts.tm_mday,
                         parts.tm_hour, parts.tm_min, parts.tm_sec};
}

// Real answers arrive in real time: frames of no length run, delivering them, until no request
// is in flight, nothing is scheduled and no queued download can still start.
bool Driver::idle() const {
    const Main& m = host_->main();
    const engine::DeferredCalls* deferred = host_->platform().deferred;
    // A filled queue alone does not count as work: without a token or a client nothing in it can
    // start, and waiting for it would just use up the time.
    const bool nothing_to_download = m.qw_download_queue.empty() || m.qw_token.empty() || !m.qw_http;
    return m.qw_pending_request.empty() && nothing_to_download && (!deferred || deferred->empty()) &&
           !m._has_background_work();
}

std::optional<ordered_json> Driver::begin_wait_idle(const std::string& line) {
    const std::vector<std::string> w = split_words(line);
    double seconds = DEFAULT_WAIT_IDLE_SECONDS;
    if (w.size() > 2 || (w.size() == 2 && (!parse_real(w[1], seconds) || seconds < 0.0 || seconds > MAX_WAIT_IDLE_SECONDS)))
        return fail("usage: wait_idle [seconds] (0 to 300 seconds of real time)");
    // A steady clock keeps the deadline right when the system time is changed. With 0 seconds the
    // deadline has passed by the poll below, so one frame runs and the answer comes at once, ok or
    // not.
    wait_deadline_ = std::chrono::steady_clock::now() + std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                                                            std::chrono::duration<double>(seconds));
    return poll_wait_idle();
}

// Needs the deadline set by begin_wait_idle. Idleness is tested before the time, so a game that
// settles in the very last frame still answers ok. The frames have no length, so waiting leaves
// virtual_time_ unchanged.
std::optional<ordered_json> Driver::poll_wait_idle() {
    sync_clock();
    host_->run_frame(0.0);
    if (idle()) return ok();
    if (std::chrono::steady_clock::now() < wait_deadline_) return std::nullopt;
    const Main& m = host_->main();
    const std::string waiting = m.qw_pending_request.empty() ? std::string("download queue") : m.qw_pending_request;
    return fail("still waiting for: " + waiting);
}

// Each branch checks its arguments before it acts, so a usage error changes nothing in the game.
// For the game's own actions ok means that the call was made, not that the game accepted it: `tap`
// answers ok whatever the screw did.
ordered_json Driver::execute(const std::string& line) {
    const std::vector<std::string> w = split_words(line);
    if (w.empty()) return fail("empty command");
    const std::string& cmd = w[0];
    const std::size_t argc = w.size() - 1;
    Main& m = host_->main();
    sync_clock();

    // Counts words with the command itself as 0. A missing or malformed word returns false and
    // leaves out untouched.
    auto int_arg = [&](std::size_t i, int& out) {
        long long v = 0;
        if (i >= w.size() || !parse_int(w[i], v)) return false;
        out = to_int_saturated(v);
        return true;
    };

    if (cmd == "start") {
        int level = 0;
        if (argc < 1 || argc > 2 || !int_arg(1, level))
            return fail("usage: start N [force]");
        bool force = false;
        if (argc == 2) {
            if (w[2] != "force") return fail("usage: start N [force]");
            force = true;
        }
        m._start_level(level, force);
        return ok();
    }
    if (cmd == "tap") {
        int id = 0;
        if (argc != 1 || !int_arg(1, id)) return fail("usage: tap ID");
        m._attempt_remove_screw(id);
        return ok();
    }
    if (cmd == "unlock") {
        int index = 0;
        if (argc != 1 || !int_arg(1, index)) return fail("usage: unlock I");
        m._on_unlock_slot(index);
        return ok();
    }
    if (cmd == "prev" || cmd == "redo" || cmd == "next" || cmd == "next_level") {
        if (argc != 0) return fail("usage: " + cmd);
        if (cmd == "prev") m._on_level_down();
        if (cmd == "redo") m._on_restart();
        if (cmd == "next") m._on_level_up();
        if (cmd == "next_level") m._on_next_level();
        return ok();
    }
    if (cmd == "advance") {
        double seconds = 0.0;
        if (argc != 1 || !parse_real(w[1], seconds) || seconds < 0.0 || seconds > MAX_ADVANCE_SECONDS)
            return fail("usage: advance S (0 to 3600 seconds)");
        host_->advance(seconds);
        // Adds up the `advance` commands alone: after 1.5 and then 2 seconds the answer's time is
        // 3.5, however many inputs or waits came between.
        virtual_time_ += seconds;
        ordered_json r = ok();
        r["time"] = virtual_time_;
        return r;
    }
    if (cmd == "wait_idle") {
        std::optional<ordered_json> answer = begin_wait_idle(line);
        // begin_wait_idle has polled once already, so an idle game answers without sleeping. The
        // loop ends because a poll past the deadline always gives an answer.
        while (!answer) {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
            answer = poll_wait_idle();
        }
        return *answer;
    }
    if (cmd == "state") {
        if (argc != 0) return fail("usage: state");
        ordered_json r = ok();
        r.update(state_json(m));
        // Cleared only after state_json has read the game, so the record starts afresh for the
        // commands up to the next `state`. Asking for the state therefore changes it.
        m.sound_board.clear_sounds_played();
        return r;
    }
    if (cmd == "press" || cmd == "release" || cmd == "move" || cmd == "touch_press" || cmd == "touch_release" ||
        cmd == "touch_drag")
        return pointer_command(w);
    if (cmd == "resize") {
        long long wv = 0;
        long long hv = 0;
        if (argc != 2 || !parse_int(w[1], wv) || !parse_int(w[2], hv) || !valid_view_size(wv, hv))
            return fail("usage: resize W H");
        host_->resize({static_cast<float>(wv), static_cast<float>(hv)});
        // The offscreen view keeps its own size and has to follow the host's, or a later
        // screenshot would not match the layout.
        if (view_) view_->resize({static_cast<int>(wv), static_cast<int>(hv)});
        return ok();
    }
    if (cmd == "click") {
        // The rest of the line after one space, kept exactly.
        const std::string text = rest_of_line(line, cmd);
        if (text.empty()) return fail("usage: click TEXT");
        engine::UiRoot* ui = host_->ui();
        if (!ui) return fail("no interface in this run");
        // Brings the layout up to date first, since the click is aimed at the button's rectangle
        // on the screen.
        m._layout_ui();
        engine::Button* button = ui->find_button(text);
        if (!button) return fail("no visible enabled button: " + text);
        // Taken before the press, so the release lands on the same point even if the press moves
        // or removes the button. pointer_ is not touched: a later `move` counts from the last
        // pointer command, not from this click.
        const glm::vec2 p = button->screen_rect().center();
        host_->pointer({engine::PointerKind::MouseButtonPress, p, {}, engine::MouseButton::Left, 0});
        host_->pointer({engine::PointerKind::MouseButtonRelease, p, {}, engine::MouseButton::Left, 0});
        return ok();
    }
    if (cmd == "type") {
        const std::string rest = rest_of_line(line, cmd);
        engine::UiRoot* ui = host_->ui();
        if (!ui) return fail("no interface in this run");
        m._layout_ui();
        // The input whose placeholder is the longest one the rest of the line begins with.
        engine::TextInput* input = nullptr;
        std::size_t best = 0;
        // With placeholders "Name" and "Name again", the line "type Name again Bob" matches both;
        // the longer one wins with best at 10, and substr(11) gives "Bob". The test for a space or
        // the end keeps "Name" from matching "Names". Of two equal placeholders the first one
        // visited wins.
        ui->visit([&](const engine::UiNodeInfo& info) {
            if (std::string_view(info.type) != "TextInput" || info.placeholder.empty()) return;
            const std::string& ph = info.placeholder;
            if (ph.size() > best && rest.compare(0, ph.size(), ph) == 0 &&
                (rest.size() == ph.size() || rest[ph.size()] == ' ')) {
                best = ph.size();
                // The visit hands out const controls, but the text has to be set. The downcast
                // rests on the type name checked above.
                input = const_cast<engine::TextInput*>(static_cast<const engine::TextInput*>(info.control));
            }
        });
        if (!input) return fail("no visible input for: " + rest);
        // Replaces the whole content directly, without key or text events. A line that ends with
        // the placeholder empties the input.
        input->set_text(rest.size() > best ? rest.substr(best + 1) : std::string());
        return ok();
    }
    if (cmd == "key") {
        engine::KeyEvent e;
        if (argc != 1) return fail("usage: key NAME");
        if (!parse_key_name(w[1], e)) return fail("unknown key: " + w[1]);
        if (!host_->ui()) return fail("no interface in this run");
        // Down and up, as the window delivers a key stroke.
        e.pressed = true;
        host_->key(e);
        e.pressed = false;
        host_->key(e);
        return ok();
    }
    if (cmd == "text") {
        // Taken from the raw line, so inner runs of spaces survive, and sent as a single event.
        const std::string text = rest_of_line(line, cmd);
        if (text.empty()) return fail("usage: text STRING");
        if (!host_->ui()) return fail("no interface in this run");
        host_->text({text});
        return ok();
    }
    if (cmd == "ui") {
        if (argc != 0) return fail("usage: ui");
        engine::UiRoot* ui = host_->ui();
        if (!ui) return fail("no interface in this run");
        // The reported rectangles come from the last layout, so it is refreshed before the tree is
        // read.
        m._layout_ui();
        ordered_json r = ok();
        r["ui"] = ui_tree_json(*ui);
        return r;
    }
    if (cmd == "screenshot") {
        const std::string path = rest_of_line(line, cmd);
        if (path.empty()) return fail("usage: screenshot PATH");
        if (!view_) return fail("screenshot needs --render");
        // The view draws the frame built last, so a new one is built to show the effect of the
        // commands so far; game time does not move.
        host_->build_frame();
        if (!view_->render(host_->frame_3d(), host_->frame_ui()) || !view_->save_png(path))
            return fail("could not write the screenshot to " + path);
        ordered_json r = ok();
        r["path"] = path;
        return r;
    }
    if (cmd == "quit") {
        // Only raises a flag: the answer is still returned, and the caller's loop stops when it
        // next asks quit_requested().
        quit_ = true;
        return ok();
    }
    return fail("unknown command: " + cmd);
}

// Options are applied as they are read, so after a failure out may hold some of them, and a
// repeated option keeps its last value.
bool parse_driver_args(int argc, char** argv, DriverOptions& out, std::string& error) {
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        // Takes the next argument whatever it looks like and moves i past it, so the loop does not
        // read it again as an option.
        auto value = [&](std::string& dst) {
            if (i + 1 >= argc) {
                error = "missing value for " + a;
                return false;
            }
            dst = argv[++i];
            return true;
        };
        if (a == "--user-dir") {
            if (!value(out.user_dir)) return false;
        } else if (a == "--content-dir") {
            if (!value(out.content_dir)) return false;
        } else if (a == "--service-origin") {
            if (!value(out.service_origin)) return false;
        } else if (a == "--ca-file") {
            if (!value(out.ca_file)) return false;
        } else if (a == "--no-display") {
            out.no_display = true;
        } else if (a == "--render") {
            out.render = true;
        } else if (a == "--audio") {
            out.audio = true;
        } else if (a == "--size") {
            std::string size;
            if (!value(size)) return false;
            // Splits at the first x: "1080x1920" gives 1080 and 1920, while "1080x19x2" leaves
            // "19x2", which parse_int refuses.
            const auto x = size.find('x');
            long long wv = 0;
            long long hv = 0;
            if (x == std::string::npos || !parse_int(size.substr(0, x), wv) ||
                !parse_int(size.substr(x + 1), hv) || !valid_view_size(wv, hv)) {
                error = "bad --size, expected WxH";
                return false;
            }
            out.width = static_cast<int>(wv);
            out.height = static_cast<int>(hv);
        } else {
            error = "unknown option: " + a;
            return false;
        }
    }
    return true;
}

}  // namespace kelbix
