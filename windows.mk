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
	    PW_WIN_PREFIX=$$prefix cmake --preset windows -DPW_WIN_PREFIX:PATH=$$prefix >$(WIN_BUILD)/configure.log || \
	      { cat $(WIN_BUILD)/configure.log; exit 1; }; fi

windows: windows-configure
	cmake --build $(WIN_GAME) -j $(JOBS) --target pipewell pipewell-replay pw_assets pw_windows_zip
	@ls -l $(WIN_BUILD)/*.zip

# The native replay the Windows one is compared with, built without the test stack when new.
test-windows: windows
	@$(MAKE) --no-print-directory build-game
	cmake --build $(WIN_GAME) -j $(JOBS)
	cd $(WIN_GAME) && ctest --output-on-failure --no-tests=error -j $(JOBS) -L '^windows'

race-windows: windows
	tools/wine-run.sh $(WIN_GAME)/wine python3 tests/windows/race_wine.py $(WIN_GAME) $(WIN_RACE_PAIRS)

windows-clean:
	rm -rf $(WIN_BUILD)
