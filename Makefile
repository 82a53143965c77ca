# Thin driver over CMake; the build tree lives in build/.
BUILD ?= build
PREFIX ?= /usr/local
JOBS ?= $(shell nproc)
# The interpreter the Python module is built for (`make python PYTHON=...`).
PYTHON ?= /usr/bin/python3
# Build trees of the sanitizer, fuzz and benchmark builds.
SAN_BUILD ?= build-asan
SAN_PYTHON_BUILD ?= build-asan-python
FUZZ_BUILD ?= build-fuzz
BENCH_BUILD ?= build-bench
SOAK_SECONDS ?= 60
FUZZ_SECONDS ?= 60
DIGITS_COUNT ?= 400000000
FUZZ_TARGETS = digits edit_list reader deck

.PHONY: all prerequisites configure build python run test install package clean sanitize sanitize-python soak fuzz bench digits-check

all: build

# Installs the packages the build needs when the machine lacks them (and says so).
prerequisites:
	sh tools/install-prerequisites.sh

configure: prerequisites
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBREVON_PYTHON=$(PYTHON) > /dev/null

build: configure
	cmake --build $(BUILD) -j $(JOBS)

# The Python module alone, for $(PYTHON): the package brevon in $(BUILD)/python.
python: configure
	cmake --build $(BUILD) -j $(JOBS) --target brevon_python

# Runs the program on the bundled example deck in a scratch directory, so
# numerov.inp lands under build/ and not in the source tree. Builds only the
# programs (brevon, brevon-deck, brevon-scan): the tests, the benchmark and
# the digit check wait for `make test`.
run: configure
	cmake --build $(BUILD) -j $(JOBS) --target brevon brevon-deck brevon-scan
	mkdir -p $(BUILD)/run
	cd $(BUILD)/run && $(abspath $(BUILD))/brevon < $(CURDIR)/examples/h2.deck

test: build
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS)

install: build
	cmake --install $(BUILD) --prefix $(PREFIX)

# The Debian package of what `make install` installs: $(BUILD)/brevon_1.0_amd64.deb.
package: build
	cd $(BUILD) && cpack -G DEB

clean:
	rm -rf $(BUILD)

# The whole test suite on a build with address and undefined-behaviour
# sanitizers (the arithmetic traps stay armed).
sanitize: prerequisites
	cmake -S . -B $(SAN_BUILD) -DBREVON_SANITIZE=ON > /dev/null
	cmake --build $(SAN_BUILD) -j $(JOBS)
	cd $(SAN_BUILD) && ctest --output-on-failure -j $(JOBS)

# The Python module built with the sanitizers, in an interpreter started with
# their runtime preloaded: every trapping deck run in process from Python.
SAN_FLAGS = -fsanitize=address,undefined -fno-omit-frame-pointer
sanitize-python: prerequisites
	cmake -S . -B $(SAN_PYTHON_BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBREVON_PYTHON=$(PYTHON) \
	  -DCMAKE_CXX_FLAGS="$(SAN_FLAGS)" -DCMAKE_MODULE_LINKER_FLAGS="$(SAN_FLAGS)" > /dev/null
	cmake --build $(SAN_PYTHON_BUILD) -j $(JOBS) --target brevon_python
	ASAN_OPTIONS=detect_leaks=0 LD_PRELOAD="$$($(CXX) -print-file-name=libasan.so) $$($(CXX) -print-file-name=libubsan.so)" \
	  PYTHONPATH=$(SAN_PYTHON_BUILD)/python $(PYTHON) tools/python_traps_check.py $(CURDIR)

# Mutated decks through the sanitizer build for SOAK_SECONDS (SOAK_ARGS adds
# options, e.g. SOAK_ARGS="--seed 7 --replay 123").
soak: prerequisites
	cmake -S . -B $(SAN_BUILD) -DBREVON_SANITIZE=ON > /dev/null
	cmake --build $(SAN_BUILD) -j $(JOBS) --target brevon
	python3 tests/soak/soak.py --brevon $(SAN_BUILD)/brevon --seconds $(SOAK_SECONDS) \
	  --keep $(SAN_BUILD)/soak-failures $(SOAK_ARGS)

# The libFuzzer targets (clang++), each run for FUZZ_SECONDS from the seed
# corpus in fuzz/corpus; what they add goes to $(FUZZ_BUILD)/corpus, what
# fails to $(FUZZ_BUILD)/artifacts.
fuzz:
	cmake -S fuzz -B $(FUZZ_BUILD) -DCMAKE_CXX_COMPILER=clang++ > /dev/null
	cmake --build $(FUZZ_BUILD) -j $(JOBS)
	mkdir -p $(FUZZ_BUILD)/artifacts
	for target in $(FUZZ_TARGETS); do \
	  mkdir -p $(FUZZ_BUILD)/corpus/$$target; \
	  $(FUZZ_BUILD)/$${target}_fuzz -max_total_time=$(FUZZ_SECONDS) -print_final_stats=1 \
	    -artifact_prefix=$(FUZZ_BUILD)/artifacts/$$target- \
	    $(FUZZ_BUILD)/corpus/$$target fuzz/corpus/$$target > $(FUZZ_BUILD)/$$target.log 2>&1; \
	  status=$$?; \
	  echo "fuzz $$target: $$(grep -E '^Done' $(FUZZ_BUILD)/$$target.log)"; \
	  if [ $$status -ne 0 ]; then tail -40 $(FUZZ_BUILD)/$$target.log; exit 1; fi; \
	done

# The long check of the decimal digits of doubles (not a test; CTest runs a
# sample): the fast path against the big-number expansion and the C
# library's printf on DIGITS_COUNT doubles, on every core.
digits-check: build
	$(BUILD)/digits_check --count $(DIGITS_COUNT)

# Throughput, memory and start-up of the release build (not a test): first the
# figures the team compares, measured the shared way (bench/shared_measure.py).
bench: prerequisites
	cmake -S . -B $(BENCH_BUILD) -DCMAKE_BUILD_TYPE=Release > /dev/null
	cmake --build $(BENCH_BUILD) -j $(JOBS) --target brevon io_floor measure levels_timing analysis_threads
	python3 bench/shared_measure.py --brevon $(BENCH_BUILD)/brevon
	python3 bench/bench.py --brevon $(BENCH_BUILD)/brevon --io-floor $(BENCH_BUILD)/bench/io_floor \
	  --measure $(BENCH_BUILD)/bench/measure --workdir $(BENCH_BUILD)/run \
	  --analysis-threads $(BENCH_BUILD)/bench/analysis_threads
	$(BENCH_BUILD)/bench/levels_timing
	if cmake --build $(BENCH_BUILD) --target help | grep textio_bench > /dev/null; then \
	  cmake --build $(BENCH_BUILD) -j $(JOBS) --target textio_bench && \
	  $(BENCH_BUILD)/bench/textio_bench --benchmark_min_time=0.5; \
	fi
