#pragma once

#include <string>

#include "apps/quarrow_devserver/http_answer.h"

namespace quarrow {

// The game's browser build served from one folder, below a path prefix of the service's own
// origin, so the page reaches the API without crossing origins. Only regular files inside the
// folder are served: no "..", no hidden names, no symbolic link that leads out of it.
class WebFiles {
 public:
  WebFiles(std::string folder, std::string prefix);

  // Whether this path is under the prefix (the prefix alone included).
  bool serves(const std::string& path) const;
  // The answer to GET or HEAD of a path this serves: the file with its content type, a
  // redirect from the bare prefix to the folder's index, or a 404.
  HttpAnswer answer(const std::string& path) const;

  // The content type sent for a file name.
  static std::string content_type(const std::string& name);

 private:
  std::string folder_;  // canonical, empty when the folder does not exist
  std::string prefix_;  // "/play", no trailing slash
};

}  // namespace quarrow
