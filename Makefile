# Entry points: `make test` and `make run` do every set-up step themselves.
JOBS ?= $(shell nproc)
# Tests in parallel (scripts/run-tests); .ci/run runs twice the cores.
TEST_JOBS ?= $(JOBS)
ASAN_DIR    := build/asan
RELEASE_DIR := build/release
FUZZ_DIR    := build/fuzz
TSAN_DIR    := build/tsan
AARCH64_DIR := build/aarch64
CLANG_DIR   := build/clang
WINDOWS_DIR := build/windows
FUZZ_SECONDS ?= 60

.PHONY: all deps configure-asan configure-release build-asan build-release test run bench fuzz clean \
	configure-tsan tsan configure-aarch64 aarch64 aarch64-test configure-clang build-clang test-release test-clang \
	package test-install configure-windows windows windows-test

all: build-asan

deps:
	@bash scripts/install-deps

configure-asan: deps
	@cmake -S . -B $(ASAN_DIR) -G Ninja -DCMAKE_BUILD_TYPE=Debug -DOMK_SANITIZE=ON -DOMK_BUILD_TESTS=ON -DOMK_BUILD_BENCH=OFF >/dev/null

# One optimised tree for the benchmarks, the examples and the Release test run.
configure-release: deps
	@cmake -S . -B $(RELEASE_DIR) -G Ninja -DCMAKE_BUILD_TYPE=Release -DOMK_BUILD_TESTS=ON -DOMK_BUILD_BENCH=ON >/dev/null

# Clang at -O2, so a second compiler and optimisation level see every test.
configure-clang: deps
	@CC=clang CXX=clang++ cmake -S . -B $(CLANG_DIR) -G Ninja -DCMAKE_BUILD_TYPE=Release \
		-DCMAKE_C_FLAGS_RELEASE="-O2 -DNDEBUG" -DCMAKE_CXX_FLAGS_RELEASE="-O2 -DNDEBUG" \
		-DOMK_BUILD_TESTS=ON -DOMK_BUILD_BENCH=OFF >/dev/null

build-asan: configure-asan
	@cmake --build $(ASAN_DIR) -j $(JOBS)

build-release: configure-release
	@cmake --build $(RELEASE_DIR) -j $(JOBS)

build-clang: configure-clang
	@cmake --build $(CLANG_DIR) -j $(JOBS)

# Sanitizer build with all tests. Then what the Release tree installs is
# built, installed and built against from outside (test-install builds only
# those targets: the Release suite and the benchmarks are make test-release
# and make bench).
test: build-asan configure-release
	@JOBS=$(TEST_JOBS) bash scripts/run-tests $(ASAN_DIR)
	@JOBS=$(JOBS) bash scripts/test-install $(RELEASE_DIR)

test-install: configure-release
	@JOBS=$(JOBS) bash scripts/test-install $(RELEASE_DIR)

# The Debian package omkkernel_<version>_amd64.deb, in the Release tree.
package: build-release
	@cd $(RELEASE_DIR) && cpack -G DEB

# The whole suite again on the Release build (GCC -O3) and on the Clang build.
test-release: build-release
	@JOBS=$(TEST_JOBS) bash scripts/run-tests $(RELEASE_DIR)

test-clang: build-clang
	@JOBS=$(TEST_JOBS) bash scripts/run-tests $(CLANG_DIR)

# The example programs alone (no test or benchmark target), run one after
# another, then a few lines of what ran and whether each passed.
run: configure-release
	@cmake --build $(RELEASE_DIR) -j $(JOBS) --target example_programs
	@bash scripts/run-examples $(RELEASE_DIR)

# Each benchmark in a loopback-only network namespace where one can be made:
# participants announce themselves by multicast on every interface.
bench: build-release
	@for b in $(RELEASE_DIR)/bench/*_bench; do echo "== $$b"; OMK_ISOLATED_NET=1 sh scripts/test-netns $$b; done

fuzz: deps
	@bash scripts/run-fuzz $(FUZZ_DIR) $(FUZZ_SECONDS)

configure-tsan: deps
	@cmake -S . -B $(TSAN_DIR) -G Ninja -DCMAKE_BUILD_TYPE=Debug -DOMK_TSAN=ON -DOMK_BUILD_TESTS=ON -DOMK_BUILD_BENCH=OFF -DOMK_BUILD_EXAMPLES=OFF >/dev/null

# ThreadSanitizer build of the library and the tests labelled "threads"; any report fails the run.
tsan: configure-tsan
	@cmake --build $(TSAN_DIR) -j $(JOBS) --target omk_thread_tests
	@TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1 suppressions=$(CURDIR)/tests/tsan.supp $(TSAN_OPTIONS)" \
		JOBS=$(TEST_JOBS) bash scripts/run-tests $(TSAN_DIR) -L threads

clean:
	rm -rf build

# The code-generation service on 127.0.0.1:8080 with the stand-in tools and a
# workspace under build/.
.PHONY: run-codegen
run-codegen: build-release
	@mkdir -p $(RELEASE_DIR)/codegen-workspace
	@$(RELEASE_DIR)/codegen_service/codegen_service --address=127.0.0.1 --port=8080 \
	  --workspace-root=$(CURDIR)/$(RELEASE_DIR)/codegen-workspace

# Cross build for Linux aarch64 (library, examples, tests; static programs),
# its tests run under qemu-aarch64-static in the loopback-only namespace.
# Tests the emulator cannot run carry the label "qemu_unsupported" (docs/aarch64.md).
AARCH64_TEST_ARGS ?=
configure-aarch64: deps
	@cmake -S . -B $(AARCH64_DIR) -G Ninja -DCMAKE_TOOLCHAIN_FILE=$(CURDIR)/cmake/aarch64-linux-gnu.cmake \
		-DCMAKE_BUILD_TYPE=Release -DOMK_BUILD_TESTS=ON -DOMK_BUILD_BENCH=OFF >/dev/null

aarch64: configure-aarch64
	@cmake --build $(AARCH64_DIR) -j $(JOBS)

# Then an aarch64 publisher under the emulator and an x86-64 subscriber (the
# Release example) exchange 10,000 reliable samples.
aarch64-test: aarch64 configure-release
	@JOBS=$(TEST_JOBS) bash scripts/run-tests $(AARCH64_DIR) -LE qemu_unsupported $(AARCH64_TEST_ARGS)
	@cmake --build $(RELEASE_DIR) -j $(JOBS) --target example_keyedstring_pubsub
	@bash scripts/cross-pair $(AARCH64_DIR) $(RELEASE_DIR) 10000

# Cross build for Windows x86-64 with mingw-w64: OMKKernel.dll with every
# layer, codegen_service, the examples of the Windows build and the tests,
# run under Wine (its own prefix in $(WINDOWS_DIR)/wineprefix, no display) in
# the loopback-only namespace. Tests Wine cannot honour carry the label
# "wine_unsupported", open defects of the Windows build "windows_open" (docs/windows.md).
WINDOWS_TEST_ARGS ?=
configure-windows: deps
	@cmake -S . -B $(WINDOWS_DIR) -G Ninja -DCMAKE_TOOLCHAIN_FILE=$(CURDIR)/cmake/x86_64-w64-mingw32.cmake \
		-DCMAKE_BUILD_TYPE=Release -DOMK_BUILD_TESTS=ON -DOMK_BUILD_BENCH=OFF >/dev/null

windows: configure-windows
	@cmake --build $(WINDOWS_DIR) -j $(JOBS)

# Then a Windows publisher under Wine and the Linux subscriber (the Release
# example) exchange 10,000 reliable samples, and the other way round; a C and
# a C++ model built for Windows run a task of 500 forced steps of the Linux
# stand-in task server beside a Linux model; and the two example models,
# built for Windows at -O0 and at -O2, run a task of 500 forced steps each.
# Each script starts the Wine server in its own loopback-only namespace, where
# Wine opens the programs' sockets, and ends it there (scripts/wine-server):
# it refuses to run while a server of the prefix runs elsewhere.
windows-test: windows configure-release
	@JOBS=$(TEST_JOBS) bash scripts/run-tests $(WINDOWS_DIR) -LE 'wine_unsupported|windows_open' $(WINDOWS_TEST_ARGS)
	@cmake --build $(RELEASE_DIR) -j $(JOBS) --target example_keyedstring_pubsub omk-taskserver omk_task_model_cxx
	@bash scripts/cross-pair $(WINDOWS_DIR) $(RELEASE_DIR) 10000
	@bash scripts/cross-pair $(WINDOWS_DIR) $(RELEASE_DIR) 10000 reverse
	@bash scripts/cross-task $(WINDOWS_DIR) $(RELEASE_DIR) 500
