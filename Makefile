# Ferrolume: the two everyday commands are `make run` and `make test`.

BUILD_DIR ?= build
BUILD_TYPE ?= Release
JOBS ?= $(shell nproc 2>/dev/null || echo 2)

.PHONY: run test build deps configure bench assets install-plugins clean

ARTEFACTS = $(BUILD_DIR)/Ferrolume_artefacts/$(BUILD_TYPE)
VST3_DIR ?= $(HOME)/.vst3
LV2_DIR ?= $(HOME)/.lv2
BIN_DIR ?= $(HOME)/.local/bin
DEMO_DIR ?= out/demo

deps:
	@tools/install-deps.sh

$(BUILD_DIR)/CMakeCache.txt:
	cmake -S . -B $(BUILD_DIR) -DCMAKE_BUILD_TYPE=$(BUILD_TYPE)

configure: deps $(BUILD_DIR)/CMakeCache.txt

build: configure
	cmake --build $(BUILD_DIR) --parallel $(JOBS)

run: install-plugins
	tools/run-demo.sh "$(BUILD_DIR)" "$(VST3_DIR)" "$(BIN_DIR)" "$(DEMO_DIR)"

# The bundles go to the current user's standard plug-in folders, replacing older copies whole.
install-plugins: build
	mkdir -p "$(VST3_DIR)" "$(LV2_DIR)"
	rm -rf "$(VST3_DIR)/Ferrolume.vst3" "$(LV2_DIR)/Ferrolume.lv2"
	cp -R "$(ARTEFACTS)/VST3/Ferrolume.vst3" "$(VST3_DIR)/"
	cp -R "$(ARTEFACTS)/LV2/Ferrolume.lv2" "$(LV2_DIR)/"
	@echo "Installed $(VST3_DIR)/Ferrolume.vst3 and $(LV2_DIR)/Ferrolume.lv2"

# Editor tests need a display: without one, ctest runs inside a virtual X server.
XVFB := $(if $(DISPLAY),,xvfb-run -a -s "-screen 0 1920x1080x24 -noreset")

test: build
	cd $(BUILD_DIR) && $(XVFB) ctest --output-on-failure --parallel $(JOBS)

bench: build
	$(BUILD_DIR)/bench/ferrolume_bench --benchmark_counters_tabular=true

# Re-renders the skin and the lever sprite from their scenes (the PNGs are committed).
assets:
	tools/render-assets.sh

clean:
	rm -rf $(BUILD_DIR)
