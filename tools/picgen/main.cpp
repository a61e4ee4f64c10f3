// picgen: paints the procedural pictures of the packaged image packs (landscapes, skies, seas,
// space, flat patterns and vector art) and the development service's demo catalogue.
// Run: picgen --out image_packs   |   picgen --demo-catalogue apps/quarrow_devserver/demo_packs
#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "tools/picgen/catalogue.h"
#include "tools/picgen/image_writer.h"

namespace {

// `picture` points into the pack lists held by main, so those vectors must outlive the run and
// must not be resized once jobs refer to them.
struct Job {
    const picgen::Picture* picture = nullptr;
    std::string folder;
};

void print_usage() {
    std::fprintf(stderr,
                 "usage: picgen [--out DIR] [--demo-catalogue DIR] [--only TEXT]\n"
                 "  --out DIR             write the packaged image packs, one folder per pack\n"
                 "  --demo-catalogue DIR  write the service's demo packs with their pack.json\n"
                 "  --only TEXT           make only the pictures whose path contains TEXT\n");
}

// Pictures are independent, so they are painted on all cores; each thread takes the next job.
bool run_jobs(const std::vector<Job>& jobs) {
    // fetch_add gives each index to one thread. The counter runs past the end by one per thread,
    // as each finds no work left: 3 jobs on 4 threads leave it at 7.
    std::atomic<std::size_t> next{0};
    std::atomic<bool> ok{true};
    std::mutex report;
    // One writer is shared, so its write() gets called from several threads at once.
    picgen::ImageWriter writer;
    auto worker = [&] {
        for (;;) {
            const std::size_t i = next.fetch_add(1);
            if (i >= jobs.size()) {
                // SDL keeps per-thread error state; threads it did not start must release it.
                SDL_TLSCleanup();
                return;
            }
            std::string error;
            if (!picgen::render_picture(*jobs[i].picture, jobs[i].folder, writer, error)) {
                const std::lock_guard<std::mutex> lock(report);
                std::fprintf(stderr, "picgen: %s\n", error.c_str());
                // A failure is recorded but the loop goes on, so one bad picture does not hold
                // back the rest.
                ok = false;
            }
        }
    };
    // hardware_concurrency() may return 0 when the count is unknown; the outer max turns that into
    // one worker.
    const unsigned count = std::max(1u, std::min(std::thread::hardware_concurrency(), 16u));
    std::vector<std::thread> threads;
    for (unsigned t = 0; t < count; ++t) threads.emplace_back(worker);
    // The workers hold references to this function's locals, so they must be joined before it
    // returns.
    for (std::thread& t : threads) t.join();
    return ok;
}

// The folder error in `code` is not looked at: if the folder is missing, the stream fails to open
// and the result is false.
bool write_pack_json(const picgen::DemoPack& pack, const std::filesystem::path& folder) {
    std::error_code code;
    std::filesystem::create_directories(folder, code);
    std::ofstream out(folder / "pack.json", std::ios::binary | std::ios::trunc);
    out << "{\"title\": \"" << pack.title << "\", \"price_label\": \"" << pack.price_label
        << "\", \"min_age\": " << pack.min_age << "}\n";
    return static_cast<bool>(out);
}

}  // namespace

// Exits with 2 for bad arguments, 1 when setup or some output failed, and 0 otherwise.
int main(int argc, char** argv) {
    std::string out_dir;
    std::string demo_dir;
    std::string only;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        // An option in last place has no value and falls through to the usage text, so "picgen
        // --out" exits with 2.
        const bool has_value = i + 1 < argc;
        if (arg == "--out" && has_value) {
            out_dir = argv[++i];
        } else if (arg == "--demo-catalogue" && has_value) {
            demo_dir = argv[++i];
        } else if (arg == "--only" && has_value) {
            only = argv[++i];
        } else {
            print_usage();
            return 2;
        }
    }
    if (out_dir.empty() && demo_dir.empty()) {
        print_usage();
        return 2;
    }
    const int wanted = IMG_INIT_JPG | IMG_INIT_PNG;
    // IMG_Init returns a mask of the formats that are ready, so both bits are compared; a nonzero
    // result could mean just one of them.
    if ((IMG_Init(wanted) & wanted) != wanted) {
        std::fprintf(stderr, "picgen: SDL_image cannot write PNG and JPEG: %s\n", IMG_GetError());
        return 1;
    }
    const std::vector<picgen::PackPlan> packs = out_dir.empty() ? std::vector<picgen::PackPlan>{} : picgen::packaged_packs();
    const std::vector<picgen::DemoPack> demos = demo_dir.empty() ? std::vector<picgen::DemoPack>{} : picgen::demo_packs();
    std::vector<Job> jobs;
    bool ok = true;
    for (const picgen::PackPlan& pack : packs) {
        for (const picgen::Picture& picture : pack.pictures) {
            // Without --only the text is empty, and find() matches an empty text at position 0, so
            // the picture is kept.
            if (picture.path.find(only) == std::string::npos) continue;
            jobs.push_back(Job{&picture, (std::filesystem::path(out_dir) / pack.folder).string()});
        }
    }
    for (const picgen::DemoPack& pack : demos) {
        const std::filesystem::path folder = std::filesystem::path(demo_dir) / pack.slug;
        // pack.json is written whatever --only says, and a failure here still lets the pack's
        // pictures be queued.
        if (!write_pack_json(pack, folder)) {
            std::fprintf(stderr, "picgen: cannot write %s\n", (folder / "pack.json").string().c_str());
            ok = false;
        }
        for (const picgen::Picture& picture : pack.pictures) {
            if (picture.path.find(only) == std::string::npos) continue;
            jobs.push_back(Job{&picture, folder.string()});
        }
    }
    // run_jobs stands on the left so that an earlier pack.json failure cannot short-circuit the
    // painting.
    ok = run_jobs(jobs) && ok;
    IMG_Quit();
    return ok ? 0 : 1;
}
