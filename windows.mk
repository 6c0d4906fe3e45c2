# The game for 64-bit Windows, cross-built here: `make windows` sets up the compiler, wine and the
# libraries built for Windows (a prefix cached in build-windows/, one per Debian release), builds
# pipewell.exe and pipewell-replay.exe and packs build-windows/pipewell-VERSION-windows-x86_64.zip.
# `make test-windows` runs the unit tests under wine and compares the Windows replay with the
# native one; `make race-windows` is the long shared-table race under wine.
WIN_BUILD ?= build-windows
WIN_GAME = $(WIN_BUILD)/game
WIN_RACE_PAIRS ?= 100
WIN_PREFIX_OF = $$(JOBS=$(JOBS) tools/windows-deps.sh $(WIN_BUILD) | tail -n1)

.PHONY: windows windows-configure test-windows race-windows windows-clean

windows-configure:
	@prefix=$(WIN_PREFIX_OF) && \
	  if ! $(call configured,$(WIN_GAME)) || ! grep -qF "PW_WIN_PREFIX:PATH=$$prefix" $(WIN_GAME)/CMakeCache.txt; then \
	    echo "cmake --preset windows -DPW_WIN_PREFIX=$$prefix"; \
	    PW_WIN_PREFIX=$$prefix cmake --preset windows -DPW_WIN_PREFIX:PATH=$$prefix \
	      -DPW_NATIVE_RUN:PATH=$(abspath $(BUILD))/run >$(WIN_BUILD)/configure.log || \
	      { cat $(WIN_BUILD)/configure.log; exit 1; }; fi

windows: windows-configure
	cmake --build $(WIN_GAME) -j $(JOBS) --target pipewell pipewell-replay pw_assets pw_windows_zip
	@ls -l $(WIN_BUILD)/*.zip

# Everything built for Windows runs under wine: the unit tests, and the programs beside the native
# ones (built without the test stack when new). Wine's server is let go at the end. On a loaded
# machine wine now and then fails to start a program at all (the test ends at once, saying
# nothing): a test is run up to three times until it passes, so a test that really fails still
# fails every time.
test-windows: windows deps-run
	@$(MAKE) --no-print-directory build-game
	cmake --build $(WIN_GAME) -j $(JOBS)
	@cd $(WIN_GAME) && ctest --output-on-failure --no-tests=error --repeat until-pass:3 -j $(JOBS); s=$$?; \
	  $(abspath tools/wine-run.sh) wine --stop; exit $$s

race-windows: windows deps-run
	@$(MAKE) --no-print-directory build-game
	python3 tests/scores/shared_table_race.py "$(abspath tools/wine-run.sh) $(abspath $(WIN_GAME))/wine $(abspath $(WIN_GAME))/run/pipewell-replay.exe" $(BUILD)/run $(WIN_RACE_PAIRS)
	@tools/wine-run.sh $(WIN_GAME)/wine --stop

windows-clean:
	rm -rf $(WIN_BUILD)
