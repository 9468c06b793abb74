// Standard output of the process: one buffered stream that the commands and
// the log lines share, so their lines come out in the order they were made.
//
// The stream is held until exit, unless a long-running command asks for each
// write to be flushed at once.
//
// A write that fails (a full disk, a closed descriptor) is remembered; at exit
// `finish` flushes and turns the first failure into an error, so a lost
// output never ends with status 0. A reader that went away (EPIPE, when
// SIGPIPE is ignored) is reported separately: the process then ends quietly.
#pragma once

#include <string_view>

namespace dialsmith::output {

// Appends text to standard output.
void write(std::string_view text);
// Appends text and a line break.
void line(std::string_view text = {});

// From now on every write is flushed at once. A long-running command (serve)
// turns this on so its lines reach the terminal as they happen.
void flush_each_write();

enum class FlushStatus { Ok, BrokenPipe, Failed };

struct FlushResult {
  FlushStatus status = FlushStatus::Ok;
  int error_number = 0;  // errno of the first failed write when status is Failed
};

// Flushes standard output and reports the first write failure of the run.
FlushResult finish();

}  // namespace dialsmith::output
