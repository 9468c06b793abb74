// Build-time tool: prints the man page or a shell completion script of
// dialsmith, made from its command table. Usage: dialsmith_gen_docs
// man|bash|zsh|fish [OUTPUT]; without OUTPUT it prints to standard output.
#include <cstdio>
#include <fstream>
#include <string>
#include <string_view>

#include "app/command_docs.h"

int main(int argc, char** argv) {
  if (argc < 2 || argc > 3) {
    std::fputs("usage: dialsmith_gen_docs man|bash|zsh|fish [OUTPUT]\n", stderr);
    return 2;
  }
  const std::string_view kind = argv[1];
  std::string text;
  if (kind == "man") {
    text = dialsmith::cli::man_page();
  } else if (kind == "bash") {
    text = dialsmith::cli::bash_completion();
  } else if (kind == "zsh") {
    text = dialsmith::cli::zsh_completion();
  } else if (kind == "fish") {
    text = dialsmith::cli::fish_completion();
  } else {
    std::fprintf(stderr, "dialsmith_gen_docs: unknown kind '%s'\n", argv[1]);
    return 2;
  }
  if (argc == 2) {
    std::fwrite(text.data(), 1, text.size(), stdout);
    return std::fflush(stdout) == 0 ? 0 : 1;
  }
  std::ofstream out(argv[2], std::ios::binary | std::ios::trunc);
  out << text;
  out.close();
  if (!out) {
    std::fprintf(stderr, "dialsmith_gen_docs: cannot write %s\n", argv[2]);
    return 1;
  }
  return 0;
}
