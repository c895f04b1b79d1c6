# The first two targets are all the set-up there is on a fresh Debian machine
# once make is there (apt-get install git make, as root): `make run` and
# `make test` install the compiler, CMake and the rest of what they need.

# What each target needs, for ./scripts/install-deps: KIND:WHAT:PACKAGE, a
# command, a pkg-config module or a file, with the Debian package that has it.
# Off Debian the script names what is missing, to be installed by hand.
comma := ,
# The compiler CMake picks: CXX when given, otherwise the first it finds; the
# package is known from its name (clang++-19: clang-19).
CXX_NEED := compiler:$(if $(filter default,$(origin CXX)),c++$(comma)g++$(comma)clang++,$(firstword $(CXX)))
BUILD_NEEDS := command:cmake:cmake command:ninja:ninja-build
TEST_NEEDS := $(BUILD_NEEDS) command:pkg-config:pkg-config module:gtest:libgtest-dev \
  module:gmock:libgmock-dev module:vterm:libvterm-dev module:benchmark:libbenchmark-dev \
  command:screen:screen command:ps:procps command:dpkg-deb:dpkg command:zip:zip command:zipinfo:unzip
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
# The Linux processors (cmake/architectures.txt, whose columns are name,
# processor, triplet, compiler, qemu, debian, suite, release, unit): the
# cross compilers of those the release ships, of all of them, their emulators.
ARCHITECTURES := cmake/architectures.txt
RELEASE_COMPILER_NEEDS := $(shell awk '/^[^\#]/ && $$5 != "-" && $$8 != "none" { printf "command:%s-g++:%s ", $$3, $$4 }' $(ARCHITECTURES))
CROSS_COMPILER_NEEDS := $(shell awk '/^[^\#]/ && $$5 != "-" { printf "command:%s-g++:%s ", $$3, $$4 }' $(ARCHITECTURES))
QEMU_NEEDS := $(shell awk '/^[^\#]/ && $$5 != "-" { printf "command:%s:qemu-user-static ", $$5 }' $(ARCHITECTURES))
# The release: the build machine's g++ (static), the cross compilers, the
# Debian tools, apt and the archive's keyring (the packages' Depends are read
# from their architecture's Debian libraries, downloaded), zip, and what
# `make windows` builds with.
DEBIAN_ARCHIVE_NEEDS := command:apt-get:apt file:/usr/share/keyrings/debian-archive-keyring.gpg:debian-archive-keyring
RELEASE_NEEDS := $(BUILD_NEEDS) command:git:git command:x86_64-linux-gnu-g++:g++ $(RELEASE_COMPILER_NEEDS) \
  command:dpkg-buildflags:dpkg-dev command:lintian:lintian command:zip:zip command:unzip:unzip \
  $(DEBIAN_ARCHIVE_NEEDS) command:x86_64-w64-mingw32-g++-posix:g++-mingw-w64-x86-64-posix \
  file:/usr/src/googletest/CMakeLists.txt:googletest
# The tests on other processors: the release files of the commit (made when
# dist/ has none of them), every cross compiler, qemu-user, debootstrap for
# the packages' Debian roots.
CROSS_NEEDS := $(TEST_NEEDS) command:git:git command:x86_64-linux-gnu-g++:g++ $(CROSS_COMPILER_NEEDS) \
  $(QEMU_NEEDS) command:dpkg-buildflags:dpkg-dev command:lintian:lintian $(DEBIAN_ARCHIVE_NEEDS) \
  command:debootstrap:debootstrap file:/usr/src/googletest/CMakeLists.txt:googletest
# emscripten's optimizer needs node and Debian's acorn module; the page takes
# its terminal from the npm registry, its font from fonts-dejavu-core, cut by
# python3's fontTools and written as WOFF2 with brotli; its tests drive
# chromium, firefox-esr, and WebKit's MiniBrowser through WebKitWebDriver on
# an Xvfb display, end what they started by ps, and zip the page as web-zip does.
WEB_NEEDS := $(BUILD_NEEDS) command:em++:emscripten command:node:nodejs \
  file:/usr/share/nodejs/acorn/package.json:node-acorn command:npm:npm \
  file:/usr/src/googletest/CMakeLists.txt:googletest \
  file:/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf:fonts-dejavu-core \
  command:python3:python3 file:/usr/lib/python3/dist-packages/fontTools/subset/__init__.py:python3-fonttools \
  file:/usr/lib/python3/dist-packages/brotli.py:python3-brotli
WEB_TEST_NEEDS := $(WEB_NEEDS) command:chromium:chromium command:firefox-esr:firefox-esr \
  command:WebKitWebDriver:webkit2gtk-driver command:Xvfb:xvfb command:ps:procps \
  file:/usr/lib/*/webkit2gtk-4.1/MiniBrowser:libwebkit2gtk-4.1-0 command:zip:zip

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
# this build's. The figures also go into BENCH_FIGURES, with the date and
# the machine.
BENCH_RELEASE := build-release/bench
BENCH_FIGURES ?= doc/figures/bench.md
bench: build-tests
	if [ "$$(uname -m)" = x86_64 ] && [ "$$(git rev-parse --show-toplevel 2>/dev/null)" = "$(CURDIR)" ]; then \
	  ./scripts/install-deps command:x86_64-linux-gnu-g++:g++ && \
	  ./scripts/make-release --jobs $(JOBS) --out $(BENCH_RELEASE) linux-x86_64 >/dev/null && \
	  tar -xzf $(BENCH_RELEASE)/sweethearometer-*-linux-x86_64.tar.gz -C $(BENCH_RELEASE) && \
	  ./scripts/run-benchmarks --figures $(BENCH_FIGURES) build $(BENCH_RELEASE)/sweethearometer-*/sweethearometer; \
	else \
	  ./scripts/run-benchmarks --figures $(BENCH_FIGURES) build; \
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
	./scripts/install-deps $(TEST_NEEDS) compiler:$(firstword $(CXX)) command:dpkg-buildflags:dpkg-dev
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
# console calls per echoed key, under wine through the tests' console host;
# the figures also go into BENCH_WINDOWS_FIGURES, with the date and the machine.
BENCH_WINDOWS_OUT := build-windows/bench-figures
BENCH_WINDOWS_FIGURES ?= doc/figures/bench-windows.md
bench-windows: windows
	rm -rf $(BENCH_WINDOWS_OUT) && mkdir -p $(BENCH_WINDOWS_OUT)
	status=0; \
	  { ./scripts/wine-run --init $(WINE_PREFIX) && \
	    ./scripts/wine-run build-windows/bench/windows/key_latency_bench.exe 400 \
	      >$(BENCH_WINDOWS_OUT)/key_latency_bench.out && \
	    cat $(BENCH_WINDOWS_OUT)/key_latency_bench.out && \
	    WINEPREFIX="$(CURDIR)/$(WINE_PREFIX)" bench/windows/console_calls_per_key.sh \
	      build-windows/bench/windows/key_latency_bench.exe 200 >$(BENCH_WINDOWS_OUT)/console_calls_per_key.out && \
	    cat $(BENCH_WINDOWS_OUT)/console_calls_per_key.out && \
	    ./scripts/bench-figures windows $(BENCH_WINDOWS_OUT) $(BENCH_WINDOWS_FIGURES) build-windows && \
	    echo "The figures: $(BENCH_WINDOWS_FIGURES)"; } || status=$$?; \
	  ./scripts/wine-run --stop $(WINE_PREFIX); \
	  exit $$status

# Every artifact of the commit's version into dist/: the source, static Linux
# executables and Debian packages (those cmake/architectures.txt names), the
# Windows zip, the web page's zip, SHA256SUMS. ARTIFACTS picks some (e.g.
# ARTIFACTS=linux-x86_64).
release:
	./scripts/install-deps $(RELEASE_NEEDS)
	./scripts/make-release --jobs $(JOBS) $(ARTIFACTS)

# Two release builds from two clean clones in different folders, with
# different umask, time zone and locale, compared byte for byte. AGAINST=dist
# takes the release make release made of this commit as the first.
reproducible:
	./scripts/install-deps $(RELEASE_NEEDS)
	./scripts/check-reproducible --jobs $(JOBS) $(if $(AGAINST),--against $(AGAINST)) $(ARTIFACTS)

# The amd64 package of dist/ installed with apt-get, run and removed (as root).
deb-check:
	./scripts/check-deb

# The source tarball of dist/ unpacked elsewhere: make test there, without git.
source-check:
	./scripts/check-source --jobs $(JOBS)

# For each processor of cmake/architectures.txt (ARCHES picks some): the
# end-to-end tests against its release executable (s390x: a test build),
# under qemu-user but on x86_64, and against its Debian package's executable
# with that architecture's own Debian libraries (a first-stage debootstrap
# root of build-cross/, as root); the aarch64 unit tests.
cross: build-tests
	./scripts/install-deps $(CROSS_NEEDS)
	./scripts/test-cross-arch --jobs $(JOBS) $(ARCHES)

# The program in a web page, built with emscripten into build-web/page/, its
# unit tests under node and the page end to end in Chromium, Firefox and WebKit.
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
