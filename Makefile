# The first two targets are all the set-up there is on a fresh Debian machine
# with g++ and CMake: `make run` and `make test`.

BUILD_PACKAGES := cmake ninja-build g++
TEST_PACKAGES := $(BUILD_PACKAGES) pkg-config libgtest-dev libgmock-dev libvterm-dev libbenchmark-dev screen
CHECK_PACKAGES := $(TEST_PACKAGES) clang-14 libclang-rt-14-dev
LIBCXX_PACKAGES := cmake ninja-build pkg-config clang-14 libc++-14-dev libc++abi-14-dev googletest libvterm-dev screen
PACKAGED_PACKAGES := $(TEST_PACKAGES) dpkg-dev

PREFIX ?= /usr/local
DESTDIR ?=
JOBS ?= $(shell nproc 2>/dev/null || echo 2)

.PHONY: run test build build-tests bench install uninstall sanitize clang libcxx packaged fuzz check clean

# Builds and starts the program.
run: build
	./build/sweethearometer

# Installs what the tests need, builds everything and runs every test.
test: build-tests
	ctest --preset dev -j $(JOBS)

build:
	./scripts/install-deps $(BUILD_PACKAGES)
	cmake --preset dev >/dev/null
	cmake --build --preset dev --target sweethearometer

build-tests:
	./scripts/install-deps $(TEST_PACKAGES)
	cmake --preset dev -DSWEET_REQUIRE_TESTS=ON >/dev/null
	cmake --build --preset dev

# Every benchmark, each figure beside its floor from the same run.
bench: build-tests
	./scripts/run-benchmarks build

# PREFIX and DESTDIR as usual: the executable to bin/, the man page to
# share/man/man1/, the license to share/doc/sweethearometer/.
install: build
	DESTDIR="$(DESTDIR)" cmake --install build --prefix "$(PREFIX)" --strip

uninstall:
	rm -f "$(DESTDIR)$(PREFIX)/bin/sweethearometer" "$(DESTDIR)$(PREFIX)/share/man/man1/sweethearometer.1" \
	  "$(DESTDIR)$(PREFIX)/share/doc/sweethearometer/LICENSE"
	-rmdir "$(DESTDIR)$(PREFIX)/share/doc/sweethearometer" 2>/dev/null

# The tests again under AddressSanitizer and UndefinedBehaviorSanitizer.
sanitize:
	./scripts/install-deps $(TEST_PACKAGES)
	cmake --preset sanitize >/dev/null
	cmake --build --preset sanitize
	ctest --preset sanitize -j $(JOBS)

# The tests built with clang 14.
clang:
	./scripts/install-deps $(CHECK_PACKAGES)
	cmake --preset clang >/dev/null
	cmake --build --preset clang
	ctest --preset clang -j $(JOBS)

# The tests built with clang 14 and libc++, the product with only POSIX visible:
# what macOS and the BSDs have. GoogleTest is built from source for libc++.
libcxx:
	./scripts/install-deps $(LIBCXX_PACKAGES)
	cmake --preset libcxx >/dev/null
	cmake --build --preset libcxx
	ctest --preset libcxx -j $(JOBS)

# A build as distributions make it, from scratch: plain CMake, Release, the
# distribution's compiler flags (CPPFLAGS joined to CXXFLAGS as debhelper
# does), no warnings as errors, the C++ run-time linked shared as distributions
# require; then every test. CXX picks the compiler.
packaged:
	./scripts/install-deps $(PACKAGED_PACKAGES)
	rm -rf build-packaged
	eval "$$(dpkg-buildflags --export=sh)" && export CXXFLAGS="$$CXXFLAGS $$CPPFLAGS" && \
	  CXX="$(CXX)" cmake -S . -B build-packaged -DCMAKE_BUILD_TYPE=Release -DSWEET_STATIC_RUNTIME=OFF >/dev/null
	cmake --build build-packaged --parallel $(JOBS)
	ctest --test-dir build-packaged -j $(JOBS) --output-on-failure

# The fuzz targets for a bounded time each.
FUZZ_SECONDS ?= 60
fuzz:
	./scripts/install-deps $(CHECK_PACKAGES)
	cmake --preset fuzz >/dev/null
	cmake --build --preset fuzz --target fuzzers
	./scripts/run-fuzzers build-fuzz $(FUZZ_SECONDS)

clean:
	rm -rf build build-sanitize build-clang build-libcxx build-packaged build-fuzz
