# The game in a browser: `make web` builds build-web/site/ (index.html, pipewell.js, pipewell.wasm,
# pipewell.data), `make web-serve` serves it at http://127.0.0.1:8000/.
WEB_BUILD ?= build-web
WEB_PORT ?= 8000
# Debian's emscripten finds its optimiser's parser (acorn) only where node-acorn puts it.
WEB_NODE_PATH := $(or $(wildcard /usr/share/nodejs),$(NODE_PATH))

.PHONY: web web-serve web-figures web-clean deps-web

deps-web:
	@tools/setup-deps.sh web

web: deps-web
	@$(MAKE) --no-print-directory $(BUILD)/CMakeCache.txt
	cmake --build $(BUILD) -j $(JOBS) --target assetgen
	mkdir -p $(WEB_BUILD)/data
	$(BUILD)/tools/assetgen/assetgen $(WEB_BUILD)/data >/dev/null
	@[ -f $(WEB_BUILD)/CMakeCache.txt ] || NODE_PATH=$(WEB_NODE_PATH) emcmake cmake -S . -B $(WEB_BUILD) \
	  -DCMAKE_BUILD_TYPE=Release -DPW_WEB_DATA=$(abspath $(WEB_BUILD)/data)
	NODE_PATH=$(WEB_NODE_PATH) cmake --build $(WEB_BUILD) -j $(JOBS)
	@ls -l $(WEB_BUILD)/site

web-serve: web
	@echo "pipewell: http://127.0.0.1:$(WEB_PORT)/"
	cd $(WEB_BUILD)/site && python3 -m http.server --bind 127.0.0.1 $(WEB_PORT)

# The page's figures: size on the wire, load to the first title frame, the main thread's load at
# the intermission, key to canvas. They are printed, never a failure.
web-figures: web
	-/usr/bin/python3 tests/web/web_test.py --site $(WEB_BUILD)/site --data $(BUILD)/run \
	  --replay $(BUILD)/run/pipewell-replay figures

clean: web-clean
web-clean:
	rm -rf $(WEB_BUILD)
