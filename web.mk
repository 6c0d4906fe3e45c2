# The game in a browser: `make web` builds build-web/site/ (index.html, pipewell.js, pipewell.wasm,
# pipewell.data, the manifest, the service worker and the icons, each file that compresses with a
# .gz beside it), `make web-serve` serves it at http://127.0.0.1:8000/, compressed. Either works as
# the first command in a new clone.
WEB_BUILD ?= build-web
WEB_PORT ?= 8000
# The browser build's own compiler flags. The host's CFLAGS, CXXFLAGS, CPPFLAGS and LDFLAGS (a
# distribution's hardening flags, say) are for the native compiler and never reach em++: its
# runtime has no stack protector or fortified libc to link against.
WEB_CXXFLAGS ?=
# Debian's emscripten finds its optimiser's parser (acorn) only where node-acorn puts it.
WEB_NODE_PATH := $(or $(wildcard /usr/share/nodejs),$(NODE_PATH))
WEB_ENV = env -u CFLAGS -u CXXFLAGS -u CPPFLAGS -u LDFLAGS NODE_PATH=$(WEB_NODE_PATH)

.PHONY: web web-serve web-figures web-audit web-reproducible web-clean deps-web

deps-web:
	@tools/setup-deps.sh web

# The data files come from the native assetgen, built in $(BUILD) (configured here without the
# test stack when the folder is new; a folder made for the tests keeps its settings).
web: deps-web
	@$(call configured,$(BUILD)) || cmake -S . -B $(BUILD) -DBUILD_TESTING=OFF -DPW_BENCH=OFF $(CMAKE_FLAGS)
	cmake --build $(BUILD) -j $(JOBS) --target assetgen
	mkdir -p $(WEB_BUILD)/data $(WEB_BUILD)/icons
	$(BUILD)/tools/assetgen/assetgen $(WEB_BUILD)/data --icons $(WEB_BUILD)/icons --maskable $(WEB_BUILD)/icons/maskable >/dev/null
	@$(call configured,$(WEB_BUILD)) || $(WEB_ENV) emcmake cmake -S . -B $(WEB_BUILD) \
	  -DCMAKE_BUILD_TYPE=Release $(if $(WEB_CXXFLAGS),-DCMAKE_CXX_FLAGS="$(WEB_CXXFLAGS)") -DPW_WEB_DATA=$(abspath $(WEB_BUILD)/data) -DPW_WEB_ICONS=$(abspath $(WEB_BUILD)/icons)
	$(WEB_ENV) cmake --build $(WEB_BUILD) -j $(JOBS)
	@ls -l $(WEB_BUILD)/site

web-serve: web
	python3 tools/serve-site.py --port $(WEB_PORT) $(WEB_BUILD)/site

# The page's figures: size on the wire, load to the first title frame, the main thread's load at
# the intermission, in play and over a level's opening (min/median of three), key to canvas, the
# touch screen's shots of every layout. They are printed, never a failure.
web-figures: web
	-/usr/bin/python3 tests/web/web_test.py --site $(WEB_BUILD)/site --data $(BUILD)/run \
	  --replay $(BUILD)/run/pipewell-replay figures
	-/usr/bin/python3 tests/web/web_test.py --site $(WEB_BUILD)/site --data $(BUILD)/run \
	  --replay $(BUILD)/run/pipewell-replay busy

# The page audited by Lighthouse as a phone sees it, three runs: performance, accessibility, best
# practices and SEO each at 0.95 or more in every run (the browser tests run one).
web-audit: web deps-test
	/usr/bin/python3 tests/web/web_test.py --site $(WEB_BUILD)/site --data $(BUILD)/run \
	  --replay $(BUILD)/run/pipewell-replay --runs 3 audit

# Two builds of the same sources from nothing, in two folders: the same files, byte for byte.
web-reproducible: deps-web
	rm -rf $(WEB_BUILD)-first $(WEB_BUILD)-again
	$(MAKE) --no-print-directory web WEB_BUILD=$(WEB_BUILD)-first
	$(MAKE) --no-print-directory web WEB_BUILD=$(WEB_BUILD)-again
	diff -rq $(WEB_BUILD)-first/site $(WEB_BUILD)-again/site && echo "pipewell: both builds wrote the same site"
	rm -rf $(WEB_BUILD)-first $(WEB_BUILD)-again

clean: web-clean
web-clean:
	rm -rf $(WEB_BUILD)
