# make demo: build and run greet on the bundled example.
# make check: build and run every test, normally and under ASan + UBSan.
JOBS ?= $(shell nproc)
BUILD ?= build
SANBUILD ?= build-san

.PHONY: all build check check-normal check-sanitize demo bench bench-view clean

all: build

build:
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
	cmake --build $(BUILD) -j $(JOBS)

check: check-normal check-sanitize

check-normal: build
	cd $(BUILD) && ctest -j $(JOBS) --output-on-failure

check-sanitize:
	cmake -S . -B $(SANBUILD) -DCMAKE_BUILD_TYPE=Debug -DGREET_SANITIZE=ON >/dev/null
	cmake --build $(SANBUILD) -j $(JOBS)
	cd $(SANBUILD) && ASAN_OPTIONS=verify_asan_link_order=0:detect_leaks=1 \
	  UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 ctest -j $(JOBS) --output-on-failure

demo: build
	./tools/demo.sh $(BUILD)

# make bench: time greet on a database of 200,000 users (see tools/bench.sh).
bench: build
	./tools/bench.sh $(BUILD)

# make bench-view: time greet-view on display files of 1 and 10 MB (see tools/view_bench.sh).
bench-view: build
	./tools/view_bench.sh $(BUILD)

clean:
	rm -rf $(BUILD) $(SANBUILD)
