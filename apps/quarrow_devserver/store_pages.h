#pragma once

#include "apps/quarrow_devserver/http_answer.h"

#include <string>
#include <string_view>

namespace quarrow {

class PackCatalog;
class Storage;

// The browser side of the store: the catalogue page and the checkout pages a purchase links to.
class StorePages {
 public:
  StorePages(Storage& storage, const PackCatalog& catalog);

  HttpAnswer store() const;
  HttpAnswer checkout(const std::string& id) const;
  // Records the pack for the user who asked for the checkout.
  HttpAnswer pay(const std::string& id) const;
  HttpAnswer not_found() const;

  static std::string escape(std::string_view text);

 private:
  Storage& storage_;
  const PackCatalog& catalog_;
};

}  // namespace quarrow
