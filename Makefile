# pipewell: `make run` plays, `make test` runs every test. Both set up what they need first.
JOBS ?= $(shell nproc 2>/dev/null || echo 2)
BUILD ?= build
CMAKE_FLAGS ?=

.PHONY: run test test-kind test-sanitize test-tsan lint package-check bench bench-window close-soak fuzz soak race record-table clean deps-run deps-test build-all build-game install

deps-run:
	@tools/setup-deps.sh run
deps-test:
	@tools/setup-deps.sh test

# A build folder is configured when it has a cache and the build files made from it; a configure
# that stopped half-way left only the cache, so it is run again rather than trusted.
configured = { [ -f $(1)/CMakeCache.txt ] && { [ -f $(1)/Makefile ] || [ -f $(1)/build.ninja ]; }; }

# Everything, tests and benchmarks included: a folder `make run` made without them is configured
# again with them.
build-all:
	@if ! $(call configured,$(BUILD)) || grep -q '^BUILD_TESTING:BOOL=OFF' $(BUILD)/CMakeCache.txt; then \
	  echo cmake -S . -B $(BUILD) -DBUILD_TESTING=ON -DPW_BENCH=ON $(CMAKE_FLAGS); \
	  cmake -S . -B $(BUILD) -DBUILD_TESTING=ON -DPW_BENCH=ON $(CMAKE_FLAGS); fi
	cmake --build $(BUILD) -j $(JOBS)

# The game, the replay driver and the data files only, configured without the test stack when
# the folder is new; a folder made for the tests keeps its settings.
build-game:
	@$(call configured,$(BUILD)) || cmake -S . -B $(BUILD) -DBUILD_TESTING=OFF -DPW_BENCH=OFF $(CMAKE_FLAGS)
	cmake --build $(BUILD) -j $(JOBS) --target pipewell pipewell-replay pw_assets

# Status 1 is how a game is left (Escape, or the window closed), not a failure of the build: make
# reports only the other statuses, a bad option or a picture that found no memory.
run: deps-run
	@$(MAKE) --no-print-directory build-game
	@cd $(BUILD)/run && { ./pipewell; s=$$?; [ $$s -le 1 ] || { echo "pipewell: ended with status $$s" >&2; exit $$s; }; }

test: deps-test
	@$(MAKE) --no-print-directory build-all
	cd $(BUILD) && ctest --output-on-failure --no-tests=error -j $(JOBS)

# Installs the game, its data and its desktop files under PREFIX (DESTDIR for staging). It
# installs no packages (as root or under fakeroot either): it says which are missing. The build
# is configured again for another PREFIX, as the manual pages and the game name its folders.
PREFIX ?= /usr/local
install:
	@tools/setup-deps.sh run --check
	@if $(call configured,$(BUILD)) && ! grep -qxF 'CMAKE_INSTALL_PREFIX:PATH=$(PREFIX)' $(BUILD)/CMakeCache.txt; then \
	  echo cmake -S . -B $(BUILD) -DCMAKE_INSTALL_PREFIX=$(PREFIX); cmake -S . -B $(BUILD) -DCMAKE_INSTALL_PREFIX=$(PREFIX); fi
	@$(MAKE) --no-print-directory build-game CMAKE_FLAGS="$(CMAKE_FLAGS) -DCMAKE_INSTALL_PREFIX=$(PREFIX)"
	cmake --install $(BUILD) --prefix $(PREFIX)

# The Debian package in the games layout, built by dpkg-buildpackage with its tests on in a
# scratch folder, then lintian, which must find nothing (tools/package-check.sh).
package-check:
	@tools/setup-deps.sh package
	tools/package-check.sh $(JOBS)

# The same tests built with AddressSanitizer and UndefinedBehaviorSanitizer: every kind the
# sanitizers can see into, so not the page in the browser nor the builds (tests/CMakeLists.txt).
test-sanitize: deps-test
	@$(MAKE) --no-print-directory build-all BUILD=build-sanitize CMAKE_FLAGS="-DPW_SANITIZE=ON -DPW_BENCH=OFF"
	cd build-sanitize && ctest --output-on-failure --no-tests=error -j $(JOBS) -LE '^(browser|build)$$'

# Where threads meet, built with ThreadSanitizer: the bridge between a window's thread and the
# machine's, and the whole window host on SDL's dummy driver. A race fails the run.
TSAN_TESTS = ^(Bridge|BridgeRun|Keeper|Notices|WindowOptions|WindowPad|WindowKeysToTheMachine)[.]
test-tsan: deps-test
	@$(call configured,build-tsan) || cmake -S . -B build-tsan -DPW_TSAN=ON -DPW_BENCH=OFF $(CMAKE_FLAGS)
	cmake --build build-tsan -j $(JOBS) --target test_host
	cd build-tsan && TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1" \
	  ctest --output-on-failure --no-tests=error -j $(JOBS) -R '$(TSAN_TESTS)'

# clang-tidy (the checks of .clang-tidy) and cppcheck on every source of src/; any finding fails.
lint:
	@tools/setup-deps.sh lint
	@$(call configured,$(BUILD)) || cmake -S . -B $(BUILD) $(CMAKE_FLAGS)
	tools/lint.sh $(BUILD) $(JOBS)

# One kind of test alone, from the build `make test` made: make test-kind KIND=unit (or program,
# window, browser, build).
KIND ?= unit
test-kind: deps-test
	@$(MAKE) --no-print-directory build-all
	cd $(BUILD) && ctest --output-on-failure --no-tests=error -j $(JOBS) -L '^$(KIND)$$'

bench: deps-test
	@$(MAKE) --no-print-directory build-all
	@for b in $(BUILD)/bench/*_bench; do echo "== $$b"; (cd $(BUILD)/run && ../../$$b) || true; done
	@echo "== bench/recording_memory.sh"; bench/recording_memory.sh $(BUILD) || true
	@echo "== bench/pcx_vs_pillow.py"; for p in python3 /usr/bin/python3; do $$p -c "import PIL" 2>/dev/null && { $$p bench/pcx_vs_pillow.py $(BUILD)/bench/pcx_bench $(BUILD)/run || true; break; }; done

# What the window costs under a private X server: CPU per thread at three moments, and Up's latency.
bench-window: deps-test
	@$(MAKE) --no-print-directory build-all
	@tools/bench-window.sh $(BUILD)

# The window destroyed from outside twenty times at the game's moments: each time it ends at once.
CLOSE_TIMES ?= 20
close-soak: deps-test
	@$(MAKE) --no-print-directory build-all
	@tests/app/outside_close_test.sh $(abspath $(BUILD))/run/pipewell $(abspath $(BUILD))/run $(CLOSE_TIMES)

# Games played in the real window through xdotool and --record, each replayed headless and
# compared byte for byte; RECORD_LOADED=1 keeps every core busy during every other game.
RECORD_GAMES ?= 20
RECORD_LOADED ?=
RECORD_ALL_NAMES ?=
record-table: deps-test
	@$(MAKE) --no-print-directory build-all
	@RECORD_ALL_NAMES=$(RECORD_ALL_NAMES) tools/record-table.sh $(BUILD) $(RECORD_GAMES) $(RECORD_LOADED)

# Pairs of record = on games started at the same moment in one data folder, each pair's two
# recordings distinct and replayable (RECORD_PAIRS=…, RECORD_SERVERS=… private X servers at once).
RECORD_PAIRS ?= 100
RECORD_SERVERS ?= 4
record-pairs: deps-test
	@$(MAKE) --no-print-directory build-all
	@tools/record-pairs.sh $(BUILD) $(RECORD_PAIRS) $(RECORD_SERVERS)

# Short by default; FUZZ_RUNS=N for a deep run of N inputs per target.
FUZZ_SECONDS ?= 20
FUZZ_RUNS ?=
fuzz:
	@tools/setup-deps.sh fuzz
	@$(MAKE) --no-print-directory build-all BUILD=build-fuzz CMAKE_FLAGS="-DPW_FUZZ=ON -DPW_BENCH=OFF -DCMAKE_CXX_COMPILER=clang++"
	FUZZ_RUNS=$(FUZZ_RUNS) tools/run-fuzz.sh build-fuzz $(FUZZ_SECONDS)

# Two games saving to one table at once, RACE_PAIRS times, then ten pairs with one game's rename held.
RACE_PAIRS ?= 100
race: deps-test
	@$(MAKE) --no-print-directory build-game
	python3 tests/scores/shared_table_race.py $(BUILD)/run/pipewell-replay $(BUILD)/run $(RACE_PAIRS)
	python3 tests/scores/shared_table_race.py $(BUILD)/run/pipewell-replay $(BUILD)/run 10 --hold-rename

SOAK_GAMES ?= 1000
soak: deps-test
	@$(MAKE) --no-print-directory build-all BUILD=build-sanitize CMAKE_FLAGS="-DPW_SANITIZE=ON -DPW_BENCH=OFF"
	cd build-sanitize/run && ../tests/game/pipewell-soak --games $(SOAK_GAMES)

clean:
	rm -rf build build-sanitize build-tsan build-fuzz

include web.mk
include windows.mk
