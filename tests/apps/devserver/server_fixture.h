#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "apps/quarrow_devserver/dev_server.h"
#include "apps/quarrow_devserver/server_config.h"
#include "tests/support/temp_folder.h"

namespace quarrow::testing {

// A reference service of its own: packs and data in a fresh folder, started in-process on a free
// port with the quick password hash.
class ServerFixture : public ::testing::Test {
 protected:
  explicit ServerFixture(const char* folder_name) : folder_(folder_name) {}

  static void write_file(const std::filesystem::path& path, const std::string& text) {
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << text;
  }

  ServerConfig config() const {
    ServerConfig config;
    config.port = 0;
    config.data_dir = (root_ / "data").string();
    config.packs_dir = (root_ / "packs").string();
    config.fast_hash = true;
    return config;
  }

  // The running server, if any, stops first.
  void start_server(const ServerConfig& with) {
    server_.reset();
    server_ = std::make_unique<DevServer>(with);
    std::string error;
    ASSERT_TRUE(server_->start(error)) << error;
    server_->run_in_background();
  }

  kelbix::testing::TempFolder folder_;
  const std::filesystem::path root_ = folder_.path();
  std::unique_ptr<DevServer> server_;
};

}  // namespace quarrow::testing
