# One-command set-up on a fresh Debian machine: `make run` and `make test`.
# Each build is a preset of CMakePresets.json, in the folder the preset names:
# build (default), build-asan, build-fuzz, build-bench, build-package.
# As many jobs as this process may use cores: nproc counts the cores of its
# affinity (taskset, a container's or a CI runner's limit), not the machine's.
JOBS ?= $(shell env -u OMP_NUM_THREADS -u OMP_THREAD_LIMIT nproc)
PREFIX ?= /usr/local
FUZZ_SECONDS ?= 60
FUZZ_CORPUS := fuzz/corpus/records

.PHONY: deps configure build run test test-plain test-sanitize test-sanitize-run fuzz fuzz-now \
	bench clean install package translations

deps:
	./tools/install-deps run

# The tests' configure needs what only the test purpose installs, so playing
# and installing configure the same folder without them.
configure: deps
	cmake --preset default -DBUILD_TESTING=OFF

build: configure
	cmake --build --preset default -j $(JOBS)

# Only the game and what it needs beside it (the help file).
run: configure
	cmake --build --preset default -j $(JOBS) --target pipstack
	./build/app/pipstack

# Every test, built once: with the sanitizers, which check what the plain
# build's tests check and more. The plain build runs only what the sanitizer
# build cannot check for it (the tests labelled lint, dist and plain: the
# sources, the installed tree and the package, the whole soak stream), and
# builds only what those need. Then the three runs go side by side: the lint
# takes the cores while the end-to-end tests wait for their desktops. Each
# run's output comes whole once it ends.
test:
	./tools/install-deps test
	cmake --preset default
	cmake --preset asan
	cmake --preset fuzz
	cmake --build --preset default -j $(JOBS) --target pipstack_plain_checks
	cmake --build --preset asan -j $(JOBS)
	@echo "The plain checks, the sanitizer tests and the fuzzer run side by side;"
	@echo "each tells its results when it has ended."
	$(MAKE) --no-print-directory --output-sync=target -k -j 3 test-plain test-sanitize-run fuzz-now

# The plain build's share of `make test`.
test-plain:
	ctest --preset plain -j $(JOBS)

# The whole suite built with AddressSanitizer and UndefinedBehaviorSanitizer;
# any report fails the test that provoked it.
test-sanitize:
	./tools/install-deps test
	cmake --preset asan
	cmake --build --preset asan -j $(JOBS)
	$(MAKE) --no-print-directory test-sanitize-run

test-sanitize-run:
	ctest --preset asan -j $(JOBS)

# The records reader under libFuzzer for FUZZ_SECONDS. An input that crashes,
# hangs or allocates without bound is kept in $(FUZZ_CORPUS), whose every file
# the test suite replays; new coverage stays in the build folder.
fuzz:
	./tools/install-deps test
	cmake --preset fuzz
	$(MAKE) --no-print-directory fuzz-now

fuzz-now:
	cmake --build --preset fuzz -j $(JOBS)
	mkdir -p build-fuzz/corpus
	./build-fuzz/fuzz/fuzz_records -max_total_time=$(FUZZ_SECONDS) -max_len=16384 \
		-timeout=10 -rss_limit_mb=2048 -malloc_limit_mb=64 -print_final_stats=1 \
		-artifact_prefix=$(FUZZ_CORPUS)/ build-fuzz/corpus $(FUZZ_CORPUS) \
		|| { echo "fuzz: the failing input is kept in $(FUZZ_CORPUS); commit it with the fix" >&2; exit 1; }

# Every benchmark program (bench/bench_*); each prints its table.
bench:
	./tools/install-deps bench
	cmake --preset bench
	cmake --build --preset bench -j $(JOBS)
	@for program in build-bench/bench/bench_*; do \
		if [ -f "$$program" ] && [ -x "$$program" ]; then "$$program" || exit 1; fi; \
	done

# Brings translations/*.ts up to date with the texts of the code (lupdate);
# a new text then waits there, unfinished, for its translation.
translations: configure
	cmake --build --preset default --target update_translations

clean:
	rm -rf build build-asan build-fuzz build-bench build-package

# The game looks for its help file in the data folder of the prefix it was
# configured for, so the build is configured for PREFIX before it is installed.
install: deps
	cmake --preset default -DBUILD_TESTING=OFF -DCMAKE_INSTALL_PREFIX=$(PREFIX)
	cmake --build --preset default -j $(JOBS)
	cmake --install build --prefix $(PREFIX)

# A Debian package installing into /usr, from a build folder of its own so that
# the everyday build keeps its prefix: build-package/pipstack_<version>_<arch>.deb.
# Built with Debian's own flags, which the preset takes from the environment:
# hardened, and free of this folder's path.
package: deps
	eval "$$(DEB_BUILD_MAINT_OPTIONS=hardening=+all dpkg-buildflags --export=sh)" && \
		cmake --preset package
	cmake --build --preset package -j $(JOBS)
	cd build-package && cpack -G DEB
