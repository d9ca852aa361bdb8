/*
 * Assembles the application's fixed description from constants and helper functions, once the
 * embedded entry page has been found and unpacked. app_context_thread runs that work on a thread
 * with an explicit stack size and gets the outcome back through a Job on its own stack. It either
 * returns a complete context or ends the process, so its caller has no error to handle.
 */
#include "context/app_context.hpp"

#include <pthread.h>

#include <cstdio>
#include <cstdlib>
#include <optional>

#include "context/assets.hpp"
#include "context/csp.hpp"
#include "context/identity.hpp"
#include "context/main_window.hpp"

namespace vesk::context {

constexpr std::size_t kContextStack = 8 * 1024 * 1024;

std::expected<AppContext, std::string> build_app_context() {
  const AssetRecord* entry = find_asset("/index.html");
  if (entry == nullptr) return std::unexpected("the embedded assets have no /index.html");
  // The unpacked page is dropped at once; the call serves only to make a damaged entry page fail
  // here, before a context exists.
  if (auto page = unpack_asset(*entry); !page) return std::unexpected(page.error());
  AppContext c;
  c.product_name = kProductName;
  c.version = kVersion;
  c.identifier = kIdentifier;
  c.main_window = main_window_options();
  c.content_security_policy = embedded_policy();
  c.update_feed = update_feed();
  return c;
}

namespace {

struct Job {
  std::optional<std::expected<AppContext, std::string>> result;
};

void* build_job(void* arg) {
  static_cast<Job*>(arg)->result = build_app_context();
  return nullptr;
}

}  // namespace

AppContext app_context_thread() {
  Job job;
  pthread_attr_t attr;
  pthread_attr_init(&attr);
  pthread_attr_setstacksize(&attr, kContextStack);
  pthread_t thread;
  const int made = pthread_create(&thread, &attr, build_job, &job);
  pthread_attr_destroy(&attr);
  if (made != 0) {
    std::fprintf(stderr, "unable to create thread with 8MiB stack\n");
    std::abort();
  }
  // The join must come before job is read or goes out of scope, because the thread writes into
  // this stack frame.
  pthread_join(thread, nullptr);
  // An empty optional means build_job stored nothing; a filled one may still hold an error text.
  if (!job.result || !*job.result) {
    std::fprintf(stderr, "building the application context: %s\n",
                 job.result ? job.result->error().c_str() : "the thread ended abnormally");
    std::exit(101);
  }
  return std::move(**job.result);
}

}  // namespace vesk::context
