# make demo: install what the demo needs and is missing (tools/demo_packages.txt),
#   build greet, greet-view and make_users only, and run greet on the bundled example.
# make check: install what the tests need, then build and run every test,
#   normally and under ASan + UBSan (the install and package tests in the
#   normal build only: the sanitizer build is never installed).
# make test: a developer's loop: build the normal tree with its tests and run
#   them, all but the install and package tests (label install); it installs
#   no package and builds no sanitizer tree.
# make fuzz: build the fuzz targets with clang and run each for FUZZ_SECONDS.
# make install: install greet and greet-view (stripped), their man pages, the
#   README, the copyright file, the changelog and the examples (PREFIX, DESTDIR).
JOBS ?= $(shell nproc)
# Tests at once: a dozen more than the cores, as the tests that wait out the
# missing-file report's 4-second pause (about fourteen) hold a slot each
# while using no processor.
TEST_JOBS ?= $(shell echo $$(( $(JOBS) + 12 )))
BUILD ?= build
SANBUILD ?= build-san
FUZZBUILD ?= build-fuzz
FUZZCXX ?= clang++
FUZZ_SECONDS ?= 180
PREFIX ?= /usr/local
DESTDIR ?=

.PHONY: all build setup setup-demo check check-normal check-sanitize test fuzz demo bench \
  bench-view bench-check install clean

all: build

build:
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
	cmake --build $(BUILD) -j $(JOBS)

# The packages of tools/packages.txt that are missing; nothing when all are there.
setup:
	./tools/install_packages.sh

# The same for the demo's own, shorter list.
setup-demo:
	@./tools/install_packages.sh tools/demo_packages.txt "make demo"

check: check-normal check-sanitize

check-normal: setup
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBUILD_TESTING=ON >/dev/null
	cmake --build $(BUILD) -j $(JOBS)
	cd $(BUILD) && ctest -j $(TEST_JOBS) --output-on-failure

check-sanitize: setup
	cmake -S . -B $(SANBUILD) -DCMAKE_BUILD_TYPE=Debug -DGREET_SANITIZE=ON -DBUILD_TESTING=ON >/dev/null
	cmake --build $(SANBUILD) -j $(JOBS)
	cd $(SANBUILD) && ASAN_OPTIONS=verify_asan_link_order=0:detect_leaks=1 \
	  UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 ctest -j $(TEST_JOBS) --output-on-failure -LE install

# make check's normal tree, without tools/install_packages.sh first (make
# setup does that) and without the tests of tests/install/ (label install),
# which build packages, a tree without GoogleTest and make demo's clone, and
# trace the runs that the systemd units start.
test:
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBUILD_TESTING=ON >/dev/null
	cmake --build $(BUILD) -j $(JOBS)
	cd $(BUILD) && ctest -j $(TEST_JOBS) --output-on-failure -LE install

# Every target of tests/fuzz/ for FUZZ_SECONDS, several at once (FUZZ_PARALLEL,
# default the cores, at most 6); fails on a finding (see tools/fuzz.sh).
fuzz:
	cmake -S . -B $(FUZZBUILD) -DCMAKE_CXX_COMPILER=$(FUZZCXX) -DCMAKE_BUILD_TYPE=RelWithDebInfo \
	  -DGREET_FUZZ=ON >/dev/null
	cmake --build $(FUZZBUILD) -j $(JOBS)
	./tools/fuzz.sh $(FUZZBUILD) $(FUZZ_SECONDS)

# Only the demo's programs, not the tests; of the build's output only
# CMake's progress lines.
demo: setup-demo
	@cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
	@cmake --build $(BUILD) -j $(JOBS) --target greet greet-view make_users -- --no-print-directory
	@./tools/demo.sh $(BUILD)

# make bench: greet beside cat, the floor of its own I/O and an empty program (see tools/bench.sh).
bench: build
	./tools/bench.sh $(BUILD)

# make bench-view: greet-view beside iconv on 10 MB display files, as ratios (see tools/view_bench.sh).
bench-view: build
	./tools/view_bench.sh $(BUILD)

# make bench-check: make check's steps on two cores, this commit beside BASE
# (see tools/check_bench.sh), from fresh clones, at the same time.
BASE ?= 1fbb66b
bench-check:
	./tools/check_bench.sh $(BASE)

install: build
	DESTDIR="$(DESTDIR)" cmake --install $(BUILD) --prefix "$(PREFIX)"

clean:
	rm -rf $(BUILD) $(SANBUILD) $(FUZZBUILD)
