// Start-up of the `dialsmith` process: the task runtime, the command line,
// logging, registration of the core widget kinds, one command, and the exit
// status with the error report.
#pragma once

namespace dialsmith::startup {

// Runs the whole process and returns its exit status: 0 success, 1 an error
// (reported on standard error), 2 a usage error.
int run(int argc, const char* const* argv);

}  // namespace dialsmith::startup
