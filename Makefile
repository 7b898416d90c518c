# make demo: build and run greet on the bundled example.
# make check: install what the tests need, then build and run every test,
#   normally and under ASan + UBSan.
# make fuzz: build the fuzz targets with clang and run each for FUZZ_SECONDS.
# make install: install greet, greet-view and their man pages (PREFIX, DESTDIR).
JOBS ?= $(shell nproc)
BUILD ?= build
SANBUILD ?= build-san
FUZZBUILD ?= build-fuzz
FUZZCXX ?= clang++
FUZZ_SECONDS ?= 180
PREFIX ?= /usr/local
DESTDIR ?=

.PHONY: all build setup check check-normal check-sanitize fuzz demo bench bench-view install clean

all: build

build:
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
	cmake --build $(BUILD) -j $(JOBS)

# The packages of tools/packages.txt that are missing; nothing when all are there.
setup:
	./tools/install_packages.sh

check: check-normal check-sanitize

check-normal: setup
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBUILD_TESTING=ON >/dev/null
	cmake --build $(BUILD) -j $(JOBS)
	cd $(BUILD) && ctest -j $(JOBS) --output-on-failure

check-sanitize: setup
	cmake -S . -B $(SANBUILD) -DCMAKE_BUILD_TYPE=Debug -DGREET_SANITIZE=ON -DBUILD_TESTING=ON >/dev/null
	cmake --build $(SANBUILD) -j $(JOBS)
	cd $(SANBUILD) && ASAN_OPTIONS=verify_asan_link_order=0:detect_leaks=1 \
	  UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 ctest -j $(JOBS) --output-on-failure

# Every target of tests/fuzz/ for FUZZ_SECONDS, several at once (FUZZ_PARALLEL,
# default the cores, at most 6); fails on a finding (see tools/fuzz.sh).
fuzz:
	cmake -S . -B $(FUZZBUILD) -DCMAKE_CXX_COMPILER=$(FUZZCXX) -DCMAKE_BUILD_TYPE=RelWithDebInfo \
	  -DGREET_FUZZ=ON >/dev/null
	cmake --build $(FUZZBUILD) -j $(JOBS)
	./tools/fuzz.sh $(FUZZBUILD) $(FUZZ_SECONDS)

demo: build
	./tools/demo.sh $(BUILD)

# make bench: greet beside cat, the floor of its own I/O and an empty program (see tools/bench.sh).
bench: build
	./tools/bench.sh $(BUILD)

# make bench-view: time greet-view on display files of 1 and 10 MB (see tools/view_bench.sh).
bench-view: build
	./tools/view_bench.sh $(BUILD)

install: build
	DESTDIR="$(DESTDIR)" cmake --install $(BUILD) --prefix "$(PREFIX)"

clean:
	rm -rf $(BUILD) $(SANBUILD) $(FUZZBUILD)
