/*
 * Builds the store's HTML pages as strings from the pack catalogue and the stored checkouts. Each
 * handler assembles a content fragment, escaping the texts it inserts, and page() wraps it in the
 * common frame. A purchase goes through checkout(), which shows the pack with a Pay button, and
 * then pay(), which records it in Storage. Both look the checkout up anew from its id, so nothing
 * is kept between requests.
 */
#include "apps/quarrow_devserver/store_pages.h"

#include "apps/quarrow_devserver/pack_catalog.h"
#include "apps/quarrow_devserver/storage.h"

#include <algorithm>

namespace quarrow {

namespace {

constexpr const char* STYLE = R"css(
body { font-family: "DejaVu Sans", Verdana, sans-serif; margin: 0; background: #f3efe6; color: #2b2620; }
header { background: #6b4f2c; color: #fff8ec; padding: 18px 28px; }
header h1 { margin: 0; font-size: 24px; }
main { max-width: 760px; margin: 24px auto; padding: 0 16px; }
.pack { background: #fffdf8; border: 1px solid #d9cdb8; border-radius: 10px; padding: 14px 18px; margin-bottom: 12px;
        display: flex; justify-content: space-between; align-items: center; }
.pack h2 { margin: 0 0 4px 0; font-size: 18px; }
.meta { color: #7a6d5c; font-size: 14px; }
.price { font-weight: bold; font-size: 18px; }
.pay { background: #2f7d4a; color: #fff; border: 0; border-radius: 8px; padding: 10px 28px; font-size: 18px;
       cursor: pointer; }
.done { background: #e2f3e6; border: 1px solid #9fcfac; border-radius: 10px; padding: 14px 18px; }
)css";

constexpr std::size_t CHECKOUT_ID_LENGTH = 32;

// The title is escaped here, but content is inserted as it stands, so callers must pass finished
// HTML with its variable texts already escaped.
HttpAnswer page(int status, const std::string& title, const std::string& content) {
  std::string html = "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n"
                     "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n<title>";
  html += StorePages::escape(title);
  html += " — Quarrow</title>\n<style>";
  html += STYLE;
  html += "</style>\n</head>\n<body>\n<header><h1>Quarrow Store</h1></header>\n<main>\n";
  html += content;
  html += "</main>\n</body>\n</html>\n";
  return HttpAnswer{status, "text/html; charset=utf-8", std::move(html), {}};
}

// Accepts exactly 32 lower-case hexadecimal digits. Anything else gets a 404 without a database
// query.
bool is_checkout_id(const std::string& id) {
  return id.size() == CHECKOUT_ID_LENGTH &&
         std::all_of(id.begin(), id.end(), [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); });
}

std::string images_text(std::size_t count) {
  return std::to_string(count) + (count == 1 ? " image" : " images");
}

// Shared by pay() and by checkout() when a paid checkout is opened again, so both say the same.
constexpr const char* PAID_TEXT = "Payment complete — return to the game and press Sync Packs.";

}  // namespace

StorePages::StorePages(Storage& storage, const PackCatalog& catalog) : storage_(storage), catalog_(catalog) {}

std::string StorePages::escape(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    // Works in one pass over the input, so the ampersands it adds are not escaped again: a<b
    // becomes a&lt;b. Both kinds of quote are replaced too, which lets the result stand inside an
    // attribute value.
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      case '\'': out += "&#39;"; break;
      default: out += c;
    }
  }
  return out;
}

HttpAnswer StorePages::store() const {
  std::string content = "<p>Image packs for Kelbix 3D. Buy a pack from the game's Packs screen; it opens the "
                        "checkout here.</p>\n";
  if (catalog_.packs().empty()) content += "<p class=\"meta\">No packs are on sale yet.</p>\n";
  for (const PackInfo& pack : catalog_.packs()) {
    content += "<div class=\"pack\"><div><h2>" + escape(pack.title) + "</h2><div class=\"meta\">" +
               escape(images_text(pack.images.size()));
    // A min_age of 0 shows no age label.
    if (pack.min_age > 0) content += " · ages " + std::to_string(pack.min_age) + "+";
    content += "</div></div><div class=\"price\">" + escape(pack.price_label) + "</div></div>\n";
  }
  return page(200, "Store", content);
}

HttpAnswer StorePages::not_found() const {
  return page(404, "Not found", "<p>There is nothing at this address.</p>\n");
}

HttpAnswer StorePages::checkout(const std::string& id) const {
  const auto record = is_checkout_id(id) ? storage_.find_checkout(id) : std::nullopt;
  // A checkout whose pack is no longer in the catalogue gets the same 404 as an unknown id,
  // because there is no title or price to show.
  const PackInfo* pack = record ? catalog_.find(record->pack_slug) : nullptr;
  if (pack == nullptr) return page(404, "Checkout", "<p>This checkout does not exist.</p>\n");
  std::string content = "<h2>Checkout</h2>\n<div class=\"pack\"><div><h2>" + escape(pack->title) +
                        "</h2><div class=\"meta\">" + escape(images_text(pack->images.size())) +
                        "</div></div><div class=\"price\">" + escape(pack->price_label) + "</div></div>\n";
  // Anyone holding the link sees this page, so it names the buyer by display name alone.
  if (const auto user = storage_.find_user(record->user_id)) {
    content += "<p class=\"meta\">For " + escape(user->display_name) + "</p>\n";
  }
  if (record->paid) {
    content += std::string("<p class=\"done\">") + escape(PAID_TEXT) + "</p>\n";
  } else {
    // Paying changes stored data, so it is a POST form rather than a link that a browser might
    // follow or reload on its own. The action must match the route that leads to pay().
    content += "<form method=\"post\" action=\"/quarrow/checkout/" + escape(id) +
               "/pay\"><button class=\"pay\" type=\"submit\">Pay</button></form>\n";
  }
  return page(200, "Checkout", content);
}

HttpAnswer StorePages::pay(const std::string& id) const {
  const auto record = is_checkout_id(id) ? storage_.find_checkout(id) : std::nullopt;
  // Checks the same conditions as checkout(), since this request can arrive without that page
  // having been opened.
  if (!record || catalog_.find(record->pack_slug) == nullptr) {
    return page(404, "Checkout", "<p>This checkout does not exist.</p>\n");
  }
  // Pressing Pay twice does no harm: complete_checkout keeps the first payment time and ignores a
  // pack already owned. After a failure neither change is kept, so trying again is possible.
  if (!storage_.complete_checkout(*record)) {
    return page(500, "Checkout", "<p>The payment could not be recorded. Please try again.</p>\n");
  }
  return page(200, "Payment complete", std::string("<p class=\"done\">") + escape(PAID_TEXT) + "</p>\n");
}

}  // namespace quarrow
