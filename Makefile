# The first two targets are all the set-up there is on a fresh Debian machine
# once make is there (apt-get install git make, as root): `make run` and
# `make test` install the compiler, CMake and the rest of what they need.

# What each target needs, for ./scripts/install-deps: KIND:WHAT:PACKAGE, a
# command, a pkg-config module or a file, with the Debian package that has it.
# Off Debian the script names what is missing, to be installed by hand.
comma := ,
# The compiler CMake picks: CXX when given, otherwise the first it finds.
CXX_NEED := command:$(if $(filter default,$(origin CXX)),c++$(comma)g++$(comma)clang++,$(firstword $(CXX))):g++
BUILD_NEEDS := command:cmake:cmake command:ninja:ninja-build
TEST_NEEDS := $(BUILD_NEEDS) command:pkg-config:pkg-config module:gtest:libgtest-dev \
  module:gmock:libgmock-dev module:vterm:libvterm-dev module:benchmark:libbenchmark-dev \
  command:screen:screen command:ps:procps
CLANG_NEED := command:clang++-14:clang-14
CLANG_RUNTIME_NEED := file:/usr/lib/llvm-14/lib/clang/*/lib/*/libclang_rt.fuzzer*.a:libclang-rt-14-dev
LIBCXX_NEEDS := $(BUILD_NEEDS) $(CLANG_NEED) command:pkg-config:pkg-config module:vterm:libvterm-dev \
  command:screen:screen command:ps:procps \
  file:/usr/lib/llvm-14/include/c++/v1/vector:libc++-14-dev \
  file:/usr/lib/llvm-14/lib/libc++abi.*:libc++abi-14-dev \
  file:/usr/src/googletest/CMakeLists.txt:googletest
WINDOWS_NEEDS := $(BUILD_NEEDS) command:x86_64-w64-mingw32-g++-posix:g++-mingw-w64-x86-64-posix \
  file:/usr/lib/wine/wine64:wine64 file:/usr/src/googletest/CMakeLists.txt:googletest \
  command:setarch:util-linux command:timeout:coreutils
# The release: the build machine's g++ (static), the cross compilers, the
# Debian tools, arm64's shared libraries for the arm64 package's Depends, zip,
# and what `make windows` builds with.
CROSS_COMPILER_NEEDS := command:aarch64-linux-gnu-g++:g++-aarch64-linux-gnu \
  command:arm-linux-gnueabihf-g++:g++-arm-linux-gnueabihf
RELEASE_NEEDS := $(BUILD_NEEDS) command:git:git command:x86_64-linux-gnu-g++:g++ $(CROSS_COMPILER_NEEDS) \
  command:dpkg-buildflags:dpkg-dev command:lintian:lintian command:zip:zip command:unzip:unzip \
  file:/usr/lib/aarch64-linux-gnu/libstdc++.so.6:libstdc++6:arm64 \
  command:x86_64-w64-mingw32-g++-posix:g++-mingw-w64-x86-64-posix \
  file:/usr/src/googletest/CMakeLists.txt:googletest
# The tests on other processors: the release executables of the commit (made
# when dist/ has none of it), the s390x cross compiler, qemu-user.
CROSS_NEEDS := $(TEST_NEEDS) command:git:git command:x86_64-linux-gnu-g++:g++ $(CROSS_COMPILER_NEEDS) \
  command:s390x-linux-gnu-g++:g++-s390x-linux-gnu command:qemu-aarch64-static:qemu-user-static \
  file:/usr/src/googletest/CMakeLists.txt:googletest
# emscripten's optimizer needs node and Debian's acorn module; the page takes
# its terminal from the npm registry, its font from fonts-dejavu-core; its
# tests drive chromium.
WEB_NEEDS := $(BUILD_NEEDS) command:em++:emscripten command:node:nodejs \
  file:/usr/share/nodejs/acorn/package.json:node-acorn command:npm:npm \
  file:/usr/src/googletest/CMakeLists.txt:googletest \
  file:/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf:fonts-dejavu-core
WEB_TEST_NEEDS := $(WEB_NEEDS) command:chromium:chromium

PREFIX ?= /usr/local
DESTDIR ?=
JOBS ?= $(shell nproc 2>/dev/null || echo 2)

.PHONY: run test build build-tests bench bench-windows install uninstall sanitize clang libcxx packaged windows web web-page web-serve web-zip bench-web fuzz check clean \
  release reproducible deb-check source-check cross

# Builds and starts the program.
run: build
	./build/sweethearometer

# Installs what the tests need, builds everything and runs every test.
test: build-tests
	ctest --preset dev -j $(JOBS)

build:
	./scripts/install-deps $(BUILD_NEEDS) $(CXX_NEED)
	cmake --preset dev >/dev/null
	cmake --build --preset dev --target sweethearometer

build-tests:
	./scripts/install-deps $(TEST_NEEDS) $(CXX_NEED)
	cmake --preset dev -DSWEET_REQUIRE_TESTS=ON >/dev/null
	cmake --build --preset dev

# Every benchmark, each figure beside its floor from the same run; in a git
# checkout on x86_64 also the static release executable of the commit beside
# this build's.
BENCH_RELEASE := build-release/bench
bench: build-tests
	if [ "$$(uname -m)" = x86_64 ] && [ "$$(git rev-parse --show-toplevel 2>/dev/null)" = "$(CURDIR)" ]; then \
	  ./scripts/install-deps command:x86_64-linux-gnu-g++:g++ && \
	  ./scripts/make-release --jobs $(JOBS) --out $(BENCH_RELEASE) linux-x86_64 >/dev/null && \
	  tar -xzf $(BENCH_RELEASE)/sweethearometer-*-linux-x86_64.tar.gz -C $(BENCH_RELEASE) && \
	  ./scripts/run-benchmarks build $(BENCH_RELEASE)/sweethearometer-*/sweethearometer; \
	else \
	  ./scripts/run-benchmarks build; \
	fi

# PREFIX and DESTDIR as usual, the directories GNUInstallDirs names: by default
# the executable to bin/, the man page to share/man/man1/, the license to
# share/doc/sweethearometer/.
install: build
	DESTDIR="$(DESTDIR)" cmake --install build --prefix "$(PREFIX)" --strip

# The same files from the same directories, PREFIX and DESTDIR as for install.
uninstall:
	cmake --preset dev >/dev/null
	DESTDIR="$(DESTDIR)" cmake -DCMAKE_INSTALL_PREFIX="$(PREFIX)" -P build/uninstall.cmake

# The tests again under AddressSanitizer and UndefinedBehaviorSanitizer.
sanitize:
	./scripts/install-deps $(TEST_NEEDS) $(CXX_NEED)
	cmake --preset sanitize >/dev/null
	cmake --build --preset sanitize
	ctest --preset sanitize -j $(JOBS)

# The tests built with clang 14.
clang:
	./scripts/install-deps $(TEST_NEEDS) $(CLANG_NEED)
	cmake --preset clang >/dev/null
	cmake --build --preset clang
	ctest --preset clang -j $(JOBS)

# The tests built with clang 14 and libc++, the product with only POSIX visible:
# what macOS and the BSDs have. GoogleTest is built from source for libc++.
libcxx:
	./scripts/install-deps $(LIBCXX_NEEDS)
	cmake --preset libcxx >/dev/null
	cmake --build --preset libcxx
	ctest --preset libcxx -j $(JOBS)

# A build as distributions make it, from scratch: plain CMake, Release, the
# distribution's compiler flags (CPPFLAGS joined to CXXFLAGS as debhelper
# does), no warnings as errors, the C++ run-time linked shared as distributions
# require; then every test. CXX picks the compiler.
packaged:
	./scripts/install-deps $(TEST_NEEDS) command:$(firstword $(CXX)):g++ command:dpkg-buildflags:dpkg-dev
	rm -rf build-packaged
	eval "$$(dpkg-buildflags --export=sh)" && export CXXFLAGS="$$CXXFLAGS $$CPPFLAGS" && \
	  CXX="$(CXX)" cmake -S . -B build-packaged -DCMAKE_BUILD_TYPE=Release -DSWEET_STATIC_RUNTIME=OFF >/dev/null
	cmake --build build-packaged --parallel $(JOBS)
	ctest --test-dir build-packaged -j $(JOBS) --output-on-failure

# Cross-built for 64-bit Windows with mingw-w64, every test that applies run
# under wine in a wine prefix of build-windows/. The prefix is made (and its
# server started) before the build, since the build lists each test program's
# tests by running it; at the end every wine process of that prefix is
# stopped, whether the tests passed or not.
WINE_PREFIX := build-windows/wine-prefix
windows:
	./scripts/install-deps $(WINDOWS_NEEDS)
	cmake --preset windows >/dev/null
	status=0; \
	  { ./scripts/wine-run --init $(WINE_PREFIX) && cmake --build --preset windows && ctest --preset windows -j $(JOBS); } || status=$$?; \
	  ./scripts/wine-run --stop $(WINE_PREFIX); \
	  exit $$status

# The Windows console's key-to-screen time beside a minimal C echo, and the
# console calls per echoed key, under wine through the tests' console host.
bench-windows: windows
	status=0; \
	  { ./scripts/wine-run --init $(WINE_PREFIX) && \
	    ./scripts/wine-run build-windows/bench/windows/key_latency_bench.exe 400 && \
	    WINEPREFIX="$(CURDIR)/$(WINE_PREFIX)" bench/windows/console_calls_per_key.sh \
	      build-windows/bench/windows/key_latency_bench.exe 200; } || status=$$?; \
	  ./scripts/wine-run --stop $(WINE_PREFIX); \
	  exit $$status

# Every artifact of the commit's version into dist/: the source, static Linux
# executables (x86_64, aarch64, armv7), Debian packages (amd64, arm64), the
# Windows zip, the web page's zip, SHA256SUMS. ARTIFACTS picks some (e.g.
# ARTIFACTS=linux-x86_64).
release:
	./scripts/install-deps $(RELEASE_NEEDS)
	./scripts/make-release --jobs $(JOBS) $(ARTIFACTS)

# Two release builds from two clean clones in different folders, with
# different umask, time zone and locale, compared byte for byte.
reproducible:
	./scripts/install-deps $(RELEASE_NEEDS)
	./scripts/check-reproducible --jobs $(JOBS) $(ARTIFACTS)

# The amd64 package of dist/ installed with apt-get, run and removed (as root).
deb-check:
	./scripts/check-deb

# The source tarball of dist/ unpacked elsewhere: make test there, without git.
source-check:
	./scripts/check-source --jobs $(JOBS)

# The end-to-end tests against the aarch64 and armv7 release executables and
# an s390x build, and the aarch64 unit tests, all under qemu-user.
cross: build-tests
	./scripts/install-deps $(CROSS_NEEDS)
	./scripts/test-cross-arch --jobs $(JOBS) $(ARCHES)

# The program in a web page, built with emscripten into build-web/page/, its
# unit tests under node and the page end to end in headless Chromium.
WEB_ENV := NODE_PATH=/usr/share/nodejs$${NODE_PATH:+:$$NODE_PATH}
web: web-page
	./scripts/install-deps $(WEB_TEST_NEEDS)
	ctest --preset web -j $(JOBS)

web-page:
	./scripts/install-deps $(WEB_NEEDS)
	$(WEB_ENV) cmake --preset web >/dev/null
	$(WEB_ENV) cmake --build --preset web --parallel $(JOBS) $(if $(WEB_TARGET),--target $(WEB_TARGET))

# The page on this machine only, until Ctrl+C.
WEB_PORT ?= 8000
web-serve: web-page
	./scripts/install-deps command:python3:python3
	@echo "The page: http://127.0.0.1:$(WEB_PORT)/"
	cd build-web/page && python3 -m http.server --bind 127.0.0.1 $(WEB_PORT)

# The page as sweethearometer-VERSION-web.zip in WEB_ZIP_DIR, reproducibly.
# WEB_TARGET=page builds the page alone, without the tests.
WEB_ZIP_DIR ?= dist
web-zip: web-page
	./scripts/install-deps command:zip:zip
	./scripts/web-bundle build-web/page "$(WEB_ZIP_DIR)"

# Key-to-screen time in the page beside a minimal echo page, load to the
# first prompt, the page's size; the table also into doc/figures/bench-web.md.
bench-web: web-page
	./scripts/install-deps $(WEB_TEST_NEEDS)
	node bench/web/page_bench.mjs build-web --figures doc/figures/bench-web.md

# The fuzz targets for a bounded time each.
FUZZ_SECONDS ?= 60
fuzz:
	./scripts/install-deps $(BUILD_NEEDS) $(CLANG_NEED) $(CLANG_RUNTIME_NEED)
	cmake --preset fuzz >/dev/null
	cmake --build --preset fuzz --target fuzzers
	./scripts/run-fuzzers build-fuzz $(FUZZ_SECONDS)

clean:
	rm -rf build build-sanitize build-clang build-libcxx build-packaged build-fuzz
	[ ! -d $(WINE_PREFIX) ] || ./scripts/wine-run --stop $(WINE_PREFIX)
	rm -rf build-windows build-web build-release build-cross dist
