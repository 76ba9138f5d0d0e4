# Dapple Dash: the two commands a newcomer needs are `make run` and `make test`.
# Both install missing Debian packages first (tools/install-deps).
BUILD ?= build
JOBS ?= $(shell nproc 2>/dev/null || echo 2)
CMAKE_ARGS ?=
# VERBOSE=1 shows every compiler command line and make's folder changes.
VERBOSE ?=
ifeq ($(VERBOSE),1)
BUILD_FLAGS := --verbose
else
BUILD_FLAGS := -- --no-print-directory
endif
# The arguments of the last configure; a change (or no build folder yet) configures again.
CONFIGURE_STAMP = $(BUILD)/.configure-args
ARGS ?=
# VERBOSE=1 shows every compiler command line and make's folder changes.
VERBOSE ?=
ifeq ($(VERBOSE),1)
BUILD_FLAGS := --verbose
else
BUILD_FLAGS := -- --no-print-directory
endif
# The arguments of the last configure; a change (or no build folder yet) configures again.
CONFIGURE_STAMP = $(BUILD)/.configure-args

.PHONY: all deps configure build run test sanitize bench fuzz clean

all: build

deps:
	@./tools/install-deps

# CMake itself re-runs the configure step from the build when a CMakeLists.txt changes.
configure: deps
	@if [ ! -f $(BUILD)/CMakeCache.txt ] || [ "$$(cat $(CONFIGURE_STAMP) 2>/dev/null)" != '$(CMAKE_ARGS)' ]; then \
	  cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo $(CMAKE_ARGS) > $(BUILD).configure.log 2>&1 \
	    || { cat $(BUILD).configure.log; exit 1; }; \
	  rm -f $(BUILD).configure.log; \
	  printf '%s' '$(CMAKE_ARGS)' > $(CONFIGURE_STAMP); \
	fi

build: configure
	@cmake --build $(BUILD) -j$(JOBS) $(BUILD_FLAGS)

run: build
	./$(BUILD)/dappledash $(ARGS)

test: build
	SDL_VIDEODRIVER=offscreen ALSOFT_DRIVERS=null ctest --test-dir $(BUILD) --output-on-failure -j$(JOBS) --timeout 600

# AddressSanitizer + UndefinedBehaviorSanitizer build of the tests.
sanitize: deps
	@if [ ! -f build/sanitize/CMakeCache.txt ] || [ "$$(cat build/sanitize/.configure-args 2>/dev/null)" != '$(CMAKE_ARGS)' ]; then \
	  cmake --preset sanitize $(CMAKE_ARGS) > /dev/null && printf '%s' '$(CMAKE_ARGS)' > build/sanitize/.configure-args; \
	fi
	@cmake --build build/sanitize -j$(JOBS) $(BUILD_FLAGS)
	SDL_VIDEODRIVER=offscreen ALSOFT_DRIVERS=null ASAN_OPTIONS=abort_on_error=1 LSAN_OPTIONS=suppressions=$(CURDIR)/.ci/lsan.supp \
	UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
	ctest --test-dir build/sanitize --output-on-failure -j$(JOBS) --timeout 900

# libFuzzer targets (fuzz/*_fuzz.cpp) in a clang build of the libraries, each run
# for FUZZ_SECONDS from its seeds in fuzz/corpus/<name>/ (found inputs go to
# build/fuzz/corpus/<name>/, crashes to build/fuzz/crashes/).
FUZZ_SECONDS ?= 60
FUZZ_BUILD = build/fuzz
fuzz:
	@./tools/install-deps fuzz
	@if [ ! -f $(FUZZ_BUILD)/CMakeCache.txt ]; then \
	  cmake --preset fuzz $(CMAKE_ARGS) > $(FUZZ_BUILD).configure.log 2>&1 || { cat $(FUZZ_BUILD).configure.log; exit 1; }; \
	  rm -f $(FUZZ_BUILD).configure.log; \
	fi
	@cmake --build $(FUZZ_BUILD) -j$(JOBS) --target fuzzers $(BUILD_FLAGS)
	@mkdir -p $(FUZZ_BUILD)/crashes
	@set -e; ls $(FUZZ_BUILD)/fuzzers/*_fuzz > /dev/null; \
	for f in $(FUZZ_BUILD)/fuzzers/*_fuzz; do \
	  name=$$(basename $$f _fuzz); \
	  seeds=fuzz/corpus/$$name; [ -d $$seeds ] || seeds=fuzz/corpus/$${name}_fuzz; mkdir -p $$seeds; \
	  work=$(FUZZ_BUILD)/corpus/$$name; mkdir -p $$work; \
	  echo "== $$name ($(FUZZ_SECONDS) s)"; \
	  $$f -max_total_time=$(FUZZ_SECONDS) -print_final_stats=1 -timeout=10 -rss_limit_mb=2048 -max_len=65536 \
	      -artifact_prefix=$(FUZZ_BUILD)/crashes/$${name}- $$work $$seeds > $(FUZZ_BUILD)/$$name.log 2>&1 \
	    || { tail -40 $(FUZZ_BUILD)/$$name.log; echo "fuzz: $$name failed; the input is in $(FUZZ_BUILD)/crashes/"; exit 1; }; \
	  grep -E "stat::number_of_executed_units|stat::peak_rss_mb" $(FUZZ_BUILD)/$$name.log; \
	done

bench: build
	@for b in $(BUILD)/bench/*_bench; do echo "== $$b"; $$b --benchmark_min_time=0.2; done

clean:
	rm -rf $(BUILD)
