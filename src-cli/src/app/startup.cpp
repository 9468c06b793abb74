#include "app/startup.h"

#include <malloc.h>

#include <cstdio>
#include <new>
#include <string_view>
#include <variant>

#include "app/cli.h"
#include "app/command_table.h"
#include "dialsmith_core/model/color_schemes.h"
#include "app/front_error.h"
#include "app/logging.h"
#include "app/output.h"
#include "app/runtime.h"
#include "dialsmith_core/widgets/kinds/core.h"

namespace dialsmith::startup {
namespace {

void write_stderr(std::string_view text) {
  std::fwrite(text.data(), 1, text.size(), stderr);
  std::fflush(stderr);
}

CommandResult dispatch(cli::Commands command) {
  // Every record the parser yields belongs to a command of the table.
  return cli::command_of(command)->run(std::move(command));
}

// Flushes standard output and gives the exit status: a lost write is an
// error; a reader that went away ends the process quietly. A quiet error
// only sets the status, which a lost write still overrides with its report.
int finish(int status, const FrontError* error) {
  const output::FlushResult flushed = output::finish();
  if (error != nullptr && !error->is_quiet()) {
    write_stderr(error->report());
    return 1;
  }
  if (error != nullptr) status = error->status();
  switch (flushed.status) {
    case output::FlushStatus::Ok:
      return status;
    case output::FlushStatus::BrokenPipe:
      return 1;
    case output::FlushStatus::Failed:
      write_stderr(with_context("Failed to write to standard output",
                                FrontError(runtime::os_error_message(flushed.error_number)))
                       .report());
      return 1;
  }
  return 1;
}

// A command that ran out of memory: what it printed so far is kept, then the
// preformatted report.
int finish_out_of_memory() {
  (void)output::finish();
  write_stderr(kOutOfMemoryReport);
  return 1;
}

int run_command(int argc, const char* const* argv) {
  auto parsed = cli::parse_command_line(argc, argv);
  if (!parsed) {
    const cli::EarlyExit& early = parsed.error();
    output::write(early.out);
    if (!early.err.empty()) write_stderr(early.err);
    return finish(early.status, nullptr);
  }
  cli::Cli cli = std::move(*parsed);

  // A one-shot command's worker reads while the main task waits, never
  // alongside it: it shares the main thread's heap instead of setting up an
  // arena of its own on the first read (a 64 MiB reservation and four system
  // calls). serve's threads run side by side and keep an arena each.
  if (!std::holds_alternative<cli::ServeArgs>(cli.command)) ::mallopt(M_ARENA_MAX, 1);

  // A command whose output is a document keeps it clean: its log lines go to
  // standard error, unbuffered, so they still come out as they happen.
  if (cli::logs_to_stderr(cli)) {
    logging::install(cli::log_level_word(cli), write_stderr, logging::log_color_enabled());
  } else {
    logging::install(cli::log_level_word(cli));
  }

  // The registry is filled once, before any command runs; the registration
  // events pass through the logging just installed.
  if (auto registered = dialsmith_core::widgets::implementations::register_core_widgets(); !registered) {
    const FrontError error = with_context("Failed to register core widgets", registered.error());
    return finish(0, &error);
  }
  // The colour scheme widget sits below the model that holds the catalogue.
  dialsmith_core::widgets::implementations::color_scheme::install_builtin_catalogue(
      &dialsmith_core::model::widget_scheme_catalogue());

  CommandResult outcome = dispatch(std::move(cli.command));
  return finish(0, outcome ? nullptr : &outcome.error());
}

// An allocation that fails anywhere in the command, on this thread or in a
// read on the worker (whose future hands the failure over), ends it here.
int main_task(int argc, const char* const* argv) {
  try {
    return run_command(argc, argv);
  } catch (const std::bad_alloc&) {
    return finish_out_of_memory();
  }
}

}  // namespace

int run(int argc, const char* const* argv) {
  try {
    auto runtime = runtime::Runtime::build();
    const int status = runtime->block_on([&] { return main_task(argc, argv); });
    runtime.reset();  // the runtime shuts down before the process exits
    return status;
  } catch (const std::bad_alloc&) {
    // Before the main task runs (the runtime) or after it.
    return finish_out_of_memory();
  }
}

}  // namespace dialsmith::startup
