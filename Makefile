# One-command set-up on a fresh Debian machine: `make run` and `make test`.
BUILD ?= build
JOBS ?= $(shell nproc)
CMAKE_FLAGS ?= -DCMAKE_BUILD_TYPE=RelWithDebInfo -DPIPSTACK_WERROR=ON
PREFIX ?= /usr/local
PACKAGE_BUILD ?= $(BUILD)-package

.PHONY: deps configure build run test clean install package

deps:
	./tools/install-deps

configure: deps
	cmake -S . -B $(BUILD) -G Ninja $(CMAKE_FLAGS)

build: configure
	cmake --build $(BUILD) -j $(JOBS)

run: build
	./$(BUILD)/app/pipstack

test: build
	ctest --test-dir $(BUILD) --output-on-failure -j $(JOBS)

clean:
	rm -rf $(BUILD)

# The game looks for its help file in the data folder of the prefix it was
# configured for, so the build is configured for PREFIX before it is installed.
install: deps
	cmake -S . -B $(BUILD) -G Ninja $(CMAKE_FLAGS) -DCMAKE_INSTALL_PREFIX=$(PREFIX)
	cmake --build $(BUILD) -j $(JOBS)
	cmake --install $(BUILD) --prefix $(PREFIX)

# A Debian package installing into /usr, from a build folder of its own so that
# the everyday build keeps its prefix: $(PACKAGE_BUILD)/pipstack_<version>_<arch>.deb.
package: deps
	cmake -S . -B $(PACKAGE_BUILD) -G Ninja $(CMAKE_FLAGS) -DCMAKE_INSTALL_PREFIX=/usr
	cmake --build $(PACKAGE_BUILD) -j $(JOBS)
	cd $(PACKAGE_BUILD) && cpack -G DEB
