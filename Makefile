# The two commands of the README, and the others around them.
#   make demo     build listpage and run it on the sample board
#   make test     build everything and run every test
#   make install  install listpage, its tools and man pages (PREFIX=/usr/local)
#   make sanitize build and run every test under AddressSanitizer + UBSan
#   make tsan     the scan engine's tests and the end-to-end tests under
#                 ThreadSanitizer
#   make fuzz     run every fuzz target for FUZZ_SECONDS seconds (clang)
#   make bench    the benchmarks: listpage beside dd, wc and mawk
#   make package  the Debian package listpage_VERSION_amd64.deb, from a clean
#                 build folder of its own (PACKAGE_BUILD), linked dynamically
#   make package-test  the package installed into a scratch root against the
#                 build tree, and lintian on it
#   make windows  listpage.exe and its tools (mingw-w64), tested under wine, zipped
BUILD ?= build
PACKAGE_BUILD ?= build-package
PREFIX ?= /usr/local
JOBS ?= $(shell nproc 2>/dev/null || echo 2)

.PHONY: all deps build test demo install clean bench sanitize tsan fuzz package package-test windows
FUZZ_SECONDS ?= 60

all: build

deps:
	@sh scripts/install-deps

build: deps
	@cmake -S . -B $(BUILD) -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
	@cmake --build $(BUILD) -j $(JOBS)

# The tests ask Debian's DOSBox how it reads the board's paths.
test: build
	@sh scripts/install-deps dosbox
	@ctest --test-dir $(BUILD) --output-on-failure -j $(JOBS)

demo: build
	@sh scripts/demo $(BUILD)

install: build
	@cmake --install $(BUILD) --prefix $(PREFIX)

clean:
	rm -rf $(BUILD)

windows: deps
	@sh scripts/windows $(BUILD)-windows $(JOBS) $(BUILD)

bench: build package
	@sh scripts/bench $(BUILD)

sanitize: deps
	@cmake -S . -B $(BUILD)-asan -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DLISTPAGE_SANITIZE=ON \
	  -DLISTPAGE_BENCH=OFF >/dev/null
	@cmake --build $(BUILD)-asan -j $(JOBS)
	@ASAN_OPTIONS=detect_leaks=1 ctest --test-dir $(BUILD)-asan --output-on-failure -j $(JOBS)

# The threads of the scan, in the engine and in the real program; a race
# report fails its test (the end-to-end tests take nothing on stderr).
TSAN_TESTS = ^(ScanEngine|EndToEnd)\.
tsan: deps
	@cmake -S . -B $(BUILD)-tsan -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DLISTPAGE_SANITIZE=thread \
	  -DLISTPAGE_BENCH=OFF >/dev/null
	@cmake --build $(BUILD)-tsan -j $(JOBS)
	@TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1" ctest --test-dir $(BUILD)-tsan \
	  --output-on-failure -j $(JOBS) -R '$(TSAN_TESTS)'

fuzz:
	@sh scripts/install-deps clang libclang-rt-14-dev
	@CXX=clang++ cmake -S . -B $(BUILD)-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
	  -DLISTPAGE_FUZZ=ON -DLISTPAGE_BENCH=OFF >/dev/null
	@cmake --build $(BUILD)-fuzz -j $(JOBS)
	@sh scripts/fuzz $(BUILD)-fuzz $(FUZZ_SECONDS)

# Debian's policy asks for dynamic linking; the static listpage of `make build`
# is for copying one file onto a board machine. The package gets the
# hardening that Debian's own builds use.
PACKAGE_HARDENING = -D_FORTIFY_SOURCE=2 -fstack-protector-strong -fstack-clash-protection -fcf-protection
package: deps
	@sh scripts/install-deps dpkg-dev file
	@rm -rf $(PACKAGE_BUILD)
	@cmake -S . -B $(PACKAGE_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=Release -DLISTPAGE_STATIC=OFF \
	  -DLISTPAGE_BENCH=OFF -DCMAKE_CXX_FLAGS="$(PACKAGE_HARDENING)" \
	  -DCMAKE_EXE_LINKER_FLAGS="-Wl,-z,relro,-z,now" >/dev/null
	@cmake --build $(PACKAGE_BUILD) -j $(JOBS)
	@cd $(PACKAGE_BUILD) && cpack -G DEB >/dev/null
	@ls $(PACKAGE_BUILD)/listpage_*.deb

package-test: build package
	@sh scripts/install-deps lintian
	@sh scripts/package-test $(BUILD) $(PACKAGE_BUILD)
