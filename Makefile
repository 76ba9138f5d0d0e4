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

.PHONY: all deps configure build run test sanitize bench clean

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
	@cmake --preset sanitize $(CMAKE_ARGS) > /dev/null
	@cmake --build build/sanitize -j$(JOBS) $(BUILD_FLAGS)
	SDL_VIDEODRIVER=offscreen ALSOFT_DRIVERS=null ASAN_OPTIONS=abort_on_error=1 LSAN_OPTIONS=suppressions=$(CURDIR)/.ci/lsan.supp \
	UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
	ctest --test-dir build/sanitize --output-on-failure -j$(JOBS) --timeout 900

bench: build
	@for b in $(BUILD)/bench/*_bench; do echo "== $$b"; $$b --benchmark_min_time=0.2; done

clean:
	rm -rf $(BUILD)
