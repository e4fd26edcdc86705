# One-command set-up on a fresh Debian machine: `make run` and `make test`.
BUILD ?= build
JOBS ?= $(shell nproc)
CMAKE_FLAGS ?= -DCMAKE_BUILD_TYPE=RelWithDebInfo -DPIPSTACK_WERROR=ON
PREFIX ?= /usr/local
PACKAGE_BUILD ?= $(BUILD)-package
SANITIZE_BUILD ?= $(BUILD)-asan
FUZZ_BUILD ?= $(BUILD)-fuzz
BENCH_BUILD ?= $(BUILD)-bench
FUZZ_SECONDS ?= 60
FUZZ_CORPUS := fuzz/corpus/records

.PHONY: deps configure build run test test-sanitize fuzz bench clean install package

deps:
	./tools/install-deps

configure: deps
	cmake -S . -B $(BUILD) -G Ninja $(CMAKE_FLAGS)

build: configure
	cmake --build $(BUILD) -j $(JOBS)

# Only the game and what it needs beside it (the help file), not the tests.
run: configure
	cmake --build $(BUILD) -j $(JOBS) --target pipstack
	./$(BUILD)/app/pipstack

# Every test, then every test again under the sanitizers, then the fuzzer.
test: build
	ctest --test-dir $(BUILD) --output-on-failure -j $(JOBS)
	$(MAKE) --no-print-directory test-sanitize
	$(MAKE) --no-print-directory fuzz

# The whole suite built with AddressSanitizer and UndefinedBehaviorSanitizer;
# any report fails the test that provoked it.
test-sanitize: deps
	cmake -S . -B $(SANITIZE_BUILD) -G Ninja $(CMAKE_FLAGS) -DPIPSTACK_SANITIZE=ON -DPIPSTACK_BENCH=OFF
	cmake --build $(SANITIZE_BUILD) -j $(JOBS)
	ctest --test-dir $(SANITIZE_BUILD) --output-on-failure -j $(JOBS)

# The records reader under libFuzzer for FUZZ_SECONDS. An input that crashes,
# hangs or allocates without bound is kept in $(FUZZ_CORPUS), whose every file
# the test suite replays; new coverage stays in the build folder.
fuzz: deps
	CC=clang CXX=clang++ cmake -S . -B $(FUZZ_BUILD) -G Ninja $(CMAKE_FLAGS) -DPIPSTACK_FUZZ=ON \
		-DPIPSTACK_BENCH=OFF
	cmake --build $(FUZZ_BUILD) -j $(JOBS) --target fuzz_records
	mkdir -p $(FUZZ_BUILD)/corpus
	./$(FUZZ_BUILD)/fuzz/fuzz_records -max_total_time=$(FUZZ_SECONDS) -max_len=16384 \
		-timeout=10 -rss_limit_mb=2048 -malloc_limit_mb=64 -print_final_stats=1 \
		-artifact_prefix=$(FUZZ_CORPUS)/ $(FUZZ_BUILD)/corpus $(FUZZ_CORPUS) \
		|| { echo "fuzz: the failing input is kept in $(FUZZ_CORPUS); commit it with the fix" >&2; exit 1; }

# Every benchmark program (bench/bench_*), built with -O2; each prints its table.
bench: deps
	cmake -S . -B $(BENCH_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=Release \
		"-DCMAKE_CXX_FLAGS_RELEASE=-O2 -DNDEBUG" -DPIPSTACK_WERROR=ON \
		-DPIPSTACK_BENCH=ON -DPIPSTACK_TESTS=OFF
	cmake --build $(BENCH_BUILD) -j $(JOBS)
	@for program in $(BENCH_BUILD)/bench/bench_*; do \
		if [ -f "$$program" ] && [ -x "$$program" ]; then "$$program" || exit 1; fi; \
	done

clean:
	rm -rf $(BUILD) $(SANITIZE_BUILD) $(FUZZ_BUILD) $(BENCH_BUILD)

# The game looks for its help file in the data folder of the prefix it was
# configured for, so the build is configured for PREFIX before it is installed.
install: deps
	cmake -S . -B $(BUILD) -G Ninja $(CMAKE_FLAGS) -DCMAKE_INSTALL_PREFIX=$(PREFIX)
	cmake --build $(BUILD) -j $(JOBS)
	cmake --install $(BUILD) --prefix $(PREFIX)

# A Debian package installing into /usr, from a build folder of its own so that
# the everyday build keeps its prefix: $(PACKAGE_BUILD)/pipstack_<version>_<arch>.deb.
# Built with Debian's own flags: hardened, and free of this folder's path.
BUILD_FLAGS = DEB_BUILD_MAINT_OPTIONS=hardening=+all dpkg-buildflags --get
package: deps
	cmake -S . -B $(PACKAGE_BUILD) -G Ninja $(CMAKE_FLAGS) -DCMAKE_INSTALL_PREFIX=/usr \
		"-DCMAKE_CXX_FLAGS=$$($(BUILD_FLAGS) CPPFLAGS) $$($(BUILD_FLAGS) CXXFLAGS)" \
		"-DCMAKE_EXE_LINKER_FLAGS=$$($(BUILD_FLAGS) LDFLAGS)"
	cmake --build $(PACKAGE_BUILD) -j $(JOBS)
	cd $(PACKAGE_BUILD) && cpack -G DEB
