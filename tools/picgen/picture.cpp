/*
 * Makes one picture file from its description. The extension of the path selects the route: SVG
 * text is generated and written directly, while a raster format gets a canvas that the matching
 * painter fills and the shared writer encodes. The kind of painting must fit the extension, and a
 * mismatch is reported as an error.
 */
#include "tools/picgen/picture.h"

#include <filesystem>
#include <fstream>

#include "tools/picgen/image_writer.h"

namespace picgen {

namespace {

bool ends_with(const std::string& text, const std::string& suffix) {
    // The size test must come first, since the unsigned subtraction would wrap for a short text.
    // Case matters: "a.PNG" does not end with ".png".
    return text.size() >= suffix.size() && text.compare(text.size() - suffix.size(), suffix.size(), suffix) == 0;
}

// Merges several lambdas into one callable so that std::visit picks the one for the held style.
template <class... Ts>
struct Overloaded : Ts... {
    using Ts::operator()...;
};
template <class... Ts>
Overloaded(Ts...) -> Overloaded<Ts...>;

}  // namespace

bool render_picture(const Picture& picture, const std::string& folder, ImageWriter& writer, std::string& error) {
    const std::filesystem::path target = std::filesystem::path(folder) / picture.path;
    std::error_code code;
    std::filesystem::create_directories(target.parent_path(), code);
    // With an error code given, a folder that already exists is no error, so pictures can share
    // one.
    if (code) {
        error = "cannot make folder " + target.parent_path().string() + ": " + code.message();
        return false;
    }
    if (ends_with(picture.path, ".svg")) {
        // get_if returns null when the variant holds another style.
        const auto* style = std::get_if<SvgStyle>(&picture.painting);
        if (style == nullptr) {
            error = picture.path + ": an SVG file needs a vector design";
            return false;
        }
        std::ofstream out(target, std::ios::binary | std::ios::trunc);
        out << make_svg(*style, picture.width, picture.height, picture.seed);
        if (!out) error = "cannot write " + target.string();
        return static_cast<bool>(out);
    }
    // Each accepted extension keeps or replaces this value; the last test catches whatever
    // remains.
    ImageFormat format = ImageFormat::png;
    if (ends_with(picture.path, ".jpg") || ends_with(picture.path, ".jpeg")) format = ImageFormat::jpeg;
    else if (ends_with(picture.path, ".webp")) format = ImageFormat::webp;
    else if (ends_with(picture.path, ".bmp")) format = ImageFormat::bmp;
    else if (!ends_with(picture.path, ".png")) {
        error = picture.path + ": unknown image extension";
        return false;
    }
    Canvas canvas(picture.width, picture.height);
    bool flat = false;
    bool painted = true;
    std::visit(Overloaded{
                   [&](const LandscapeStyle& s) { paint_landscape(canvas, s, picture.seed); },
                   [&](const SeaStyle& s) { paint_seascape(canvas, s, picture.seed); },
                   [&](const SpaceStyle& s) { paint_space(canvas, s, picture.seed); },
                   [&](const PatternStyle& s) {
                       paint_pattern(canvas, s, picture.seed);
                       flat = true;
                   },
                   [&](const SvgStyle&) { painted = false; },
               },
               picture.painting);
    if (!painted) {
        error = picture.path + ": a vector design is only written as SVG";
        return false;
    }
    // `flat` tells the writer that the canvas holds a flat-colour pattern.
    if (!writer.write(canvas, format, target.string(), flat)) {
        error = "cannot write " + target.string();
        return false;
    }
    return true;
}

}  // namespace picgen
