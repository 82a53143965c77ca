# Thin driver over CMake; the build tree lives in build/.
BUILD ?= build
PREFIX ?= /usr/local
JOBS ?= $(shell nproc)

.PHONY: all configure build run test install clean

all: build

configure:
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo > /dev/null

build: configure
	cmake --build $(BUILD) -j $(JOBS)

# Runs the program on the bundled example deck in a scratch directory, so
# numerov.inp lands under build/ and not in the source tree.
run: build
	mkdir -p $(BUILD)/run
	cd $(BUILD)/run && $(abspath $(BUILD))/brevon < $(CURDIR)/examples/h2.deck

test: build
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS)

install: build
	cmake --install $(BUILD) --prefix $(PREFIX)

clean:
	rm -rf $(BUILD)
