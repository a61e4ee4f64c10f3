// quarrow-devserver: the reference account service, for development and tests.
#include "apps/quarrow_devserver/dev_server.h"
#include "apps/quarrow_devserver/server_config.h"

#include <csignal>
#include <cstdio>
#include <string>
#include <vector>

int main(int argc, char** argv) {
  quarrow::ServerConfig config;
  std::string error;
  if (!config.parse(std::vector<std::string>(argv + 1, argv + argc), error)) {
    std::fprintf(stderr, "quarrow-devserver: %s\n%s", error.c_str(), quarrow::ServerConfig::usage());
    return 2;
  }
  if (config.show_help) {
    std::fputs(quarrow::ServerConfig::usage(), stdout);
    return 0;
  }

  // Blocked before any thread starts, so every thread inherits the mask and the main thread alone
  // takes the signal below.
  sigset_t signals;
  sigemptyset(&signals);
  sigaddset(&signals, SIGINT);
  sigaddset(&signals, SIGTERM);
  pthread_sigmask(SIG_BLOCK, &signals, nullptr);
  std::signal(SIGPIPE, SIG_IGN);

  quarrow::DevServer server(config);
  if (!server.start(error)) {
    std::fprintf(stderr, "quarrow-devserver: %s\n", error.c_str());
    return 1;
  }
  server.run_in_background();
  std::printf("listening on %s\n", server.origin().c_str());
  std::fflush(stdout);

  int received = 0;
  sigwait(&signals, &received);
  server.stop();
  return 0;
}
