# The two commands of the README, and a few more for developers. Everything real lives in scripts/.
BUILD_DIR ?= build
JOBS ?= $(shell nproc)

.PHONY: all setup build run test bench fuzz clean

all: build

setup:
	@scripts/setup.sh

build: setup
	@scripts/build.sh $(BUILD_DIR) $(JOBS)

run: setup
	@scripts/build.sh $(BUILD_DIR) $(JOBS) parvela parvela_data_folder
	@scripts/run.sh $(BUILD_DIR)

test: build
	@scripts/test.sh $(BUILD_DIR) $(JOBS)

bench: setup
	@scripts/bench.sh build-bench $(JOBS)

fuzz: setup
	@scripts/fuzz.sh build-fuzz $(JOBS)

clean:
	rm -rf $(BUILD_DIR) build-bench build-fuzz
