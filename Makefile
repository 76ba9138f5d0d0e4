# Dapple Dash: the two commands a newcomer needs are `make run` and `make test`.
# Both install missing Debian packages first (tools/install-deps).
BUILD ?= build
JOBS ?= $(shell nproc 2>/dev/null || echo 2)
CMAKE_ARGS ?=
ARGS ?=

.PHONY: all deps configure build run test sanitize bench clean

all: build

deps:
	@./tools/install-deps

configure: deps
	@cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo $(CMAKE_ARGS) > $(BUILD).configure.log 2>&1 || { cat $(BUILD).configure.log; exit 1; }
	@rm -f $(BUILD).configure.log

build: configure
	@cmake --build $(BUILD) -j$(JOBS)

run: build
	./$(BUILD)/dappledash $(ARGS)

test: build
	SDL_VIDEODRIVER=offscreen ALSOFT_DRIVERS=null ctest --test-dir $(BUILD) --output-on-failure -j$(JOBS) --timeout 600

# AddressSanitizer + UndefinedBehaviorSanitizer build of the tests.
sanitize: deps
	@cmake --preset sanitize $(CMAKE_ARGS) > /dev/null
	@cmake --build build/sanitize -j$(JOBS)
	SDL_VIDEODRIVER=offscreen ALSOFT_DRIVERS=null ASAN_OPTIONS=abort_on_error=1 LSAN_OPTIONS=suppressions=$(CURDIR)/.ci/lsan.supp \
	UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
	ctest --test-dir build/sanitize --output-on-failure -j$(JOBS) --timeout 900

bench: build
	@for b in $(BUILD)/bench/*_bench; do echo "== $$b"; $$b --benchmark_min_time=0.2; done

clean:
	rm -rf $(BUILD)
