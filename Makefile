# The two commands of the README, and the others around them.
#   make demo     build listpage and run it on the sample board
#   make test     build everything and run every test
#   make install  install listpage, its tools and man pages (PREFIX=/usr/local)
#   make sanitize build and run every test under AddressSanitizer + UBSan
#   make fuzz     run every fuzz target for FUZZ_SECONDS seconds (clang)
#   make bench    the benchmarks: listpage beside dd, wc and mawk
BUILD ?= build
PREFIX ?= /usr/local
JOBS ?= $(shell nproc 2>/dev/null || echo 2)

.PHONY: all deps build test demo install clean bench sanitize fuzz
FUZZ_SECONDS ?= 60

all: build

deps:
	@sh scripts/install-deps

build: deps
	@cmake -S . -B $(BUILD) -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
	@cmake --build $(BUILD) -j $(JOBS)

test: build
	@ctest --test-dir $(BUILD) --output-on-failure -j $(JOBS)

demo: build
	@sh scripts/demo $(BUILD)

install: build
	@cmake --install $(BUILD) --prefix $(PREFIX)

clean:
	rm -rf $(BUILD)

bench: build
	@sh scripts/bench $(BUILD)

sanitize: deps
	@cmake -S . -B $(BUILD)-asan -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DLISTPAGE_SANITIZE=ON \
	  -DLISTPAGE_BENCH=OFF >/dev/null
	@cmake --build $(BUILD)-asan -j $(JOBS)
	@ASAN_OPTIONS=detect_leaks=1 ctest --test-dir $(BUILD)-asan --output-on-failure -j $(JOBS)

fuzz:
	@sh scripts/install-deps clang libclang-rt-14-dev
	@CXX=clang++ cmake -S . -B $(BUILD)-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
	  -DLISTPAGE_FUZZ=ON -DLISTPAGE_BENCH=OFF >/dev/null
	@cmake --build $(BUILD)-fuzz -j $(JOBS)
	@sh scripts/fuzz $(BUILD)-fuzz $(FUZZ_SECONDS)
