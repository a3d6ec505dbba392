# Entry points; every target configures its own build folder on first use.
#   make run    build and start Kaleno on the bundled content
#   make test   build and run every test
#   make package  build the Debian package kaleno_VERSION_ARCH.deb in build/
#   make install  install the programs, the bundled content, the .desktop file and
#               the .kaleno MIME type (PREFIX, default /usr/local)
#   make bench  build and run the benchmarks (Release)
#   make asan   build with clang, AddressSanitizer + UBSan; run the tests, then every
#               fuzz target for FUZZ_SECONDS
#   make tsan   build and test with ThreadSanitizer
#   make fuzz   build only the libFuzzer targets (in the asan tree) and run each for
#               FUZZ_SECONDS

JOBS ?= $(shell nproc)
# Let ccache share results between checkouts in different folders.
export CCACHE_BASEDIR := $(CURDIR)
export CCACHE_NOHASHDIR := 1
FUZZ_SECONDS ?= 60
CMAKE_GEN := -G Ninja

.PHONY: all build run test package install bench asan tsan fuzz format clean

all: build

build/build.ninja:
	cmake -S . -B build $(CMAKE_GEN) -DCMAKE_BUILD_TYPE=RelWithDebInfo

build: build/build.ninja
	cmake --build build -j $(JOBS)

run: build/build.ninja
	cmake --build build -j $(JOBS) --target kaleno
	./build/src/app/kaleno/kaleno

test: build
	cd build && ctest --output-on-failure -j $(JOBS) --timeout 600

package: build
	cd build && cpack -G DEB

PREFIX ?= /usr/local

install: build
	cmake --install build --prefix $(PREFIX)

build-bench/build.ninja:
	cmake -S . -B build-bench $(CMAKE_GEN) -DCMAKE_BUILD_TYPE=Release -DKALENO_BUILD_TESTS=OFF -DKALENO_BUILD_BENCH=ON

bench: build-bench/build.ninja
	cmake --build build-bench -j $(JOBS)
	@for b in build-bench/bench/bench_*; do \
	  [ -f "$$b" ] && [ -x "$$b" ] || continue; \
	  echo "== $$b"; "$$b" --benchmark_min_time=0.2 || exit 1; \
	done

# clang, so that what only clang refuses is caught here; the fuzz targets are built in
# the same tree (every object already carries their coverage hooks) and run after the
# tests for FUZZ_SECONDS each on their seeds.
build-asan/build.ninja:
	CC=clang CXX=clang++ cmake -S . -B build-asan $(CMAKE_GEN) -DCMAKE_BUILD_TYPE=Debug \
	  -DKALENO_SANITIZE=address,undefined -DKALENO_BUILD_FUZZ=ON

asan: build-asan/build.ninja
	cmake --build build-asan -j $(JOBS)
	cd build-asan && ASAN_OPTIONS=detect_leaks=0 UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1 ctest --output-on-failure -j $(JOBS)
	scripts/run-fuzzers.sh build-asan $(FUZZ_SECONDS)

build-tsan/build.ninja:
	cmake -S . -B build-tsan $(CMAKE_GEN) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKALENO_SANITIZE=thread

tsan: build-tsan/build.ninja
	cmake --build build-tsan -j $(JOBS)
	cd build-tsan && ctest --output-on-failure -j $(JOBS)

# The fuzz targets live in the sanitizer build (see asan above).
fuzz: build-asan/build.ninja
	cmake --build build-asan -j $(JOBS) --target kaleno_fuzzers
	scripts/run-fuzzers.sh build-asan $(FUZZ_SECONDS)

format:
	clang-format -i $$(git ls-files '*.cpp' '*.h')

clean:
	rm -rf build build-bench build-asan build-tsan
