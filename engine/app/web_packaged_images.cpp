#include "engine/app/web_packaged_images.h"

#include <emscripten.h>

namespace engine {

namespace {

// A synchronous request: the decoder's callers need the pixels now, and a picture comes from
// the page's own server. Bytes travel as a binary string, the one form a synchronous request on
// the page's main thread may take. Returns false when the file is missing or the fetch failed.
// clang-format off
EM_JS(int, kelbix_fill_packaged_file, (const char* path_c, const char* url_c), {
    const path = UTF8ToString(path_c);
    let stat;
    try { stat = FS.stat(path); } catch (e) { return 0; }
    if (stat.size > 0) return 1;
    const url = UTF8ToString(url_c).split('/').map(encodeURIComponent).join('/');
    const xhr = new XMLHttpRequest();
    try {
        xhr.open('GET', url, false);
        xhr.overrideMimeType('text/plain; charset=x-user-defined');
        xhr.send(null);
    } catch (e) { return 0; }
    if (xhr.status < 200 || xhr.status > 299) return 0;
    const text = xhr.responseText;
    const bytes = new Uint8Array(text.length);
    for (let i = 0; i < text.length; i++) bytes[i] = text.charCodeAt(i) & 0xff;
    FS.writeFile(path, bytes);
    return 1;
});
// clang-format on

std::string with_slash(std::string folder) {
    if (folder.empty() || folder.back() != '/') folder += '/';
    return folder;
}

}  // namespace

WebPackagedImages::WebPackagedImages(const ImageDecoder& decoder, std::string content_root, std::string url_base)
    : decoder_(decoder), content_root_(with_slash(std::move(content_root))), url_base_(with_slash(std::move(url_base))) {}

ImageRef WebPackagedImages::decode_file(const std::string& path) const {
    if (path.starts_with(content_root_) && path.find("/../") == std::string::npos) {
        if (unavailable_.contains(path)) return nullptr;
        const std::string url = url_base_ + path.substr(content_root_.size());
        if (kelbix_fill_packaged_file(path.c_str(), url.c_str()) == 0) {
            unavailable_.insert(path);
            return nullptr;
        }
    }
    return decoder_.decode_file(path);
}

}  // namespace engine
