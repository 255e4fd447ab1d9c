# The two commands of the README: `make run` and `make test`. Both install what is missing first.
BUILD_DIR ?= build
JOBS ?= $(shell nproc)
CMAKE_FLAGS ?=
GENERATOR := $(shell command -v ninja >/dev/null 2>&1 && echo "-G Ninja")

# ccache hits across fresh clones: paths relative to the clone, the build folder left out of the key.
export CCACHE_BASEDIR := $(CURDIR)
export CCACHE_NOHASHDIR := 1

.PHONY: all deps configure build run test bench fuzz sanitize payload clean

all: build

deps:
	@scripts/install-deps

configure: deps
	@if [ ! -f $(BUILD_DIR)/CMakeCache.txt ]; then \
		cmake -S . -B $(BUILD_DIR) $(GENERATOR) -DCMAKE_BUILD_TYPE=RelWithDebInfo $(CMAKE_FLAGS); \
	fi

build: configure
	cmake --build $(BUILD_DIR) -j $(JOBS)

# The installer with its payload beside it: build/src/installer/…/ostrel91-installer and Payload/.
payload: configure
	cmake --build $(BUILD_DIR) -j $(JOBS) --target ostrel_installer_payload

# Only what the application needs: the test programs are built by `make test`.
run: configure
	cmake --build $(BUILD_DIR) -j $(JOBS) --target ostrel_app
	@scripts/run-app $(BUILD_DIR)

test: build
	@scripts/run-tests $(BUILD_DIR) $(JOBS)

# The benchmarks without a window (Google Benchmark, the startup-read replay among them), then the
# window benchmarks of a developer build of the application (build-dev, developer switches read
# from the environment) under a virtual display: resize, traffic resize on a recorded capture of
# the emulated device (BENCH_TRAFFIC_SECONDS per run), and the guide's pictures into build-dev/guide;
# first the start, against a trivial JUCE window built beside the application.
BENCH_TRAFFIC_SECONDS ?= 20
bench: deps
	cmake -S . -B $(BUILD_DIR)-bench $(GENERATOR) -DCMAKE_BUILD_TYPE=Release -DOSTREL_BUILD_UI=OFF \
		-DOSTREL_BUILD_TESTS=OFF -DOSTREL_BUILD_BENCH=ON
	cmake --build $(BUILD_DIR)-bench -j $(JOBS) --target ostrel_bench ostrel_startup_capture ostrel_first_preview
	$(BUILD_DIR)-bench/bench/ostrel_bench
	$(BUILD_DIR)-bench/bench/ostrel_first_preview
	$(BUILD_DIR)-bench/bench/ostrel_startup_capture $(BUILD_DIR)-bench/capture
	cmake -S . -B $(BUILD_DIR)-dev $(GENERATOR) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DOSTREL_BUILD_TESTS=OFF \
		-DOSTREL_DEVELOPER_TOOLS=ON
	cmake --build $(BUILD_DIR)-dev -j $(JOBS) --target ostrel_app ostrel_trivial_window
	@scripts/run-window-benchmarks $(BUILD_DIR)-dev $(BUILD_DIR)-bench/capture/traffic.jsonl \
		$(BENCH_TRAFFIC_SECONDS)

# Runs every fuzz target for FUZZ_SECONDS each (libFuzzer, clang, with address and UB sanitizers).
FUZZ_SECONDS ?= 120
fuzz: deps
	CC=clang CXX=clang++ cmake -S . -B $(BUILD_DIR)-fuzz $(GENERATOR) -DCMAKE_BUILD_TYPE=RelWithDebInfo \
		-DOSTREL_FUZZ=ON -DOSTREL_BUILD_UI=OFF
	cmake --build $(BUILD_DIR)-fuzz -j $(JOBS)
	@scripts/run-fuzz $(BUILD_DIR)-fuzz $(FUZZ_SECONDS)

# The whole suite under AddressSanitizer and UndefinedBehaviorSanitizer (build-sanitize), then the
# tests without a window under ThreadSanitizer (build-tsan), then the plug-in's state tests in a
# test host under ThreadSanitizer (build-tsan-plugin).
sanitize: deps
	@scripts/run-sanitize $(BUILD_DIR) $(JOBS)

clean:
	rm -rf $(BUILD_DIR) $(BUILD_DIR)-bench $(BUILD_DIR)-dev $(BUILD_DIR)-fuzz $(BUILD_DIR)-sanitize $(BUILD_DIR)-tsan \
		$(BUILD_DIR)-tsan-plugin
