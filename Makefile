# Two entry points: `make demo` runs dialsmith on the example configuration,
# `make test` builds with sanitizers and runs every test. Both install what is missing first.
SHELL := /bin/bash
FUZZ_SECONDS ?= 20

.PHONY: demo test deps build-release build-asan fuzz test-oom test-threads bench install package clean

deps:
	@bash scripts/install-deps.sh

build-release: deps
	cmake --preset release >/dev/null
	cmake --build --preset release

demo: build-release
	./build/release/src-cli/dialsmith parse examples/wezterm.lua

build-asan: deps
	cmake --preset asan >/dev/null
	cmake --build --preset asan

test: build-asan
	$(MAKE) --no-print-directory fuzz
	$(MAKE) --no-print-directory test-oom
	$(MAKE) --no-print-directory test-threads
	ctest --preset asan

# Running out of memory is tested with a limit on the address space, which
# AddressSanitizer's reservations rule out: that case runs in the dev build,
# as does the server's peak memory on a file at the size limit.
test-oom: deps
	cmake --preset dev >/dev/null
	cmake --build --preset dev --target dialsmith hardening_e2e_test serve_limits_e2e_test
	./build/dev/src-cli/hardening_e2e_test --gtest_filter='Hardening.OutOfMemory*'
	./build/dev/src-cli/serve_limits_e2e_test --gtest_filter='ServeLimits.OutOfMemory*:ServeLimits.HugeConfiguration'

# The scan of a large file runs on several threads: its tests run again
# under ThreadSanitizer, which reports any data race as a failure.
test-threads: deps
	cmake --preset tsan >/dev/null
	cmake --build --preset tsan --target scanner_test scan_pieces_test
	./build/tsan/src-core/scan_pieces_test
	./build/tsan/src-core/scanner_test

fuzz: deps
	cmake --preset fuzz >/dev/null
	cmake --build --preset fuzz --target fuzz_lexer fuzz_parse_decorator_line fuzz_parse_annotations fuzz_pipeline fuzz_edit fuzz_font_call fuzz_api
	FUZZ_SECONDS=$(FUZZ_SECONDS) bash scripts/run-fuzzers.sh build/fuzz/fuzz

bench: build-release
	./build/release/bench/dialsmith_bench --benchmark_counters_tabular=true
	bash scripts/bench-latency.sh build/release/src-cli/dialsmith
	node bench/page_bench.js build/release/src-cli/dialsmith

# The program, its man page and shell completions, under PREFIX (DESTDIR
# stages them elsewhere, as packaging does).
PREFIX ?= /usr/local
install: build-release
	DESTDIR=$(DESTDIR) cmake --install build/release --prefix $(PREFIX)

# A Debian package of the same files under /usr: build/release/dialsmith_<version>_<arch>.deb.
package: build-release
	cmake --build --preset release --target package

clean:
	rm -rf build
