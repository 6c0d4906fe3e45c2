# pipewell: `make run` plays, `make test` runs every test. Both set up what they need first.
JOBS ?= $(shell nproc 2>/dev/null || echo 2)
BUILD ?= build
CMAKE_FLAGS ?=

.PHONY: run test test-sanitize bench fuzz soak clean deps-run deps-test build-all

deps-run:
	@tools/setup-deps.sh run
deps-test:
	@tools/setup-deps.sh test

$(BUILD)/CMakeCache.txt:
	cmake -S . -B $(BUILD) $(CMAKE_FLAGS)

build-all: $(BUILD)/CMakeCache.txt
	cmake --build $(BUILD) -j $(JOBS)

run: deps-run
	@$(MAKE) --no-print-directory build-all
	cd $(BUILD)/run && ./pipewell

test: deps-test
	@$(MAKE) --no-print-directory build-all
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS)

# The same tests built with AddressSanitizer and UndefinedBehaviorSanitizer.
test-sanitize: deps-test
	@$(MAKE) --no-print-directory build-all BUILD=build-sanitize CMAKE_FLAGS="-DPW_SANITIZE=ON -DPW_BENCH=OFF"
	cd build-sanitize && ctest --output-on-failure -j $(JOBS)

bench: deps-test
	@$(MAKE) --no-print-directory build-all
	@for b in $(BUILD)/bench/*_bench; do echo "== $$b"; (cd $(BUILD)/run && ../../$$b) || true; done

FUZZ_SECONDS ?= 60
fuzz:
	@tools/setup-deps.sh fuzz
	@$(MAKE) --no-print-directory build-all BUILD=build-fuzz CMAKE_FLAGS="-DPW_FUZZ=ON -DPW_BENCH=OFF -DCMAKE_CXX_COMPILER=clang++"
	tools/run-fuzz.sh build-fuzz $(FUZZ_SECONDS)

SOAK_GAMES ?= 1000
soak: deps-test
	@$(MAKE) --no-print-directory build-all BUILD=build-sanitize CMAKE_FLAGS="-DPW_SANITIZE=ON -DPW_BENCH=OFF"
	cd build-sanitize/run && ../tests/game/pipewell-soak --games $(SOAK_GAMES)

clean:
	rm -rf build build-sanitize build-fuzz

include web.mk
